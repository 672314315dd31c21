#pragma once

#include "OptionsHost.h"

#include <QIcon>
#include <QStringList>

class QWidget;
class TVxSpeech;

// The band's host of the preferences dialog. Inside a browser there is no main window, no
// hotkey list and no reminder list: the hotkeys and reminders pages stay empty and are never
// saved, the voice list of the band window is left as it is (it is rebuilt with the window),
// the pronunciation entry dialog speaks through SpeakIfGeneral, start at log-in and the
// text-file commands cannot be changed, and every page but Audio Output, Voices and
// Pronunciation (and the ignore characters of Speech Control) is disabled.
class TBandOptionsHost final : public TOptionsHost
{
public:
    // Speech is the band's msMain; it outlives the host.
    TBandOptionsHost(TVxSpeech &Speech, QIcon SpeakIcon);

    [[nodiscard]] TVxSpeech &OptSpeech() override { return m_speech; }
    void InitVocCtrls() override { }
    void UpdOptCtrls() override { }
    void OptTextToX(const QString &sText, bool bForceNoPron) override;
    [[nodiscard]] QIcon OptSpeakIcon() const override { return m_speakIcon; }
    [[nodiscard]] QStringList &OptReminders() override { return m_noReminders; }
    [[nodiscard]] bool OptHasReminders() const override { return false; }
    [[nodiscard]] bool OptMayIntegrate() const override { return false; }
    [[nodiscard]] bool OptRunsPageRules(int PageIndex) const override;
    [[nodiscard]] QStringList OptLockedControls() const override;

private:
    TVxSpeech &m_speech;
    QIcon m_speakIcon;
    QStringList m_noReminders;
};

// The band's Options button: the preferences dialog over the band's msMain, modal above
// Parent, freed when closed. Without msMain (no band window holds it) nothing opens and the
// failed check is logged.
void ShowBandOptions(QWidget *Parent, const QIcon &SpeakIcon);
