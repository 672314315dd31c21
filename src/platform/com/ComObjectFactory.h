#pragma once

#include "Unknown.h"

#include <QString>

#include <atomic>

namespace orv::com {

class TComObject;
class TComServer;

// Whether a class may be created from outside the module (and so is registered).
enum TClassInstancing { ciInternal, ciMultiInstance };
// The threading model a class is registered with; single writes no model at all.
enum TThreadingModel { tmSingle, tmApartment, tmFree, tmBoth };

// Makes a new object of a class, counted in `server`, with no reference yet.
using TComClass = TComObject *(*)(TComServer &server);

// The class factory of one class of the module: it makes an object per request and writes
// the standard registration of the class. It belongs to its server, which keeps it for the
// life of the module; references to it and locks through LockServer keep the module loaded.
class TComObjectFactory : public IClassFactory
{
public:
    TComObjectFactory(TComServer &server, TComClass comClass, const CLSID &classID,
                      const QString &description, TClassInstancing instancing,
                      TThreadingModel threadingModel);
    virtual ~TComObjectFactory();
    TComObjectFactory(const TComObjectFactory &) = delete;
    TComObjectFactory &operator=(const TComObjectFactory &) = delete;

    HRESULT QueryInterface(REFIID riid, void **ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;

    // Writes (or removes) the class's entries under HKEY_CLASSES_ROOT: "CLSID\{...}" with the
    // description, and below it "InprocServer32" with the module's path and the threading
    // model. Raises registry::ERegistryException when a key or value cannot be written.
    virtual void UpdateRegistry(bool Register);

    [[nodiscard]] const CLSID &ClassID() const { return m_classID; }
    [[nodiscard]] QString Description() const { return m_description; }
    [[nodiscard]] TClassInstancing Instancing() const { return m_instancing; }
    [[nodiscard]] TThreadingModel ThreadingModel() const { return m_threadingModel; }
    [[nodiscard]] TComServer &ComServer() const { return m_server; }

private:
    TComServer &m_server;
    TComClass m_comClass = nullptr;
    CLSID m_classID;
    QString m_description;
    TClassInstancing m_instancing = ciMultiInstance;
    TThreadingModel m_threadingModel = tmSingle;
    std::atomic<ULONG> m_refCount = 0;
};

} // namespace orv::com
