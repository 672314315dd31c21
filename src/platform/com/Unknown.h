#pragma once

#include "ComTypes.h"

// The two interfaces every object and every class of the object model starts from.
namespace orv::com {

// {00000000-0000-0000-C000-000000000046}
struct IUnknown
{
    static constexpr IID iid { 0x00000000, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

    virtual HRESULT QueryInterface(REFIID riid, void **ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects end through Release, never through a pointer to an interface.
    ~IUnknown() = default;
};

// {00000001-0000-0000-C000-000000000046}
struct IClassFactory : IUnknown
{
    static constexpr IID iid { 0x00000001, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

    virtual HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

// {DF0B3D60-548F-101B-8E65-08002B2BD119}
struct ISupportErrorInfo : IUnknown
{
    static constexpr IID iid {
        0xDF0B3D60, 0x548F, 0x101B, { 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19 }
    };

    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

// The four entry points a band library exports, as the host finds them by name.
using DllGetClassObjectProc = HRESULT (*)(REFCLSID rclsid, REFIID riid, void **ppv);
using DllCanUnloadNowProc = HRESULT (*)();
using DllRegisterServerProc = HRESULT (*)();
using DllUnregisterServerProc = HRESULT (*)();

} // namespace orv::com
