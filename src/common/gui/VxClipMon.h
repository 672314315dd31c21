#pragma once

#include <QObject>

// Tells its owner each time the clipboard's content changes (the clipboard proper, not the
// X11 primary selection). Active joins or leaves the watch; Enabled switches the event off
// without leaving. The event is raised through the event loop, never from inside the
// clipboard's own notification, and never for what was on the clipboard before joining.
class TClipboardMonitor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClipboardMonitor)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

public:
    explicit TClipboardMonitor(QObject *AOwner = nullptr);
    ~TClipboardMonitor() override;

    [[nodiscard]] bool Active() const { return m_active; }
    void SetActive(bool Value);
    [[nodiscard]] bool Enabled() const { return m_enabled; }
    void SetEnabled(bool Value) { m_enabled = Value; }

Q_SIGNALS:
    void OnClipboardChange();

private:
    void ClipboardChanged();
    void RaiseChange();

    bool m_active = false;
    bool m_enabled = true;
    QMetaObject::Connection m_connection;
};
