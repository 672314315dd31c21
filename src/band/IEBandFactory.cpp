#include "IEBandFactory.h"

#include "BandInterfaces.h"
#include "IEBand.h"
#include "Registry.h"
#include "VxApp.h"

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace orv::com;
using namespace orv::registry;

namespace {

const QString ToolbarKey = u"\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"_s;

QString ClassKey()
{
    return u"\\CLSID\\"_s + GuidToString(CLSID_IEBand);
}

QString CategoryKey()
{
    return ClassKey() + u"\\Implemented Categories\\"_s + GuidToString(CATID_DeskBand);
}

TComObject *NewIEBand(TComServer &server)
{
    // The band window reads and writes the settings; without them there is no band.
    if (!AppConfig)
        throw std::runtime_error("The band's settings could not be loaded.");
    return new TIEBand(server);
}

} // namespace

TIEBandFactory::TIEBandFactory(TComServer &server)
    : TComObjectFactory(server, &NewIEBand, CLSID_IEBand, QString(), ciMultiInstance, tmSingle)
{ }

void TIEBandFactory::UpdateRegistry(bool Register)
{
    TComObjectFactory::UpdateRegistry(Register);
    if (Register)
        RegisterBand();
    else
        UnregisterBand();
}

// A key that cannot be opened or made skips its step: without the machine-wide toolbar
// list the class is registered but not listed. A value that cannot be written raises.
void TIEBandFactory::RegisterBand()
{
    TRegistry reg(HKEY_CLASSES_ROOT);
    if (reg.OpenKey(ClassKey(), true)) {
        reg.WriteString(QString(), u"&Orvanta"_s);
        reg.CloseKey();
    }
    if (reg.OpenKey(ClassKey() + u"\\InProcServer32"_s, true)) {
        reg.WriteString(u"ThreadingModel"_s, u"Apartment"_s);
        reg.CloseKey();
    }
    if (reg.OpenKey(CategoryKey(), true))
        reg.CloseKey();
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(ToolbarKey, true)) {
        reg.WriteString(GuidToString(CLSID_IEBand), QString());
        reg.CloseKey();
    }
}

// Only what registration wrote goes: the class's own key with everything below it and the
// band's entry in the toolbar list. The shared component-categories key stays as it is,
// since other classes list themselves in it.
void TIEBandFactory::UnregisterBand()
{
    TRegistry reg(HKEY_CLASSES_ROOT);
    reg.DeleteKeyTree(ClassKey());
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(ToolbarKey, false)) {
        reg.DeleteValue(GuidToString(CLSID_IEBand));
        reg.CloseKey();
    }
}
