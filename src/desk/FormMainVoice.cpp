#include "FormMain.h"
#include "SpeedSteps.h"
#include "VoiceSettings.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxPageControl.h"
#include "VxStatusBar.h"
#include "VxTrackBar.h"
#include "VxTray.h"
#include "WaveOutVolume.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>
#include <QSignalBlocker>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

TSpeedScale SpeedScaleOf(const TVoiceSettings &Voices)
{
    return { Voices.isRate(), Voices.minSpeed(), Voices.maxSpeed(), Voices.defSpeed() };
}

// Sets a bar's range and position without announcing it; the range is widened first so the
// new limits can be set one after the other whatever the old ones were.
void SetBarQuietly(TTrackBar *Bar, int Min, int Max, int Position)
{
    const QSignalBlocker blocker(Bar);
    Bar->setRange(0, INT_MAX);
    Bar->setMinimum(Min);
    Bar->setMaximum(Max);
    Bar->setValue(Position);
}

int SpeedStep()
{
    return SpeedStepPercent(GetOptIdx(u"cboSpdStp"_s, 0));
}

} // namespace

void TfrmMain::InitVocCtrls()
{
    TVoiceSettings &voices = m_session->Voices();
    voices.reload();
    {
        const QSignalBlocker blocker(cbVoc);
        cbVoc->clear();
        for (const TVoiceSettings::Voice &voice : voices.voices())
            cbVoc->addItem(voice.name, voice.engineIndex);
    }
    for (const auto &[menu, group] : { std::pair { miVoc, agVoc }, std::pair { miVoc2, agVoc2 },
                                       std::pair { miVoc3, agVoc3 } }) {
        qDeleteAll(menu->actions());
        for (const TVoiceSettings::Voice &voice : voices.voices())
            AddVocMenuItem(voice.name, voice.engineIndex, menu, group);
    }
    ShowVoice();
}

void TfrmMain::AddVocMenuItem(const QString &Caption, int nIdx, QMenu *Parent, QActionGroup *Group)
{
    auto *item = new QAction(Caption, this);
    item->setCheckable(true);
    item->setData(nIdx);
    item->setActionGroup(Group);
    connect(item, &QAction::triggered, this, [this, item] { VocMenuItemClick(item); });
    Parent->addAction(item);
}

void TfrmMain::cbVocChange()
{
    m_session->Voices().selectByIndexInList(std::max(0, cbVoc->currentIndex()));
    ShowVoice();
}

void TfrmMain::ShowVoice()
{
    const TVoiceSettings &voices = m_session->Voices();
    const int i = voices.indexInList();
    {
        const QSignalBlocker blocker(cbVoc);
        cbVoc->setCurrentIndex(i);
    }
    for (QMenu *menu : { miVoc, miVoc2, miVoc3 }) {
        const QList<QAction *> items = menu->actions();
        if (i >= 0 && i < items.size())
            items.at(i)->setChecked(true);
    }
    const QString name = voices.voiceName();
    const QString shortName
        = name.size() > MaxVocCaptionLen ? name.left(MaxVocCaptionLen) + u"..."_s : name;
    miVoc3->setTitle(u"%1 (%2)"_s.arg(miVoc->title(), shortName));

    SetBarQuietly(trkSpd, voices.minSpeed(), voices.maxSpeed(), voices.speed());
    UpdSpdStatus();
    trkPit->setVisible(voices.hasPitch());
    lblPit->setVisible(voices.hasPitch());
    if (voices.hasPitch()) {
        SetBarQuietly(trkPit, voices.minPitch(), voices.maxPitch(), voices.pitch());
        UpdPitStatus();
    }
}

void TfrmMain::VocMenuItemClick(QAction *Sender)
{
    if (!Sender)
        return;
    const QSignalBlocker blocker(cbVoc);
    cbVoc->setCurrentIndex(cbVoc->findData(Sender->data()));
    cbVocChange();
}

void TfrmMain::trkSpdChange()
{
    const int position = trkSpd->value();
    m_session->Voices().setSpeed(position);
    Status(m_session->Voices().isRate() ? u"Rate: %1"_s.arg(position)
                                        : u"Speed: %1 Words Per Minute"_s.arg(position));
}

void TfrmMain::trkPitChange()
{
    const int position = trkPit->value();
    m_session->Voices().setPitch(position);
    Status(u"Pitch: %1 Hertz"_s.arg(position));
}

void TfrmMain::trkVolChange()
{
    const int position = trkVol->value();
    SetWaveOutVolume(position * 65535 / 100);
    lblVol->setText(u"Volume (%1%):"_s.arg(position));
}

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

void TfrmMain::UpdPitStatus()
{
    const TVoiceSettings &voices = m_session->Voices();
    if (voices.hasPitch() && voices.defPitch() != 0)
        lblPit->setText(u"Pitch (%1%):"_s.arg(trkPit->value() * 100 / voices.defPitch()));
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
    else if (DocCnt() > 0 && DocIdx() >= 0)
        title = u"Orvanta - "_s + pcMain->tabText(DocIdx());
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
