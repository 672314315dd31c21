#pragma once

#include "ComTypes.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orv::com {

// Stands in for putting a procedure of one's own in front of a window's: the hook is handed
// WM_PARENTNOTIFY whenever a mouse button goes down on any child of the window, and the
// window's own handling then goes on unchanged. Ending the hook unhooks the window; a window
// that ends first simply stops reporting.
class TWindowHook final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TWindowHook)

public:
    // The message stays valid for the call only.
    using TWndMethod = std::function<void(MSG &Message)>;

    TWindowHook(HWND window, TWndMethod hook);
    ~TWindowHook() override;

    [[nodiscard]] HWND Window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    TWndMethod m_hook;
    // A press travels up the children to the window as one event per widget; it is one message.
    QPointer<QWidget> m_lastPressed;
    quint64 m_lastPressTime = 0;
};

} // namespace orv::com
