#include "VxTray.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QSessionManager>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

TVxTray *AppTray = nullptr;

TVxTray::TVxTray(QWidget *AOwner)
    : QObject(AOwner)
    , m_owner(AOwner)
    , m_trayIcon(new QSystemTrayIcon(this))
    , m_balloonTimer(new QTimer(this))
    , m_icon(QApplication::windowIcon())
{
    // The platform shows no tray icon without a picture.
    if (m_icon.isNull())
        m_icon = QApplication::style()->standardIcon(QStyle::SP_MediaVolume);
    m_trayIcon->setIcon(m_icon);
    m_balloonTimer->setSingleShot(true);
    connect(m_balloonTimer, &QTimer::timeout, this, &TVxTray::HideBalloonHint);
    // A double click toggles once: its DoubleClick is ignored, and so is a second Trigger
    // within the double-click time (the second press, when the platform reports it so).
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason Reason) {
                if (Reason != QSystemTrayIcon::Trigger)
                    return;
                if (m_lastTrigger.isValid()
                    && m_lastTrigger.elapsed() < QApplication::doubleClickInterval())
                    return;
                m_lastTrigger.start();
                SwitchApp();
            });
    if (m_owner)
        m_owner->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TVxTray::CommitData);
}

TVxTray::~TVxTray()
{
    if (AppTray == this)
        AppTray = nullptr;
}

QSystemTrayIcon *TVxTray::TrayIcon() const
{
    return m_active ? m_trayIcon : nullptr;
}

bool TVxTray::CanHideToTray() const
{
    return m_active && QSystemTrayIcon::isSystemTrayAvailable();
}

void TVxTray::SetActive(bool Value)
{
    if (Value == m_active)
        return;
    m_active = Value;
    m_trayIcon->setVisible(Value);
    if (!Value && m_owner && !m_owner->isVisible())
        SwitchApp();
}

void TVxTray::SetIcon(const QIcon &Value)
{
    m_icon = Value;
    m_trayIcon->setIcon(Value);
}

void TVxTray::SetHint(const QString &Value)
{
    if (Value == m_hint)
        return;
    m_hint = Value;
    m_trayIcon->setToolTip(Value.left(127));
}

void TVxTray::SetPopupMenu(QMenu *Value)
{
    m_popupMenu = Value;
    m_trayIcon->setContextMenu(Value);
}

void TVxTray::HideOwner()
{
    if (!m_owner || !CanHideToTray())
        return;
    // A window withdrawn while iconic comes back iconic under some window managers, and the
    // minimise hook would then send it straight back to the tray: leave the iconic state first.
    if (m_owner->isMinimized())
        m_owner->setWindowState(m_owner->windowState() & ~Qt::WindowMinimized);
    m_owner->hide();
}

void TVxTray::SwitchApp()
{
    if (!m_owner)
        return;
    if (m_owner->isVisible() && !m_owner->isMinimized()) {
        if (CanHideToTray())
            HideOwner();
        else
            MinimizeApp();
    } else {
        RestoreApp();
    }
}

void TVxTray::MinimizeApp()
{
    if (!m_owner || m_minimizing)
        return;
    m_minimizing = true;
    // Going to the tray hides the window outright; minimising it first would leave it iconic
    // when it is shown again.
    if (m_minimizeToTray && CanHideToTray())
        HideOwner();
    else
        m_owner->showMinimized();
    m_minimizing = false;
}

void TVxTray::RestoreApp()
{
    if (!m_owner || m_restoring)
        return;
    m_restoring = true;
    m_owner->setWindowState(m_owner->windowState() & ~Qt::WindowMinimized);
    m_owner->show();
    m_owner->raise();
    m_owner->activateWindow();
    m_restoring = false;
}

bool TVxTray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_owner)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::WindowStateChange && !m_minimizing && m_owner->isMinimized()
        && m_minimizeToTray && CanHideToTray()) {
        // Hiding from inside the state change confuses some window managers; do it next.
        QTimer::singleShot(0, this, [this] {
            if (m_owner && m_owner->isMinimized())
                HideOwner();
        });
    } else if (event->type() == QEvent::Close && m_closeToTray && CanHideToTray()) {
        event->ignore();
        HideOwner();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TVxTray::ShowBalloonHint(const QString &Title, const QString &Msg, TBalloonHintIcon IconType,
                              int Timeout)
{
    if (Title.isEmpty() || Msg.isEmpty())
        return;
    HideBalloonHint();
    static const QSystemTrayIcon::MessageIcon icons[]
        = { QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information, QSystemTrayIcon::Warning,
            QSystemTrayIcon::Critical };
    const int seconds = std::clamp(Timeout, 1, 30);
    m_trayIcon->showMessage(Title.left(63), Msg.left(255), icons[IconType], seconds * 1000);
    // A restarted timer belongs to this balloon only, so an earlier short balloon's timer
    // can never hide a later one.
    m_balloonTimer->stop();
    if (seconds < 10)
        m_balloonTimer->start(seconds * 1000);
}

void TVxTray::HideBalloonHint()
{
    m_balloonTimer->stop();
    m_trayIcon->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 1);
}

bool TVxTray::BalloonHidePending() const
{
    return m_balloonTimer->isActive();
}

bool TVxTray::IsBalloonHintSupported() const
{
    return QSystemTrayIcon::supportsMessages();
}

void TVxTray::CommitData(QSessionManager &Manager)
{
    bool allow = true;
    Q_EMIT OnQueryEndSession(&allow);
    if (!allow)
        Manager.cancel();
    else
        Q_EMIT OnEndSession();
}
