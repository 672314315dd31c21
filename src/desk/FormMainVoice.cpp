/*
 * Connects the main window to its status bar, its tray hint and the voice panel. Plain text goes
 * to status panel 0. StatusPlayback builds the Pause/Resume caption and a tray hint such as
 * "Orvanta - Notes [Speaking]", followed by a line with the voice name and its speed percent. The
 * remaining methods pass option and toolbar requests on to the reading session's voice settings.
 */
#include "DeskDocuments.h"
#include "FormMain.h"
#include "VoicePanel.h"
#include "VoiceSettings.h"
#include "VxConfig.h"
#include "VxPageControl.h"
#include "VxStatusBar.h"
#include "VxTrackBar.h"
#include "VxTray.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>

using namespace Qt::StringLiterals;

void TfrmMain::staMainResize()
{
    // The bar lives in panel 1, whose left edge is the right end of panel 0.
    if (QWidget *panel = prgMain->parentWidget(); panel && panel->layout())
        panel->layout()->activate();
}

void TfrmMain::Status(const QString &S)
{
    staMain->SetPanelText(0, S);
}

void TfrmMain::StatusPlayback()
{
    if (!m_session)
        return;
    // The same action both pauses and resumes, so its caption names the step it will take next.
    actSpchPau->setText(m_session->Paused() ? u"Resume"_s : u"Pause"_s);
    if (!AppTray)
        return;
    QString title = u"Orvanta"_s;
    if (m_session->ReadType() == rtClipboard)
        title = u"Orvanta - (Clipboard)"_s;
    else if (m_docs->DocCnt() > 0 && m_docs->DocIdx() >= 0)
        title = u"Orvanta - "_s + DocCaption(m_docs->DocIdx());
    QString state;
    if (m_session->Paused())
        state = u" [Paused]"_s;
    else if (m_session->ReadType() != rtNone)
        state = u" [Speaking]"_s;
    AppTray->SetHint(title + state + u"\r\n"_s + m_session->Voices().voiceName()
                     + u": %1%"_s.arg(pnlVoc->SpeedPercent()));
}

void TfrmMain::actSpchDefSpdExecute()
{
    m_session->Voices().resetSpeed();
}

void TfrmMain::actSpchDefPitExecute()
{
    // Pitch is reset only while nothing is being read. Speed is reset at any time.
    if (m_session->ReadType() == rtNone)
        m_session->Voices().resetPitch();
}

TVxSpeech &TfrmMain::OptSpeech()
{
    return m_session->Speech();
}

void TfrmMain::InitVocCtrls()
{
    pnlVoc->InitVocCtrls();
}

void TfrmMain::OptTextToX(const QString &sText, bool bForceNoPron)
{
    TextToX(sText, rtMisc, 0, bForceNoPron);
}

QIcon TfrmMain::OptSpeakIcon() const
{
    return actSpchTTS->icon();
}
