#include "DeskDocuments.h"
#include "FormMain.h"
#include "SpeedSteps.h"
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

namespace {

TSpeedScale SpeedScaleOf(const TVoiceSettings &Voices)
{
    return { Voices.isRate(), Voices.minSpeed(), Voices.maxSpeed(), Voices.defSpeed() };
}

int SpeedStep()
{
    return SpeedStepPercent(GetOptIdx(u"cboSpdStp"_s, 0));
}

} // namespace

void TfrmMain::staMainResize()
{
    // The bar lives in panel 1, whose left edge is the right end of panel 0.
    if (QWidget *panel = prgMain->parentWidget(); panel && panel->layout())
        panel->layout()->activate();
}

void TfrmMain::UpdSpdStatus()
{
    const TSpeedScale scale = SpeedScaleOf(m_session->Voices());
    const std::optional<int> p = SpeedPercent(scale, trkSpd->value());
    const std::optional<int> maximum = MaxSpeedPercent(scale);
    const std::optional<int> minimum = MinSpeedPercent(scale);
    // A voice without a default speed has no percentage: the texts stay as they were.
    if (!p || !maximum || !minimum)
        return;
    const int s = SpeedStep();
    actToolSpdUp->setText(u"Speed Up (%1%)"_s.arg(StepUpPercent(*p, s, *maximum)));
    actToolSpdDown->setText(u"Speed Down (%1%)"_s.arg(StepDownPercent(*p, s, *minimum)));
    actToolSpdMax->setText(u"Speed Max (%1%)"_s.arg(*maximum));
    actToolSpdMin->setText(u"Speed Min (%1%)"_s.arg(*minimum));
    lblSpd->setText(u"Speed (%1%):"_s.arg(*p));
    miSpd->setTitle(u"Speed (%1%)"_s.arg(*p));
    m_nSpeedPercent = *p;
    StatusPlayback();
}

void TfrmMain::Status(const QString &S)
{
    staMain->SetPanelText(0, S);
}

void TfrmMain::StatusPlayback()
{
    if (!m_session)
        return;
    actSpchPau->setText(m_session->Paused() ? u"Resume"_s : u"Pause"_s);
    if (!AppTray)
        return;
    QString title = u"Orvanta"_s;
    if (m_session->ReadType() == rtClipboard)
        title = u"Orvanta - (Clipboard)"_s;
    else if (m_docs->DocCnt() > 0 && m_docs->DocIdx() >= 0)
        title = u"Orvanta - "_s + pcMain->tabText(m_docs->DocIdx());
    QString state;
    if (m_session->Paused())
        state = u" [Paused]"_s;
    else if (m_session->ReadType() != rtNone)
        state = u" [Speaking]"_s;
    AppTray->SetHint(title + state + u"\r\n"_s + m_session->Voices().voiceName()
                     + u": %1%"_s.arg(m_nSpeedPercent));
}

void TfrmMain::actToolSpdUpExecute()
{
    trkSpd->setValue(
        SpeedUpPosition(SpeedScaleOf(m_session->Voices()), trkSpd->value(), SpeedStep()));
}

void TfrmMain::actToolSpdDownExecute()
{
    trkSpd->setValue(
        SpeedDownPosition(SpeedScaleOf(m_session->Voices()), trkSpd->value(), SpeedStep()));
}

void TfrmMain::actToolSpdMaxExecute()
{
    trkSpd->setValue(m_session->Voices().maxSpeed());
}

void TfrmMain::actToolSpdMinExecute()
{
    trkSpd->setValue(m_session->Voices().minSpeed());
}

void TfrmMain::actSpchDefSpdExecute()
{
    m_session->Voices().resetSpeed();
}

void TfrmMain::actSpchDefPitExecute()
{
    if (m_session->ReadType() == rtNone)
        m_session->Voices().resetPitch();
}
