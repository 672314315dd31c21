#include "WindowMessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace orv::com {

namespace {

struct KeyOfCode
{
    WPARAM code;
    Qt::Key key;
    char16_t text;
};

// The keys a band is handed, by virtual-key code, with the character each types (if any).
constexpr KeyOfCode Keys[] = {
    { VK_BACK, Qt::Key_Backspace, u'\b' },
    { VK_TAB, Qt::Key_Tab, u'\t' },
    { VK_RETURN, Qt::Key_Return, u'\r' },
    { VK_ESCAPE, Qt::Key_Escape, 0x1B },
    { VK_END, Qt::Key_End, 0 },
    { VK_HOME, Qt::Key_Home, 0 },
    { VK_LEFT, Qt::Key_Left, 0 },
    { VK_UP, Qt::Key_Up, 0 },
    { VK_RIGHT, Qt::Key_Right, 0 },
    { VK_DOWN, Qt::Key_Down, 0 },
    { VK_DELETE, Qt::Key_Delete, 0x7F },
};

const KeyOfCode *FindKey(WPARAM code)
{
    for (const KeyOfCode &entry : Keys)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

} // namespace

BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                 const OLECHAR *lpNewItem)
{
    if (!hMenu || uFlags != (MF_BYPOSITION | MF_STRING))
        return 0;
    auto *item = new QAction(lpNewItem ? QString::fromUtf16(lpNewItem) : QString(), hMenu);
    item->setData(QVariant::fromValue<qulonglong>(uIDNewItem));
    const QList<QAction *> items = hMenu->actions();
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
        if (const KeyOfCode *entry = typed.isPrint() ? nullptr : FindKey(lpMsg->wParam))
            key = entry->key;
        else if (typed.isPrint())
            key = typed.toUpper().unicode();
    } else if (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_KEYUP) {
        if (const KeyOfCode *entry = FindKey(lpMsg->wParam)) {
            key = entry->key;
            if (entry->text)
                text = QChar(entry->text);
        }
    } else {
        return 0;
    }
    QKeyEvent event(lpMsg->message == WM_KEYUP ? QEvent::KeyRelease : QEvent::KeyPress, key,
                    QGuiApplication::keyboardModifiers(), text);
    return QCoreApplication::sendEvent(lpMsg->hwnd, &event) && event.isAccepted() ? 1 : 0;
}

} // namespace orv::com
