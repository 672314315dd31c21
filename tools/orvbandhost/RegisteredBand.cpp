/*
 * Builds the list of toolbar bands from two registry hives. The value names under the browser's
 * Toolbar key give the class identifiers, and each class's InprocServer32 key gives its library. A
 * registry exception ends the scan but keeps the bands read so far.
 */
#include "RegisteredBand.h"

#include "BandHostLog.h"
#include "Registry.h"

using namespace Qt::StringLiterals;
using namespace orv::registry;

QList<TRegisteredBand> ReadRegisteredBands()
{
    QList<TRegisteredBand> bands;
    try {
        TRegistry toolbars(HKEY_LOCAL_MACHINE, KEY_READ);
        // A missing Toolbar key means no bands, not an error.
        if (!toolbars.OpenKeyReadOnly(u"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"_s))
            return bands;
        TRegistry classes(HKEY_CLASSES_ROOT, KEY_READ);
        for (const QString &name : toolbars.GetValueNames()) {
            if (name.isEmpty())
                continue;
            TRegisteredBand band;
            if (!orv::com::GuidFromString(name, band.clsid)) {
                qCWarning(lcBandHost) << "toolbar entry" << name << "is no class identifier";
                continue;
            }
            const QString server
                = u"CLSID\\"_s + orv::com::GuidToString(band.clsid) + u"\\InprocServer32"_s;
            if (classes.OpenKeyReadOnly(server))
                band.library = classes.ReadString(QString());
            // Closed whether or not it opened, so each entry starts with no class key open.
            classes.CloseKey();
            if (band.library.isEmpty()) {
                qCWarning(lcBandHost) << "toolbar" << name << "names no library";
                continue;
            }
            bands.append(band);
        }
    } catch (const ERegistryException &e) {
        qCWarning(lcBandHost) << "the list of toolbars cannot be read:" << e.what();
    }
    return bands;
}
