#pragma once

#include "GlobalHotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <memory>
#include <xcb/xcb.h>

namespace orv::hotkeys {

// Key grabs on the root window of Qt's own X connection. Each combination is grabbed four
// times, plain and with NumLock and CapsLock, so the hotkey fires whatever the lock keys say.
class X11GlobalHotkeys final : public GlobalHotkeys, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Null with the reason when Qt has no X connection.
    [[nodiscard]] static std::unique_ptr<X11GlobalHotkeys> create(QObject *parent, QString *reason);
    ~X11GlobalHotkeys() override;

    [[nodiscard]] bool registerHotkey(int id, QKeyCombination keys, QString *error) override;
    void unregisterHotkey(int id) override;
    [[nodiscard]] QString unavailableReason() const override { return QString(); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        int id = 0;
        QKeyCombination keys;
        xcb_keycode_t keycode = 0; // 0 while the key is not grabbed
        quint16 modifiers = 0;
        QList<quint16> locks; // the lock-key states grabbed with it
        bool held = false; // pressed and not yet released
    };

    X11GlobalHotkeys(xcb_connection_t *connection, xcb_window_t root, QObject *parent);
    [[nodiscard]] QList<quint16> lockVariants() const;
    void ungrab(const Grab &grab, qsizetype variants);
    [[nodiscard]] xcb_keycode_t keycodeOf(QKeyCombination keys) const;
    [[nodiscard]] bool grab(Grab &grab, QString *error);
    void regrabAll();
    [[nodiscard]] quint16 numLockMask() const;

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    QList<Grab> m_grabs;
    // A server without detectable auto-repeat sends each repeat as a release and a press at
    // one moment.
    xcb_keycode_t m_releasedKey = 0;
    xcb_timestamp_t m_releasedAt = 0;
};

} // namespace orv::hotkeys
