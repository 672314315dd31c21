#include "FormMain.h"
#include "SpeedSteps.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxMainForm.h"
#include "VxNumbers.h"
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

const QString SpeedSection = u"Speed"_s;
const QString PitchSection = u"Pitch"_s;

TSpeedScale SpeedScaleOf(const TVxSpeech &Speech)
{
    return { Speech.CurEngineVer() == sapi5, Speech.MinSpeed(), Speech.MaxSpeed(),
             Speech.DefSpeed() };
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

} // namespace

void TfrmMain::InitVocCtrls()
{
    connect(cbVoc, &QComboBox::activated, this, &TfrmMain::cbVocChange, Qt::UniqueConnection);
    connect(trkSpd, &QSlider::valueChanged, this, &TfrmMain::trkSpdChange, Qt::UniqueConnection);
    connect(trkPit, &QSlider::valueChanged, this, &TfrmMain::trkPitChange, Qt::UniqueConnection);
    {
        const QSignalBlocker blocker(cbVoc);
        cbVoc->clear();
    }
    for (QMenu *menu : { miVoc, miVoc2, miVoc3 })
        qDeleteAll(menu->actions());
    EnumVoices([this](bool bEnabled, const QString &sName, const QString &sGender,
                      const QString &sVendor,
                      int nIdx) { DoEnumVoice(bEnabled, sName, sGender, sVendor, nIdx); });
    SetVocIdx(AppConfig->GetInt(u"VocIdx"_s, 0, u"Numbers"_s));
    cbVocChange();
}

void TfrmMain::EnumVoices(const TEnumVoicesProc &Proc)
{
    if (msMain && AppConfig)
        EnumVoiceSettings(msMain->Engines(), *AppConfig, Proc);
}

void TfrmMain::DoEnumVoice(bool bEnabled, const QString &sName, const QString &, const QString &,
                           int nIdx)
{
    if (!bEnabled)
        return;
    {
        const QSignalBlocker blocker(cbVoc);
        cbVoc->addItem(sName, nIdx);
    }
    AddVocMenuItem(sName, nIdx, miVoc, agVoc);
    AddVocMenuItem(sName, nIdx, miVoc2, agVoc2);
    AddVocMenuItem(sName, nIdx, miVoc3, agVoc3);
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

int TfrmMain::VocIdx() const
{
    const int i = cbVoc->currentIndex();
    return i < 0 ? -1 : cbVoc->itemData(i).toInt();
}

QString TfrmMain::VocID() const
{
    const int idx = VocIdx();
    if (!msMain || idx < 0 || idx >= msMain->EngineCount())
        return QString();
    return msMain->Engines().at(idx).ID;
}

QString TfrmMain::VocName() const
{
    return cbVoc->currentText();
}

void TfrmMain::SetVocIdx(int nIdx)
{
    {
        const QSignalBlocker blocker(cbVoc);
        cbVoc->setCurrentIndex(ClampInt(cbVoc->findData(nIdx), 0, cbVoc->count() - 1));
    }
    AppConfig->SetInt(u"VocIdx"_s, VocIdx(), u"Numbers"_s);
    const int i = cbVoc->currentIndex();
    for (QMenu *menu : { miVoc, miVoc2, miVoc3 }) {
        const QList<QAction *> items = menu->actions();
        if (i >= 0 && i < items.size())
            items.at(i)->setChecked(true);
    }
    const QString name = cbVoc->currentText();
    const QString shortName
        = name.size() > MaxVocCaptionLen ? name.left(MaxVocCaptionLen) + u"..."_s : name;
    miVoc3->setTitle(u"%1 (%2)"_s.arg(miVoc->title(), shortName));
}

void TfrmMain::cbVocChange()
{
    try {
        SetVocIdx(VocIdx());
        const int idx = VocIdx();
        if (idx >= 0 && !msMain->SelectEngine(idx))
            WriteLogFmt(u"The voice %s could not be selected"_s, VocName());
        const QString id = VocID();
        const int stored = id.isEmpty() ? msMain->DefSpeed()
                                        : AppConfig->GetInt(id, msMain->DefSpeed(), SpeedSection);
        SetBarQuietly(trkSpd, msMain->MinSpeed(), msMain->MaxSpeed(), stored);
        UpdSpdStatus();
        const bool s4 = msMain->CurEngineVer() == sapi4;
        trkPit->setVisible(s4);
        lblPit->setVisible(s4);
        if (s4) {
            SetBarQuietly(trkPit, msMain->MinPitch(), msMain->MaxPitch(),
                          AppConfig->GetInt(id, msMain->DefPitch(), PitchSection));
            UpdPitStatus();
        }
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmMain::VocMenuItemClick(QAction *Sender)
{
    if (!Sender)
        return;
    SetVocIdx(Sender->data().toInt());
    cbVocChange();
}

void TfrmMain::trkSpdChange()
{
    const int position = trkSpd->value();
    const bool s5 = msMain && msMain->CurEngineVer() == sapi5;
    // A "SAPI 5" voice takes a new rate at once; others with the next request.
    if (s5 && mReadType != rtNone)
        msMain->SetSpeed(static_cast<quint32>(position));
    if (const QString id = VocID(); !id.isEmpty())
        AppConfig->SetInt(id, position, SpeedSection);
    UpdSpdStatus();
    Status(s5 ? u"Rate: %1"_s.arg(position) : u"Speed: %1 Words Per Minute"_s.arg(position));
}

void TfrmMain::trkPitChange()
{
    const int position = trkPit->value();
    if (const QString id = VocID(); !id.isEmpty())
        AppConfig->SetInt(id, position, PitchSection);
    UpdPitStatus();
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
    if (!msMain)
        return;
    const TSpeedScale scale = SpeedScaleOf(*msMain);
    const std::optional<int> p = SpeedPercent(scale, trkSpd->value());
    const std::optional<int> maximum = MaxSpeedPercent(scale);
    const std::optional<int> minimum = MinSpeedPercent(scale);
    // A voice without a default speed has no percentage: the texts stay as they were.
    if (!p || !maximum || !minimum)
        return;
    const int s = SpeedStepPercent(GetOptIdx(u"cboSpdStp"_s, 0));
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
    if (!msMain || msMain->CurEngineVer() != sapi4 || msMain->DefPitch() == 0)
        return;
    lblPit->setText(u"Pitch (%1%):"_s.arg(trkPit->value() * 100 / msMain->DefPitch()));
}

void TfrmMain::Status(const QString &S)
{
    staMain->SetPanelText(0, S);
}

void TfrmMain::StatusPlayback()
{
    if (!AppTray)
        return;
    QString title = u"Orvanta"_s;
    if (mReadType == rtClipboard)
        title = u"Orvanta - (Clipboard)"_s;
    else if (DocCnt() > 0 && DocIdx() >= 0)
        title = u"Orvanta - "_s + pcMain->tabText(DocIdx());
    QString state;
    if (msMain && msMain->Paused())
        state = u" [Paused]"_s;
    else if (mReadType != rtNone)
        state = u" [Speaking]"_s;
    AppTray->SetHint(title + state + u"\r\n"_s + cbVoc->currentText()
                     + u": %1%"_s.arg(m_nSpeedPercent));
}

void TfrmMain::actToolSpdUpExecute()
{
    const int s = SpeedStepPercent(GetOptIdx(u"cboSpdStp"_s, 0));
    trkSpd->setValue(SpeedUpPosition(SpeedScaleOf(*msMain), trkSpd->value(), s));
}

void TfrmMain::actToolSpdDownExecute()
{
    const int s = SpeedStepPercent(GetOptIdx(u"cboSpdStp"_s, 0));
    trkSpd->setValue(SpeedDownPosition(SpeedScaleOf(*msMain), trkSpd->value(), s));
}

void TfrmMain::actToolSpdMaxExecute()
{
    trkSpd->setValue(msMain->MaxSpeed());
}

void TfrmMain::actToolSpdMinExecute()
{
    trkSpd->setValue(msMain->MinSpeed());
}

void TfrmMain::actSpchDefSpdExecute()
{
    // Selecting a "SAPI 4" voice again resets the engine and reads its default once more.
    if (msMain->CurEngineVer() == sapi4 && !msMain->SelectEngine(VocIdx()))
        return;
    trkSpd->setValue(msMain->DefSpeed());
}

void TfrmMain::actSpchDefPitExecute()
{
    if (mReadType != rtNone || VocIdx() < 0 || !msMain->SelectEngine(VocIdx()))
        return;
    trkPit->setValue(msMain->DefPitch());
}
