/*
 * Chooses the clipboard reader for the session: the X11 reader only under the xcb platform and
 * only when it reaches the X server; anywhere else, or on failure, Qt's clipboard.
 */
#include "ClipboardReader.h"

#include "QtClipboardReader.h"
#include "X11ClipboardReader.h"

#include <QGuiApplication>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace orv::clipboard {

Q_DECLARE_LOGGING_CATEGORY(lcClipboard)

std::unique_ptr<ClipboardReader> createClipboardReader(int msBound, QObject *parent)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        return std::make_unique<QtClipboardReader>(parent);
    QString reason;
    if (auto x11 = X11ClipboardReader::create(msBound, parent, &reason))
        return x11;
    // Reached only under xcb when create gave no reader; the reason it set is logged.
    qCWarning(lcClipboard, "%s: the clipboard is read through Qt", qUtf8Printable(reason));
    return std::make_unique<QtClipboardReader>(parent);
}

} // namespace orv::clipboard
