#pragma once

#include "Unknown.h"

#include <QString>

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

namespace orv::com {

class TComObjectFactory;

// The server side of a module of the object model: its class factories, and the counts of
// live objects, locks and outside references to factories that keep it loaded. A library's
// exports answer through it. Each module that links this library has a server of its own.
class TComServer final
{
public:
    TComServer();
    ~TComServer();
    TComServer(const TComServer &) = delete;
    TComServer &operator=(const TComServer &) = delete;

    // Keeps the factory for the life of the server and hands it out for its class.
    TComObjectFactory &AddFactory(std::unique_ptr<TComObjectFactory> factory);
    [[nodiscard]] TComObjectFactory *FindFactory(REFCLSID classID) const;

    // DllGetClassObject: the factory of a creatable class asked for `riid`; for any other
    // class `ppv` is cleared and CLASS_E_CLASSNOTAVAILABLE returned.
    [[nodiscard]] HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void **ppv) const;
    // DllCanUnloadNow: S_OK when no object lives, no lock is held and no factory is referenced.
    [[nodiscard]] HRESULT CanUnloadNow() const;
    // DllRegisterServer and DllUnregisterServer: every factory's UpdateRegistry; E_FAIL, with
    // a log line, when any of them raised.
    [[nodiscard]] HRESULT UpdateRegistry(bool Register);

    // Where errors caught at calls into the module go: the module's own log. Until one is
    // set they go to the Qt log.
    using TExceptionLog = void (*)(const std::exception &e);
    void SetExceptionLog(TExceptionLog log) { m_exceptionLog = log; }
    void LogException(const std::exception &e) const;

    // The module's file as registration writes it: absolute.
    [[nodiscard]] QString ServerFileName() const;

    void CountObject(bool created);
    // False, counting nothing, for an unlock while no lock is held.
    bool CountLock(bool locked);
    void CountFactoryReference(bool added);
    [[nodiscard]] int ObjectCount() const { return m_objects.load(); }
    [[nodiscard]] int LockCount() const { return m_locks.load(); }
    [[nodiscard]] int FactoryReferenceCount() const { return m_factoryReferences.load(); }

private:
    std::vector<std::unique_ptr<TComObjectFactory>> m_factories;
    std::atomic<int> m_objects = 0;
    std::atomic<int> m_locks = 0;
    std::atomic<int> m_factoryReferences = 0;
    TExceptionLog m_exceptionLog = nullptr;
};

// Logs an error the object model caught at a call from outside, with its class's name, where
// the module's server sends them.
void LogComException(const std::exception &e);

// The server of the module this library is linked into.
[[nodiscard]] TComServer &ComServer();

} // namespace orv::com
