#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <memory>

namespace orv::hotkeys {

// System-wide hotkeys: key combinations that reach the program whichever window has the
// keyboard. A registration either holds the combination or fails with a reason; it is never
// taken to work when it does not.
class GlobalHotkeys : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalHotkeys)

public:
    explicit GlobalHotkeys(QObject *parent = nullptr)
        : QObject(parent)
    { }
    ~GlobalHotkeys() override = default;

    // Shift, Control and Alt are the modifiers that count; the keypad flag picks the keypad key.
    // Fails when the id is in use, the combination is registered here already or another
    // program holds it.
    [[nodiscard]] virtual bool registerHotkey(int id, QKeyCombination keys, QString *error) = 0;
    virtual void unregisterHotkey(int id) = 0;
    // Why no hotkey can work here; empty when they can.
    [[nodiscard]] virtual QString unavailableReason() const = 0;

Q_SIGNALS:
    void activated(int id, QKeyCombination keys);
};

// The backend for the running session: X11 key grabs under an X server, otherwise one that
// refuses every registration and says why.
[[nodiscard]] std::unique_ptr<GlobalHotkeys> createGlobalHotkeys(QObject *parent = nullptr);

} // namespace orv::hotkeys
