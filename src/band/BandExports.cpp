// The four entry points of orvband.so, the only symbols the library shows its host.

#include "BandModule.h"
#include "ComServer.h"

using namespace orv::com;

#define ORV_BAND_EXPORT extern "C" __attribute__((visibility("default")))

ORV_BAND_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void **ppv)
{
    TBandModule::Instance();
    return ComServer().GetClassObject(rclsid, riid, ppv);
}

ORV_BAND_EXPORT HRESULT DllCanUnloadNow()
{
    TBandModule::Instance();
    return ComServer().CanUnloadNow();
}

ORV_BAND_EXPORT HRESULT DllRegisterServer()
{
    TBandModule::Instance();
    return ComServer().UpdateRegistry(true);
}

ORV_BAND_EXPORT HRESULT DllUnregisterServer()
{
    TBandModule::Instance();
    return ComServer().UpdateRegistry(false);
}
