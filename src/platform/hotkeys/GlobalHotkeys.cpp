/*
 * Chooses the hotkey backend at run time. Only Qt's xcb platform tries X11 grabs; any other
 * platform, or an X11 backend that cannot start, gets the refusing backend with a reason.
 */
#include "GlobalHotkeys.h"

#include "UnavailableGlobalHotkeys.h"
#include "X11GlobalHotkeys.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace orv::hotkeys {

std::unique_ptr<GlobalHotkeys> createGlobalHotkeys(QObject *parent)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb"_s) {
        return std::make_unique<UnavailableGlobalHotkeys>(
            u"system-wide hotkeys need an X11 session (the display platform is \"%1\"); "
            "shortcuts work inside the program's windows only"_s.arg(platform),
            parent);
    }
    QString reason;
    auto x11 = X11GlobalHotkeys::create(parent, &reason);
    // create has filled reason whenever it returns null.
    if (!x11)
        return std::make_unique<UnavailableGlobalHotkeys>(reason, parent);
    return x11;
}

} // namespace orv::hotkeys
