/*
 * Gives a COM object its IUnknown and ISupportErrorInfo behaviour: the object counts itself with
 * its server while it lives, answers those two interfaces itself, asks GetInterface for any other,
 * and deletes itself when its reference count reaches zero.
 */
#include "ComObject.h"

#include "ComServer.h"

namespace orv::com {

TComObject::TComObject(TComServer &server)
    : m_server(server)
{
    m_server.CountObject(true);
}

TComObject::~TComObject()
{
    m_server.CountObject(false);
}

HRESULT TComObject::QueryInterface(REFIID riid, void **ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    void *found = nullptr;
    if (IsEqualGUID(riid, IUnknown::iid))
        found = Unknown();
    else if (IsEqualGUID(riid, ISupportErrorInfo::iid))
        found = static_cast<ISupportErrorInfo *>(this);
    else
        found = GetInterface(riid);
    *ppvObject = found;
    if (!found)
        return E_NOINTERFACE;
    // A found interface goes back with a reference added.
    AddRef();
    return S_OK;
}

ULONG TComObject::AddRef()
{
    return ++m_refCount;
}

ULONG TComObject::Release()
{
    const ULONG left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}

HRESULT TComObject::InterfaceSupportsErrorInfo(REFIID riid)
{
    // S_OK only for interfaces GetInterface knows.
    return GetInterface(riid) ? S_OK : S_FALSE;
}

} // namespace orv::com
