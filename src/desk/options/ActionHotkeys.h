#pragma once

#include "VxLists.h"
#include "VxShortcut.h"

#include <QList>

class QAction;
class QWidget;
class TVxConfig;

// The window's actions as system-wide hotkeys. Each action's Name is its key in section
// "Hotkeys" (its shortcut as the class library writes it, empty for none) and in section
// "GlobalHotkeys" (whether the shortcut is system-wide); without a "GlobalHotkeys" key a
// Ctrl+Alt shortcut is system-wide. Window receives the hotkey events; the same window is
// passed to register and to release.

// The design shortcut of every action, by action index, before a saved one is applied.
void InitDefHotkeys(const QList<QAction *> &Actions, TIntList &DefHotkeys);
// Applies the saved shortcuts and registers the system-wide ones. A failing action is skipped.
void LoadHotkeys(const QList<QAction *> &Actions, const TVxConfig &Config, QWidget *Window);
// A hotkey event: runs every action registered with these keys, in list order (a disabled
// action does nothing, a checkable one toggles). Whether one matched.
bool WMHotKey(const QList<QAction *> &Actions, int Modifiers, int VirtualKey);
// Releases every registered hotkey at exit.
void UnregisterHotkeys(const QList<QAction *> &Actions, QWidget *Window);

// Gives Action the shortcut New, system-wide when Global, registering or releasing its
// hotkey, and writes what changed to both sections (nothing when nothing changed). False
// when Global was asked and the keys could not be registered (another program holds them):
// the action then works only inside the window, and the next start tries again.
[[nodiscard]] bool SaveActionHotkey(QAction *Action, TShortCut New, bool Global, TVxConfig &Config,
                                    QWidget *Window);
