#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
class QSessionManager;
class QSystemTrayIcon;
class QTimer;
class QWidget;

// The program's icon in the notification area. A click on it hides a shown main window and
// brings back a hidden or minimised one; minimising and closing can send the window to the
// tray instead. Where no notification area is available (no tray host, the offscreen
// platform) the window is never hidden, since nothing could bring it back.
class TVxTray final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVxTray)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool MinimizeToTray READ MinimizeToTray WRITE SetMinimizeToTray)
    Q_PROPERTY(bool CloseToTray READ CloseToTray WRITE SetCloseToTray)

public:
    enum TBalloonHintIcon { bhiNone, bhiInfo, bhiWarning, bhiError };
    Q_ENUM(TBalloonHintIcon)

    // AOwner is the main window; it owns the tray object.
    explicit TVxTray(QWidget *AOwner);
    ~TVxTray() override;

    [[nodiscard]] bool Active() const { return m_active; }
    // True shows the icon; False removes it and shows the main window again when it was hidden.
    void SetActive(bool Value);
    [[nodiscard]] QIcon Icon() const { return m_icon; }
    void SetIcon(const QIcon &Value);
    [[nodiscard]] QString Hint() const { return m_hint; }
    // The tooltip shows at most the first 127 characters.
    void SetHint(const QString &Value);
    [[nodiscard]] QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *Value);
    [[nodiscard]] bool MinimizeToTray() const { return m_minimizeToTray; }
    void SetMinimizeToTray(bool Value) { m_minimizeToTray = Value; }
    [[nodiscard]] bool CloseToTray() const { return m_closeToTray; }
    void SetCloseToTray(bool Value) { m_closeToTray = Value; }

    // Whether the main window can go to the tray now: the icon is active and a notification
    // area exists to show it.
    [[nodiscard]] bool CanHideToTray() const;

    // Hides a shown main window (to the tray when possible), else brings it back.
    void SwitchApp();
    void MinimizeApp();
    void RestoreApp();

    // Shows a balloon for Timeout seconds (1..30); nothing when Title or Msg is empty. Texts
    // are cut to 63 (title) and 255 (message) characters.
    void ShowBalloonHint(const QString &Title, const QString &Msg, TBalloonHintIcon IconType,
                         int Timeout);
    void HideBalloonHint();
    [[nodiscard]] bool IsBalloonHintSupported() const;
    // Whether a short balloon is waiting to be hidden early.
    [[nodiscard]] bool BalloonHidePending() const;

    // The icon shown by the platform (null while inactive); for tests and diagnostics.
    [[nodiscard]] QSystemTrayIcon *TrayIcon() const;

Q_SIGNALS:
    // The session is about to end; clear *AllowSessionToEnd to object. The pointer is valid
    // during the emission only.
    void OnQueryEndSession(bool *AllowSessionToEnd);
    // The session ends (nobody objected).
    void OnEndSession();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CommitData(QSessionManager &Manager);
    void HideOwner();

    QPointer<QWidget> m_owner;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QTimer *m_balloonTimer = nullptr;
    QElapsedTimer m_lastTrigger;
    QIcon m_icon;
    QString m_hint;
    QPointer<QMenu> m_popupMenu;
    bool m_active = false;
    bool m_closeToTray = false;
    bool m_minimizeToTray = false;
    bool m_minimizing = false;
    bool m_restoring = false;
};

// The desktop program's one tray icon, created with the main window by InitMainForm.
extern TVxTray *AppTray;
