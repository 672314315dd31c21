#pragma once

#include "VxShortcut.h"

#include <QEvent>
#include <QString>

class QAction;
class QWidget;

// Global atoms: names shared within the process, counted, compared without regard to case.
// String atoms run from 0xC001 to 0xFFFF, so a hotkey id drawn from one (atom - 0xC000) is
// never 0, which means "no hotkey".
using ATOM = quint16;
inline constexpr ATOM kFirstStringAtom = 0xC000;

// The atom of Name with its count raised, or a new atom; 0 when the table is full or the name
// is empty.
[[nodiscard]] ATOM GlobalAddAtom(const QString &Name);
[[nodiscard]] ATOM GlobalFindAtom(const QString &Name);
// Drops one reference; the atom goes when none is left. Returns 0 on success, the atom when it
// did not exist.
ATOM GlobalDeleteAtom(ATOM Atom);
[[nodiscard]] QString GlobalGetAtomName(ATOM Atom);

inline constexpr int MOD_ALT = 1;
inline constexpr int MOD_CONTROL = 2;
inline constexpr int MOD_SHIFT = 4;

// Posted to the window a hotkey was registered for when its keys are pressed anywhere.
class THotkeyEvent final : public QEvent
{
public:
    THotkeyEvent(int Id, int Modifiers, int VirtualKey);
    [[nodiscard]] static QEvent::Type eventType();

    [[nodiscard]] int id() const { return m_id; }
    // MOD_CONTROL, MOD_ALT and MOD_SHIFT combined.
    [[nodiscard]] int modifiers() const { return m_modifiers; }
    [[nodiscard]] int virtualKey() const { return m_virtualKey; }

private:
    int m_id = 0;
    int m_modifiers = 0;
    int m_virtualKey = 0;
};

// The hotkey modifiers of a shortcut's Shift, Ctrl and Alt flags.
[[nodiscard]] int ShortCutToHotkeyModifiers(TShortCut ShortCut);

// Sets up the session's hotkey backend (X11 key grabs, or one that explains in the log why
// there are none); called once at start-up, before the first hotkey is registered.
void InitGlobalHotkeys();
// Releases every hotkey still registered and the backend; called at shut-down.
void DoneGlobalHotkeys();

// Registers ShortCut system-wide for Wnd. Returns the hotkey id, or 0 when ShortCut is 0 or
// the registration failed (another program holds the keys, no X11 session...), which is logged.
[[nodiscard]] int CreateGlobalHotkey(QWidget *Wnd, TShortCut ShortCut);
void DestroyGlobalHotkey(QWidget *Wnd, int Id);

// An action's hotkey id lives in its "Tag" property: non-zero while its hotkey is registered.
// With no window given these use the application's main window.
void RegisterActionHotkey(QAction *Action, QWidget *Form = nullptr);
void UnregisterActionHotkey(QAction *Action, QWidget *Control = nullptr);
[[nodiscard]] bool ActionHasHotkey(const QAction *Action);
[[nodiscard]] int ActionTag(const QAction *Action);
void SetActionTag(QAction *Action, int Tag);
