/*
 * Builds the voice band and keeps it in step with one TVoiceSettings. The constructor creates the
 * controls and loads the volume. Bind must come before anything that reads m_voices. Bind connects
 * the commands, the controls and the settings' change signals, then fills the lists. ShowVoice
 * redraws every control from the settings. It blocks the controls' signals while doing so, so
 * redrawing never writes back into the settings. The volume does not depend on the voice: it is
 * kept in the configuration store and applied to the sound card.
 */
#include "VoicePanel.h"

#include "SpeedSteps.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxHotkeyText.h"
#include "VxTrackBar.h"
#include "WaveOutVolume.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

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

TSpeedScale SpeedScaleOf(const TVoiceSettings &Voices)
{
    return { Voices.isRate(), Voices.minSpeed(), Voices.maxSpeed(), Voices.defSpeed() };
}

// Turns the option's list index into a step in percent.
int SpeedStep()
{
    return SpeedStepPercent(GetOptIdx(u"cboSpdStp"_s, 0));
}

// The volume in percent, kept in config.ini so a restart finds it as the user left it.
const QString VolumeKey = u"Volume"_s;
const QString VolumeSection = u"Numbers"_s;

} // namespace

TVoicePanel::TVoicePanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"pnlVoc"_s);
    setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto newLabel = [this](const QString &Name, const QString &Caption) {
        auto *label = new QLabel(Caption, this);
        label->setObjectName(Name);
        return label;
    };
    auto newBar = [this](const QString &Name, int Min, int Max, const QString &Hint) {
        auto *bar = new TTrackBar(this);
        bar->setObjectName(Name);
        bar->setRange(Min, Max);
        bar->setToolTip(Hint);
        bar->setStatusTip(Hint);
        bar->setMinimumWidth(80);
        return bar;
    };
    lblVoc = newLabel(u"lblVoc"_s, u"Voices:"_s);
    cbVoc = new TComboBox(this);
    cbVoc->setObjectName(u"cbVoc"_s);
    cbVoc->setMaxVisibleItems(64);
    cbVoc->setToolTip(u"Sets the active voice"_s);
    cbVoc->setStatusTip(cbVoc->toolTip());
    cbVoc->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbVoc->setMinimumContentsLength(20);
    lblSpd = newLabel(u"lblSpd"_s, u"Speed (100%):"_s);
    trkSpd = newBar(u"trkSpd"_s, 50, 250, u"Sets the reading speed of the current voice"_s);
    lblPit = newLabel(u"lblPit"_s, u"Pitch (100%):"_s);
    trkPit = newBar(u"trkPit"_s, 50, 400,
                    u"Sets the pitch (Hertz) of the current voice (SAPI4 voices only)"_s);
    lblVol = newLabel(u"lblVol"_s, u"Volume (100%):"_s);
    trkVol = newBar(u"trkVol"_s, 0, 100, u"Sets the global volume"_s);
    for (QWidget *w : std::initializer_list<QWidget *> { lblVoc, cbVoc, lblSpd, trkSpd, lblPit,
                                                         trkPit, lblVol, trkVol })
        layout->addWidget(w);
    layout->addStretch(1);

    // The signal is connected after loading, so the value read at startup is not written straight
    // back to the store.
    LoadVolume();
    connect(trkVol, &QSlider::valueChanged, this, &TVoicePanel::trkVolChange);
}

TVoicePanel::~TVoicePanel() = default;

// Bind creates one action group per menu, at the same index, so InitVocCtrls can pair menu m with
// group m.
void TVoicePanel::Bind(TVoiceSettings &Voices, QList<QMenu *> Menus, const TSpeedCommands &Speed)
{
    m_voices = &Voices;
    m_menus = std::move(Menus);
    m_speed = Speed;
    connect(m_speed.Up, &QAction::triggered, this, &TVoicePanel::actToolSpdUpExecute);
    connect(m_speed.Down, &QAction::triggered, this, &TVoicePanel::actToolSpdDownExecute);
    connect(m_speed.Max, &QAction::triggered, this, &TVoicePanel::actToolSpdMaxExecute);
    connect(m_speed.Min, &QAction::triggered, this, &TVoicePanel::actToolSpdMinExecute);
    for (qsizetype i = 0; i < m_menus.size(); ++i)
        m_groups.append(new QActionGroup(this));
    // activated fires only for a choice the user makes, so ShowVoice setting the box does not come
    // back here.
    connect(cbVoc, &QComboBox::activated, this, &TVoicePanel::cbVocChange);
    connect(trkSpd, &QSlider::valueChanged, this, &TVoicePanel::trkSpdChange);
    connect(trkPit, &QSlider::valueChanged, this, &TVoicePanel::trkPitChange);
    for (auto changed : { &TVoiceSettings::voicesChanged, &TVoiceSettings::voiceChanged })
        connect(m_voices, changed, this, &TVoicePanel::ShowVoice);
    connect(m_voices, &TVoiceSettings::speedChanged, this, &TVoicePanel::ShowVoice);
    connect(m_voices, &TVoiceSettings::pitchChanged, this, &TVoicePanel::ShowVoice);
    InitVocCtrls();
}

void TVoicePanel::InitVocCtrls()
{
    // The combo box and every menu are rebuilt in the same voice order. A voice's position in that
    // list is therefore the same in all of them, and ShowVoice relies on this.
    m_voices->reload();
    {
        const QSignalBlocker blocker(cbVoc);
        cbVoc->clear();
        for (const TVoiceSettings::Voice &voice : m_voices->voices())
            cbVoc->addItem(voice.name, voice.engineIndex);
    }
    for (qsizetype m = 0; m < m_menus.size(); ++m) {
        // The old voice items are deleted before the new list is added, so the menus never list a
        // voice twice.
        qDeleteAll(m_menus[m]->actions());
        for (const TVoiceSettings::Voice &voice : m_voices->voices()) {
            // A name the user gave is shown as it stands: an "&" in it marks no access key.
            auto *item = new QAction(QuoteAmpersands(voice.name), m_menus[m]);
            item->setCheckable(true);
            item->setData(voice.engineIndex);
            item->setActionGroup(m_groups[m]);
            connect(item, &QAction::triggered, this, [this, item] { VocMenuItemClick(item); });
            m_menus[m]->addAction(item);
        }
    }
    ShowVoice();
}

void TVoicePanel::cbVocChange()
{
    // With nothing selected, currentIndex is -1, which is clamped to the first voice.
    m_voices->selectByIndexInList(std::max(0, cbVoc->currentIndex()));
    ShowVoice();
}

void TVoicePanel::VocMenuItemClick(QAction *Sender)
{
    // A menu item carries the voice's engine index, not its position in the list, so it is
    // selected by that index.
    if (Sender)
        m_voices->setVoiceIndex(Sender->data().toInt());
}

void TVoicePanel::ShowVoice()
{
    const int i = m_voices->indexInList();
    {
        const QSignalBlocker blocker(cbVoc);
        cbVoc->setCurrentIndex(i);
    }
    for (QMenu *menu : std::as_const(m_menus)) {
        const QList<QAction *> items = menu->actions();
        // The menus' actions belong to exclusive groups, so checking one item unchecks the voice
        // checked before.
        if (i >= 0 && i < items.size())
            items.at(i)->setChecked(true);
    }
    // The last voice menu is the tray's, which names the voice in its title.
    if (m_menus.size() > 1) {
        const QString name = m_voices->voiceName();
        const QString shortName
            = name.size() > MaxVocCaptionLen ? name.left(MaxVocCaptionLen) + u"..."_s : name;
        m_menus.last()->setTitle(u"%1 (%2)"_s.arg(m_menus.first()->title(), shortName));
    }
    // The range comes from the current voice. Setting it quietly keeps trkSpdChange from sending
    // the same speed back to the settings.
    SetBarQuietly(trkSpd, m_voices->minSpeed(), m_voices->maxSpeed(), m_voices->speed());
    // Both bar and label are hidden for voices without pitch. Their text is left unchanged then.
    trkPit->setVisible(m_voices->hasPitch());
    lblPit->setVisible(m_voices->hasPitch());
    if (m_voices->hasPitch()) {
        SetBarQuietly(trkPit, m_voices->minPitch(), m_voices->maxPitch(), m_voices->pitch());
        UpdPitStatus();
    }
    UpdSpdStatus();
}

void TVoicePanel::UpdSpdStatus()
{
    const TSpeedScale scale = SpeedScaleOf(*m_voices);
    const std::optional<int> p = ::SpeedPercent(scale, trkSpd->value());
    const std::optional<int> maximum = MaxSpeedPercent(scale);
    const std::optional<int> minimum = MinSpeedPercent(scale);
    // A voice without a default speed has no percentage: the texts stay as they were.
    if (!p || !maximum || !minimum || !m_speed.Menu)
        return;
    const int s = SpeedStep();
    m_speed.Up->setText(u"Speed Up (%1%)"_s.arg(StepUpPercent(*p, s, *maximum)));
    m_speed.Down->setText(u"Speed Down (%1%)"_s.arg(StepDownPercent(*p, s, *minimum)));
    m_speed.Max->setText(u"Speed Max (%1%)"_s.arg(*maximum));
    m_speed.Min->setText(u"Speed Min (%1%)"_s.arg(*minimum));
    lblSpd->setText(u"Speed (%1%):"_s.arg(*p));
    m_speed.Menu->setTitle(u"Speed (%1%)"_s.arg(*p));
    // Kept for SpeedPercent, which the tray hint reads, and announced through speedShown.
    m_nSpeedPercent = *p;
    Q_EMIT speedShown();
}

void TVoicePanel::actToolSpdUpExecute()
{
    // Moving the bar triggers trkSpdChange through valueChanged, which applies the new speed.
    // Nothing happens if the position does not change.
    trkSpd->setValue(SpeedUpPosition(SpeedScaleOf(*m_voices), trkSpd->value(), SpeedStep()));
}

void TVoicePanel::actToolSpdDownExecute()
{
    trkSpd->setValue(SpeedDownPosition(SpeedScaleOf(*m_voices), trkSpd->value(), SpeedStep()));
}

void TVoicePanel::actToolSpdMaxExecute()
{
    trkSpd->setValue(m_voices->maxSpeed());
}

void TVoicePanel::actToolSpdMinExecute()
{
    trkSpd->setValue(m_voices->minSpeed());
}

void TVoicePanel::trkSpdChange()
{
    const int position = trkSpd->value();
    m_voices->setSpeed(position);
    // A rate-based voice shows the raw bar value. Any other voice shows it as words per minute.
    Q_EMIT status(m_voices->isRate() ? u"Rate: %1"_s.arg(position)
                                     : u"Speed: %1 Words Per Minute"_s.arg(position));
}

void TVoicePanel::trkPitChange()
{
    const int position = trkPit->value();
    m_voices->setPitch(position);
    Q_EMIT status(u"Pitch: %1 Hertz"_s.arg(position));
}

void TVoicePanel::trkVolChange()
{
    ApplyVolume();
    // Every move of the bar is written to the store, so the last position is the one a restart
    // loads.
    AppConfig->SetInt(VolumeKey, trkVol->value(), VolumeSection);
}

void TVoicePanel::LoadVolume()
{
    {
        const QSignalBlocker blocker(trkVol);
        trkVol->setValue(AppConfig->GetInt(VolumeKey, 100, VolumeSection));
    }
    ApplyVolume();
}

void TVoicePanel::ApplyVolume()
{
    const int position = trkVol->value();
    // Scales percent to the 0–65535 volume range. For example, 50 gives 50 × 65535 / 100 = 32767
    // after integer division.
    SetWaveOutVolume(position * 65535 / 100);
    lblVol->setText(u"Volume (%1%):"_s.arg(position));
}

void TVoicePanel::UpdPitStatus()
{
    // The zero check avoids dividing by zero. For example, with a default pitch of 120 and the bar
    // at 125, 12500 / 120 shows 104%.
    if (m_voices->hasPitch() && m_voices->defPitch() != 0)
        lblPit->setText(u"Pitch (%1%):"_s.arg(trkPit->value() * 100 / m_voices->defPitch()));
}
