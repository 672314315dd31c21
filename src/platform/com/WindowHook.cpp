/*
 * Installs an application-wide event filter that turns mouse presses on descendants of one window
 * into WM_PARENTNOTIFY messages for the hook. It never consumes an event.
 */
#include "WindowHook.h"

#include "ComServer.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <exception>

namespace orv::com {

TWindowHook::TWindowHook(HWND window, TWndMethod hook)
    : m_window(window)
    , m_hook(std::move(hook))
{
    // A press on a child never reaches the window when the child takes it, so the hook
    // watches the application's events for presses on the window's children.
    QCoreApplication::instance()->installEventFilter(this);
}

TWindowHook::~TWindowHook()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool TWindowHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !m_window || !watched->isWidgetType())
        return false;
    auto *child = static_cast<QWidget *>(watched);
    if (child == m_window || !m_window->isAncestorOf(child))
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    // A press that propagates up the parent chain reaches each ancestor with the same timestamp.
    // This skips those ancestors, so the hook gets one message per press, from the innermost
    // child.
    if (m_lastPressed && press->timestamp() == m_lastPressTime
        && child->isAncestorOf(m_lastPressed))
        return false;
    m_lastPressed = child;
    m_lastPressTime = press->timestamp();

    UINT button = WM_LBUTTONDOWN;
    if (press->button() == Qt::RightButton)
        button = WM_RBUTTONDOWN;
    else if (press->button() == Qt::MiddleButton)
        button = WM_MBUTTONDOWN;
    const QPoint at = m_window->mapFromGlobal(press->globalPosition().toPoint());
    // Packs window-relative y into the high 16 bits and x into the low 16 bits: (10, 20) gives
    // 0x0014000A.
    MSG message { m_window, WM_PARENTNOTIFY, button,
                  static_cast<LPARAM>((at.y() & 0xFFFF) << 16 | (at.x() & 0xFFFF)) };
    // The hook's exceptions are logged so they do not leave the Qt event handler.
    try {
        m_hook(message);
    } catch (const std::exception &e) {
        LogComException(e);
    }
    // The press always goes on to the child.
    return false;
}

} // namespace orv::com
