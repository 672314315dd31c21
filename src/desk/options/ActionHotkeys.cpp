/*
 * Keeps the actions' shortcuts and their system-wide registration in step with the configuration.
 * LoadHotkeys applies the saved keys at start, and SaveActionHotkey changes one action at run
 * time. WMHotKey dispatches a hotkey event to the matching actions, and UnregisterHotkeys releases
 * them at exit. ActionHasHotkey tells which actions are registered at the moment.
 */
#include "ActionHotkeys.h"

#include "VoiceSettings.h"
#include "VxConfig.h"
#include "VxHotkey.h"
#include "VxLog.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

const QString HotkeysSection = u"Hotkeys"_s;
const QString GlobalSection = u"GlobalHotkeys"_s;

TShortCut ShortCutOf(const QAction *Action)
{
    return KeySequenceToShortCut(Action->shortcut());
}

} // namespace

void InitDefHotkeys(const QList<QAction *> &Actions, TIntList &DefHotkeys)
{
    // Cleared first, so entry i always belongs to Actions[i].
    DefHotkeys.Clear();
    for (const QAction *action : Actions)
        DefHotkeys.Add(ShortCutOf(action));
}

void LoadHotkeys(const QList<QAction *> &Actions, const TVxConfig &Config, QWidget *Window)
{
    for (QAction *action : Actions) {
        try {
            const QString name = action->objectName();
            // Only a key that exists replaces the design shortcut.
            if (Config.ValueExists(HotkeysSection, name))
                action->setShortcut(
                    ShortCutToKeySequence(TextToShortCut(Config.GetStr(name, {}, HotkeysSection))));
            // Decided after the saved shortcut is applied, so the Ctrl+Alt default is judged on
            // the loaded keys, not the design ones.
            const bool global = Config.ValueExists(GlobalSection, name)
                ? Config.GetBool(name, false, GlobalSection)
                : IsCtrlAltShortcut(ShortCutToText(ShortCutOf(action)));
            if (global)
                RegisterActionHotkey(action, Window);
        } catch (...) {
            LogCurrentException(action);
        }
    }
}

bool WMHotKey(const QList<QAction *> &Actions, int Modifiers, int VirtualKey)
{
    bool answered = false;
    for (QAction *action : Actions) {
        try {
            if (!ActionHasHotkey(action))
                continue;
            const TShortCut shortCut = ShortCutOf(action);
            // The key part and the modifiers are compared separately, as the event gives them. The
            // loop goes on after a match, so every action with these keys runs.
            if ((shortCut & scKeyMask) == VirtualKey
                && ShortCutToHotkeyModifiers(shortCut) == Modifiers) {
                answered = true;
                action->trigger();
            }
        } catch (...) {
            LogCurrentException(action);
        }
    }
    return answered;
}

void UnregisterHotkeys(const QList<QAction *> &Actions, QWidget *Window)
{
    for (QAction *action : Actions) {
        try {
            if (ActionHasHotkey(action))
                UnregisterActionHotkey(action, Window);
        } catch (...) {
            LogCurrentException(action);
        }
    }
}

bool SaveActionHotkey(QAction *Action, TShortCut New, bool Global, TVxConfig &Config,
                      QWidget *Window)
{
    const QString name = Action->objectName();
    const bool wasGlobal = ActionHasHotkey(Action);
    const bool newKeys = New != ShortCutOf(Action);
    // Same keys and same scope: there is nothing to register and nothing to write.
    if (!newKeys && Global == wasGlobal)
        return true;
    // Old keys are released before the shortcut changes. When the keys change and the action stays
    // global, it is released here and then registered again with the new keys below.
    if (wasGlobal && (newKeys || !Global))
        UnregisterActionHotkey(Action, Window);
    if (newKeys) {
        Action->setShortcut(ShortCutToKeySequence(New));
        Config.SetStr(name, ShortCutToText(New), HotkeysSection);
    }
    // Registration is attempted whenever Global is asked, even if only the keys changed, because
    // the old registration was already released above.
    if (Global)
        RegisterActionHotkey(Action, Window);
    // The user's choice is stored, so keys another program holds now are tried again at the
    // next start; so is a new shortcut's, where its Ctrl+Alt default would say otherwise.
    if (Global != wasGlobal
        || (!Config.ValueExists(GlobalSection, name)
            && IsCtrlAltShortcut(ShortCutToText(New)) != Global))
        Config.SetBool(name, Global, GlobalSection);
    // Checked after registering: when the keys cannot be registered, a Global request gives false
    // here.
    return ActionHasHotkey(Action) == Global;
}
