#include "ComServer.h"

#include "ComObjectFactory.h"
#include "Registry.h"
#include "System.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

Q_LOGGING_CATEGORY(lcCom, "orv.com")

namespace orv::com {

void LogComException(const std::exception &e)
{
    ComServer().LogException(e);
}

void TComServer::LogException(const std::exception &e) const
{
    if (m_exceptionLog) {
        m_exceptionLog(e);
        return;
    }
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), &std::free);
    qCWarning(lcCom, "EXCEPTION| %s [%s]", e.what(), name ? name.get() : typeid(e).name());
}

TComServer::TComServer() = default;
TComServer::~TComServer() = default;

TComObjectFactory &TComServer::AddFactory(std::unique_ptr<TComObjectFactory> factory)
{
    m_factories.push_back(std::move(factory));
    return *m_factories.back();
}

TComObjectFactory *TComServer::FindFactory(REFCLSID classID) const
{
    for (const std::unique_ptr<TComObjectFactory> &factory : m_factories)
        if (IsEqualGUID(factory->ClassID(), classID))
            return factory.get();
    return nullptr;
}

HRESULT TComServer::GetClassObject(REFCLSID rclsid, REFIID riid, void **ppv) const
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    TComObjectFactory *factory = FindFactory(rclsid);
    if (!factory || factory->Instancing() == ciInternal)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(riid, ppv);
}

HRESULT TComServer::CanUnloadNow() const
{
    return m_objects == 0 && m_locks == 0 && m_factoryReferences == 0 ? S_OK : S_FALSE;
}

HRESULT TComServer::UpdateRegistry(bool Register)
{
    try {
        for (const std::unique_ptr<TComObjectFactory> &factory : m_factories)
            factory->UpdateRegistry(Register);
        return S_OK;
    } catch (const std::exception &e) {
        LogException(e);
        return E_FAIL;
    }
}

QString TComServer::ServerFileName() const
{
    // The loader keeps the name the library was opened by, which may be relative; the
    // registry must name it wherever the reader stands. Paths with spaces need no short form:
    // whoever loads it passes the path as it is.
    return QFileInfo(system::current().modulePath()).absoluteFilePath();
}

void TComServer::CountObject(bool created)
{
    created ? ++m_objects : --m_objects;
}

bool TComServer::CountLock(bool locked)
{
    int held = m_locks.load();
    do {
        if (!locked && held == 0)
            return false;
    } while (!m_locks.compare_exchange_weak(held, locked ? held + 1 : held - 1));
    return true;
}

void TComServer::CountFactoryReference(bool added)
{
    added ? ++m_factoryReferences : --m_factoryReferences;
}

TComServer &ComServer()
{
    // Made on first use rather than at load: a library's factories join it from their own
    // start-up code, whose order against this file's is not fixed.
    static TComServer server;
    return server;
}

} // namespace orv::com
