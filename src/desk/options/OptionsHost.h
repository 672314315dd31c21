#pragma once

#include "VxLists.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QWidget;
class TVxSpeech;

// What the preferences dialog needs of the window that opens it. The desktop's main window is
// one host; the band passes a host of its own. A page that needs more of its host adds it here.
class TOptionsHost
{
public:
    virtual ~TOptionsHost() = default;

    // The speech component whose voices the voices page lists and the pages speak with.
    [[nodiscard]] virtual TVxSpeech &OptSpeech() = 0;
    // Rebuilds the host's voice list and menus from section "Voices".
    virtual void InitVocCtrls() = 0;
    // Applies the stored options to the running program.
    virtual void UpdOptCtrls() = 0;
    // Speaks sText at once to the speakers as a short text of the host's own (the pronunciation
    // entry dialog's speak buttons); bForceNoPron leaves the corrections out.
    virtual void OptTextToX(const QString &sText, bool bForceNoPron) = 0;
    // The icon of the host's Speak command, for buttons that speak.
    [[nodiscard]] virtual QIcon OptSpeakIcon() const = 0;
    // The reminder records the host's timer reads (the main window's mssRmds).
    [[nodiscard]] virtual QStringList &OptReminders() = 0;
    // The actions whose shortcuts the hotkeys page edits, in list order; their design
    // shortcuts by the same index; the window their system-wide hotkeys are registered for.
    // A host without hotkeys (the band) has none.
    [[nodiscard]] virtual QList<QAction *> OptActions() const { return {}; }
    [[nodiscard]] virtual TIntList OptDefHotkeys() const { return {}; }
    [[nodiscard]] virtual QWidget *OptHotkeyWindow() { return nullptr; }
    // Whether the host keeps reminders. A host without them (the band) shows OptReminders'
    // empty list and never saves it, so the reminders another program keeps stay as they are.
    [[nodiscard]] virtual bool OptHasReminders() const { return true; }
    // Whether OK and Apply may change the desktop's integration: start at log-in and the
    // text-file commands. A library loaded into another program (the band in a browser) may
    // not: the entries would start or name that program.
    [[nodiscard]] virtual bool OptMayIntegrate() const { return true; }
    // Whether the enabling rules of the page in the given notebook position run at idle.
    [[nodiscard]] virtual bool OptRunsPageRules(int /*PageIndex*/) const { return true; }
    // The controls, by name, that the dialog disables at every idle after its enabling rules,
    // in this order: what the host cannot offer.
    [[nodiscard]] virtual QStringList OptLockedControls() const { return {}; }

protected:
    TOptionsHost() = default;
    TOptionsHost(const TOptionsHost &) = default;
    TOptionsHost &operator=(const TOptionsHost &) = default;
};
