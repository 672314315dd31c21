/*
 * Serves one class to outside callers: GetClassObject reaches QueryInterface here, and each
 * reference handed out is also counted in the server. CreateInstance makes the object through the
 * class function and hands over the interface asked for. UpdateRegistry writes or removes the
 * class's keys through CreateRegKey. None of the factory's own methods deletes it.
 */
#include "ComObjectFactory.h"

#include "ComObject.h"
#include "ComServer.h"
#include "Registry.h"

using namespace Qt::StringLiterals;

namespace orv::com {

namespace {

// Returns an empty name for tmSingle and for any value outside the enum; UpdateRegistry skips
// tmSingle before asking.
QString ThreadingModelName(TThreadingModel model)
{
    switch (model) {
    case tmSingle:
        break;
    case tmApartment:
        return u"Apartment"_s;
    case tmFree:
        return u"Free"_s;
    case tmBoth:
        return u"Both"_s;
    }
    return {};
}

// Opens the key with creation allowed, so missing parent keys need no separate step, then writes
// one string value.
void CreateRegKey(const QString &key, const QString &valueName, const QString &value)
{
    registry::TRegistry reg(registry::HKEY_CLASSES_ROOT);
    if (!reg.OpenKey(key, true))
        throw registry::ERegistryException(u"Cannot create the key HKEY_CLASSES_ROOT\\"_s + key);
    reg.WriteString(valueName, value);
}

} // namespace

TComObjectFactory::TComObjectFactory(TComServer &server, TComClass comClass, const CLSID &classID,
                                     const QString &description, TClassInstancing instancing,
                                     TThreadingModel threadingModel)
    : m_server(server)
    , m_comClass(comClass)
    , m_classID(classID)
    , m_description(description)
    , m_instancing(instancing)
    , m_threadingModel(threadingModel)
{ }

TComObjectFactory::~TComObjectFactory() = default;

// IUnknown and IClassFactory get the same pointer; any other interface clears the out-parameter.
HRESULT TComObjectFactory::QueryInterface(REFIID riid, void **ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (IsEqualGUID(riid, IUnknown::iid) || IsEqualGUID(riid, IClassFactory::iid)) {
        *ppvObject = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

// The server owns the factory, so the last release does not end it; the count only tells
// the server whether anyone outside still holds it.
ULONG TComObjectFactory::AddRef()
{
    m_server.CountFactoryReference(true);
    return ++m_refCount;
}

// The compare-and-swap loop keeps the count from going below zero: with the count at 1 it becomes
// 0, the server's count drops and 0 is returned; a further Release returns 0 and leaves the
// server's count alone.
ULONG TComObjectFactory::Release()
{
    ULONG held = m_refCount.load();
    do {
        if (held == 0)
            return 0;
    } while (!m_refCount.compare_exchange_weak(held, held - 1));
    m_server.CountFactoryReference(false);
    return held - 1;
}

// Counts on a new object: 0 when made, 1 after AddRef, 2 after a successful QueryInterface, and
// back to 1 after Release, held by the caller. If QueryInterface fails, Release takes it to 0 and
// the object ends.
HRESULT TComObjectFactory::CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    try {
        // The object holds itself while it is asked, so a refused interface ends it.
        TComObject *object = m_comClass(m_server);
        object->AddRef();
        const HRESULT result = object->QueryInterface(riid, ppvObject);
        object->Release();
        return result;
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (const std::exception &e) {
        LogComException(e);
        return E_FAIL;
    }
}

HRESULT TComObjectFactory::LockServer(BOOL fLock)
{
    // An unlock without a lock would let the module unload under another caller's lock.
    return m_server.CountLock(fLock != 0) ? S_OK : E_UNEXPECTED;
}

void TComObjectFactory::UpdateRegistry(bool Register)
{
    // Internal classes are neither written nor removed.
    if (m_instancing == ciInternal)
        return;
    const QString classKey = u"CLSID\\"_s + GuidToString(m_classID);
    const QString serverKey = classKey + u"\\InprocServer32"_s;
    if (Register) {
        CreateRegKey(classKey, QString(), m_description);
        CreateRegKey(serverKey, QString(), m_server.ServerFileName());
        if (m_threadingModel != tmSingle)
            CreateRegKey(serverKey, u"ThreadingModel"_s, ThreadingModelName(m_threadingModel));
    } else {
        // Plain deletions: a key something else still has entries below stays.
        registry::TRegistry reg(registry::HKEY_CLASSES_ROOT);
        // The child key goes first, so the class key has no InprocServer32 below it when its own
        // deletion runs.
        reg.DeleteKey(serverKey);
        reg.DeleteKey(classKey);
    }
}

} // namespace orv::com
