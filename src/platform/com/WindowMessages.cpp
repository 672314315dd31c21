/*
 * Maps a few window-system calls onto Qt. A menu insertion becomes a QAction placed in the menu's
 * action list. A key message becomes a QKeyEvent sent at once to the target object.
 * TranslateMessage only reports whether a message is a key message; DispatchMessageW builds the
 * event, taking the key from QtKeyFromVirtualKey and the text from the typed character or from
 * TextOfKey.
 */
#include "WindowMessages.h"

#include "VirtualKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace orv::com {

namespace {

// The character a key types, for the keys a band is handed that type one.
QString TextOfKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        return QString(QChar(u'\b'));
    case Qt::Key_Tab:
        return QString(QChar(u'\t'));
    case Qt::Key_Return:
        return QString(QChar(u'\r'));
    case Qt::Key_Escape:
        return QString(QChar(0x1B));
    case Qt::Key_Delete:
        return QString(QChar(0x7F));
    default:
        return {};
    }
}

// QtKeyFromVirtualKey gives zero for an unmapped code, which becomes Qt::Key_unknown here.
int KeyOrUnknown(WPARAM code)
{
    const int key = QtKeyFromVirtualKey(code);
    return key ? key : int(Qt::Key_unknown);
}

} // namespace

BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                 const OLECHAR *lpNewItem)
{
    // Any flags other than exactly by-position string return FALSE and leave the menu untouched.
    if (!hMenu || uFlags != (MF_BYPOSITION | MF_STRING))
        return 0;
    auto *item = new QAction(lpNewItem ? QString::fromUtf16(lpNewItem) : QString(), hMenu);
    item->setData(QVariant::fromValue<qulonglong>(uIDNewItem));
    const QList<QAction *> items = hMenu->actions();
    // A null 'before' action appends, so position 5 in a three-item menu lands at the end.
    hMenu->insertAction(uPosition < static_cast<UINT>(items.size()) ? items.at(uPosition) : nullptr,
                        item);
    return 1;
}

BOOL TranslateMessage(const MSG *lpMsg)
{
    return lpMsg && (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_KEYUP) ? 1 : 0;
}

LRESULT DispatchMessageW(const MSG *lpMsg)
{
    if (!lpMsg || !lpMsg->hwnd)
        return 0;
    int key = Qt::Key_unknown;
    QString text;
    if (lpMsg->message == WM_CHAR) {
        const QChar typed(static_cast<char16_t>(lpMsg->wParam));
        text = typed;
        // A printable character's upper-case code is its Qt key, so 'a' gives Qt::Key_A; other
        // characters go through the virtual-key table.
        key = typed.isPrint() ? typed.toUpper().unicode() : KeyOrUnknown(lpMsg->wParam);
    } else if (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_KEYUP) {
        key = KeyOrUnknown(lpMsg->wParam);
        text = TextOfKey(key);
    } else {
        return 0;
    }
    QKeyEvent event(lpMsg->message == WM_KEYUP ? QEvent::KeyRelease : QEvent::KeyPress, key,
                    QGuiApplication::keyboardModifiers(), text);
    // sendEvent delivers synchronously, so the result reflects the handling; an event the widget
    // left unaccepted also gives 0.
    return QCoreApplication::sendEvent(lpMsg->hwnd, &event) && event.isAccepted() ? 1 : 0;
}

} // namespace orv::com
