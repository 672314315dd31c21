/*
 * Builds six preferences pages whose options are plain named controls, each made by a small New
 * helper that sets the object name and starting value, so the dialog can load and save them by
 * name. Each page lays out its controls in its constructor and keeps its enabling rules in
 * UpdatePage, which the dialog runs on idle; some rules also run at once from a click handler. The
 * audio page checks the user's MP3 bit rate against the sample rate through Mp3BitRateFits. The
 * misc page's band buttons act as soon as they are clicked. The Make functions at the end hand
 * these pages to the dialog's table.
 */
#include "OptionPages.h"

#include "CaptionCheckBox.h"
#include "ColorBox.h"
#include "Lame.h"
#include "SamplePanel.h"
#include "SystemIntegration.h"
#include "VxComboBox.h"
#include "VxDialogs.h"
#include "VxDirEdit.h"
#include "VxGroupBox.h"
#include "VxLog.h"
#include "VxMsgBox.h"
#include "VxShell.h"
#include "VxSpinEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The item of cboKBPS that a sample-rate change and a refused bit rate fall back to: "128".
constexpr int DefaultBitRateIndex = 11;
// Sample-rate items up to this one are the low rates (8 to 24 kHz).
constexpr int LastLowRateIndex = 5;
// Longest text that the free-text edits accept: the ignore-start list, the ignore-contain list and
// the ignored characters.
constexpr int MaxTextLength = 250;

// Each New helper makes a control that Parent owns through Qt's parent chain and names it Name,
// the name the dialog finds it by; the value passed is what it shows until something else sets it.
QCheckBox *NewCheck(QWidget *Parent, const QString &Name, const QString &Text, bool Checked)
{
    auto *check = new QCheckBox(Text, Parent);
    check->setObjectName(Name);
    check->setChecked(Checked);
    return check;
}

TVxSpinEdit *NewSpin(QWidget *Parent, const QString &Name, int Min, int Max, int Value)
{
    auto *spin = new TVxSpinEdit(Parent);
    spin->setObjectName(Name);
    spin->SetMin(Min);
    spin->SetMax(Max);
    spin->SetValue(Value);
    // The size must be final before PlaceInCaptionGap runs, because it copies the spin's height
    // onto its check box and places the spin by its left edge.
    spin->setFixedSize(60, 22);
    return spin;
}

TComboBox *NewCombo(QWidget *Parent, const QString &Name, const QStringList &Items, int Index)
{
    auto *combo = new TComboBox(Parent);
    combo->setObjectName(Name);
    combo->addItems(Items);
    combo->setCurrentIndex(Index);
    return combo;
}

QLineEdit *NewEdit(QWidget *Parent, const QString &Name, const QString &Text, int MaxLength)
{
    auto *edit = new QLineEdit(Text, Parent);
    edit->setObjectName(Name);
    // A MaxLength of zero or less leaves QLineEdit's own limit of 32767 characters; edtGreeting is
    // made that way.
    if (MaxLength > 0)
        edit->setMaxLength(MaxLength);
    return edit;
}

TVxDirEdit *NewDirEdit(QWidget *Parent, const QString &Name)
{
    auto *edit = new TVxDirEdit(Parent);
    edit->setObjectName(Name);
    // Same 22-pixel height as the spin edits.
    edit->setMinimumHeight(22);
    return edit;
}

QLabel *NewLabel(QWidget *Parent, const QString &Name, const QString &Text)
{
    auto *label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    return label;
}

TGroupBox *NewGroup(QWidget *Parent, const QString &Name, const QString &Title)
{
    auto *group = new TGroupBox(Title, Parent);
    group->setObjectName(Name);
    return group;
}

// N is deduced from the array, so any fixed table of QStringView items converts; the order is
// kept, so combo indexes match table indexes.
template<size_t N> QStringList ToList(const std::array<QStringView, N> &Texts)
{
    QStringList list;
    for (QStringView t : Texts)
        list.append(t.toString());
    return list;
}

} // namespace

const QStringList &WavFormatNames()
{
    // Built once, on the first call, as a function-local static; every later call returns the same
    // list object.
    static const QStringList names = [] {
        QStringList list;
        // Rate is outermost, then bits, then channels, so in this block the index is 4 × rate
        // position + 2 × bits position + channel position. For example, index 16 is rate position
        // 4, 8 bits, Mono, giving SAFT22kHz8BitMono, the item cboWavFmt5 starts on. The block
        // fills indexes 0 to 35.
        for (QStringView rate : { u"8", u"11", u"12", u"16", u"22", u"24", u"32", u"44", u"48" })
            for (QStringView bits : { u"8", u"16" })
                for (QStringView channels : { u"Mono", u"Stereo" })
                    list.append(u"SAFT"_s + rate + u"kHz"_s + bits + u"Bit"_s + channels);
        // Index 36, the single entry between the two blocks.
        list.append(u"SAFTTrueSpeech_8kHz1BitMono"_s);
        // Indexes 37 to 60, with the coding outermost: 37 is SAFTCCITT_ALaw_8kHzMono and 60 is
        // SAFTADPCM_44kHzStereo (37 + 2×8 + 3×2 + 1).
        for (QStringView coding : { u"CCITT_ALaw", u"CCITT_uLaw", u"ADPCM" })
            for (QStringView rate : { u"8", u"11", u"22", u"44" })
                for (QStringView channels : { u"Mono", u"Stereo" })
                    list.append(u"SAFT"_s + coding + u'_' + rate + u"kHz"_s + channels);
        // Indexes 61 to 64, mono only, which end the list at 65 items.
        for (QStringView rate : { u"8", u"11", u"22", u"44" })
            list.append(u"SAFTGSM610_"_s + rate + u"kHzMono"_s);
        return list;
    }();
    return names;
}

bool Mp3BitRateFits(int SampleRateIndex, int BitRateIndex)
{
    // The test uses the number in the bit rate's text, not its index; a text that toInt cannot
    // read counts as 0, which passes the low rule and fails the high one.
    const QString rate = Mp3BitRate(BitRateIndex);
    // Indexes 0 to LastLowRateIndex are the low sample rates; every other index, including -1 when
    // the combo has no selection, takes the high-rate rule below.
    if (SampleRateIndex >= 0 && SampleRateIndex <= LastLowRateIndex)
        return rate.toInt() <= 160;
    // At high rates 144 is refused even though it lies in range. A rate of 192 fits only the high
    // group (over 160), 16 fits only the low group (under 32), and 128 fits both.
    return rate.toInt() >= 32 && rate != u"144"_s;
}

// ---- General Options ----

TGeneralPage::TGeneralPage(QWidget *parent)
    : TOptionsPage(u"grp00General"_s, u" General Options "_s, parent)
{
    chkAutoNext = NewCheck(
        this, u"chkAutoNext"_s,
        u"Read the next document automatically when the current one has finished"_s, false);
    chkIsRepeat = NewCheck(
        this, u"chkIsRepeat"_s,
        u"Repeat the documents list (when the last document has finished, jump to the first one)"_s,
        false);
    // grpTray's title is only spaces, and chkTray is made with grpTray; UpdatePage enables the
    // group from chkTray.
    grpTray = NewGroup(this, u"grpTray"_s, u"                        "_s);
    chkTray = new TCaptionCheckBox(u"chkTray"_s, u"Show tray icon"_s, *grpTray);
    chkTray->setChecked(true);
    chkMinToTray = NewCheck(grpTray, u"chkMinToTray"_s,
                            u"Minimize to tray when the minimize button is clicked"_s, false);
    chkCloseToTray = NewCheck(
        grpTray, u"chkCloseToTray"_s,
        u"Minimize to tray when the \"X\" button of the main window is clicked"_s, false);
    chkAutoHide = NewCheck(grpTray, u"chkAutoHide"_s, u"Hide to tray at startup"_s, false);
    // chkTray is not added here; only the three tray options are laid out in the group.
    auto *trayLayout = new QVBoxLayout(grpTray);
    trayLayout->addWidget(chkMinToTray);
    trayLayout->addWidget(chkCloseToTray);
    trayLayout->addWidget(chkAutoHide);

    auto *grpEditor = NewGroup(this, u"grpEdt"_s, u" Editor Appearance "_s);
    pnlEdtSmpl = new TSamplePanel(u"AaBbYyZz123"_s, grpEditor);
    pnlEdtSmpl->setObjectName(u"pnlEdtSmpl"_s);
    // The sample's starting font; btnFontClick replaces it.
    pnlEdtSmpl->setFont(QFont(u"Verdana"_s, 10));
    pnlEdtSmpl->setMinimumHeight(40);
    btnFont = new QPushButton(u"Set Font..."_s, grpEditor);
    btnFont->setObjectName(u"btnFont"_s);
    cboEdtBgCl = new TColorBox(grpEditor);
    cboEdtBgCl->setObjectName(u"cboEdtBgCl"_s);
    // The box starts at the sample's colour; the ColorChanged connection below keeps the two
    // together after that.
    cboEdtBgCl->SetSelected(pnlEdtSmpl->Color());
    auto *editorLayout = new QGridLayout(grpEditor);
    // The sample spans both rows, to the left of the font button and the colour box, and column 0
    // takes the spare width.
    editorLayout->addWidget(pnlEdtSmpl, 0, 0, 2, 1);
    editorLayout->addWidget(btnFont, 0, 1);
    editorLayout->addWidget(cboEdtBgCl, 1, 1);
    editorLayout->setColumnStretch(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkAutoNext);
    layout->addWidget(chkIsRepeat);
    layout->addWidget(grpTray);
    layout->addWidget(grpEditor);
    layout->addStretch();

    // The box shows the sample's colour however it was set: loaded, restored or chosen.
    connect(pnlEdtSmpl, &TSamplePanel::ColorChanged, cboEdtBgCl, &TColorBox::SetSelected);
    connect(btnFont, &QPushButton::clicked, this, &TGeneralPage::btnFontClick);
    connect(cboEdtBgCl, &TColorBox::OnChange, this, &TGeneralPage::cboEdtBgClChange);
}

TGeneralPage::~TGeneralPage() = default;

void TGeneralPage::UpdatePage()
{
    // Qt disables a group's child widgets along with it, so the three tray options grey out while
    // chkTray is unchecked.
    grpTray->setEnabled(chkTray->isChecked());
}

void TGeneralPage::btnFontClick()
{
    // SelectFontDialog works on this copy; the sample takes the copy only when the call returns
    // true.
    QFont font = pnlEdtSmpl->font();
    if (SelectFontDialog(font))
        pnlEdtSmpl->setFont(font);
    // Changed is emitted after the dialog closes, whatever SelectFontDialog returned.
    Q_EMIT Changed();
}

void TGeneralPage::cboEdtBgClChange()
{
    // The sample shows the chosen colour, then Changed marks the page as edited.
    pnlEdtSmpl->SetColor(cboEdtBgCl->Selected());
    Q_EMIT Changed();
}

// ---- Audio Output ----

TAudioPage::TAudioPage(QWidget *parent)
    : TOptionsPage(u"grp01Audio"_s, u" Audio Output Options"_s, parent)
{
    // Item 1 is MP3; UpdatePage enables the MP3 quality group only for that item.
    cboOutFmt = NewCombo(this, u"cboOutFmt"_s, { u"WAV"_s, u"MP3"_s }, 1);
    edtOutDir = NewDirEdit(this, u"edtOutDir"_s);
    chkAutoOpenOut = NewCheck(this, u"chkAutoOpenOut"_s, u"Auto-open output directory"_s, true);
    chkAutoName = NewCheck(this, u"chkAutoName"_s, u"Auto-naming for audio output files"_s, false);

    grpMP3 = NewGroup(this, u"grpMP3"_s, u" MP3 Output Quality "_s);
    // The sample rate starts at index 4, inside the low group (up to LastLowRateIndex), next to
    // the default bit rate, which fits both groups.
    cboKHZ = NewCombo(grpMP3, u"cboKHZ"_s, ToList(Mp3SampleRates), 4);
    cboKBPS = NewCombo(grpMP3, u"cboKBPS"_s, ToList(Mp3BitRates), DefaultBitRateIndex);
    auto *mp3Layout = new QHBoxLayout(grpMP3);
    mp3Layout->addWidget(new QLabel(u"Sample rate (kHz):"_s, grpMP3));
    mp3Layout->addWidget(cboKHZ);
    mp3Layout->addWidget(new QLabel(u"Bit rate (kbps):"_s, grpMP3));
    mp3Layout->addWidget(cboKBPS);
    mp3Layout->addStretch();

    auto *grpAdvanced = NewGroup(this, u"grpAdvanced"_s, u" Advanced Options "_s);
    // Starts at item 3, 8 X.
    cboRealTime = NewCombo(
        grpAdvanced, u"cboRealTime"_s,
        { u"1 X"_s, u"2 X"_s, u"4 X"_s, u"8 X"_s, u"16 X"_s, u"32 X"_s, u"64 X"_s, u"128 X"_s }, 3);
    // Starts at item 16, SAFT22kHz8BitMono; WavFormatNames gives the index layout.
    cboWavFmt5 = NewCombo(grpAdvanced, u"cboWavFmt5"_s, WavFormatNames(), 16);
    auto *advancedLayout = new QFormLayout(grpAdvanced);
    advancedLayout->addRow(u"Write to audio file speed (SAPI4 voices only):"_s, cboRealTime);
    advancedLayout->addRow(u"WAV output format (SAPI5 voices only):"_s, cboWavFmt5);

    auto *layout = new QVBoxLayout(this);
    auto *format = new QFormLayout;
    format->addRow(u"Audio output format:"_s, cboOutFmt);
    layout->addLayout(format);
    layout->addWidget(new QLabel(u"Default audio output directory:"_s, this));
    layout->addWidget(edtOutDir);
    layout->addWidget(chkAutoOpenOut);
    layout->addWidget(chkAutoName);
    layout->addWidget(grpMP3);
    layout->addWidget(grpAdvanced);
    layout->addStretch();

    // Only the user's choices are checked; values set by the program are taken as they are.
    connect(cboKHZ, &QComboBox::activated, this, &TAudioPage::cboKHZChange);
    connect(cboKBPS, &QComboBox::activated, this, &TAudioPage::cboKBPSChange);
}

TAudioPage::~TAudioPage() = default;

void TAudioPage::UpdatePage()
{
    // With WAV, or with no selection (-1), the MP3 group is disabled.
    grpMP3->setEnabled(cboOutFmt->currentIndex() == 1);
}

void TAudioPage::cboKHZChange()
{
    // Any sample rate the user picks resets the bit rate to index 11, 128. That rate fits both
    // groups: it is not over 160, it is at least 32 and it is not 144, so no further check is
    // needed here.
    cboKBPS->setCurrentIndex(DefaultBitRateIndex);
}

void TAudioPage::cboKBPSChange()
{
    // Runs after the user picks a bit rate: if the pick does not fit the current sample rate, the
    // combo falls back to 128 and the user is told. For example, at a low sample rate a pick of
    // 192 fails the 160 limit, so the combo returns to index 11 and the message names 32 to 48
    // kHz.
    const int rate = cboKHZ->currentIndex();
    if (Mp3BitRateFits(rate, cboKBPS->currentIndex()))
        return;
    // The fallback is set before the message box, so the combo already shows 128 while the box is
    // open.
    cboKBPS->setCurrentIndex(DefaultBitRateIndex);
    // Each message names the other group, the one where the refused rate fits. A rate refused at
    // low sample rates is over 160, which the high rule accepts; a rate refused at high sample
    // rates is under 32 or is 144, which the low rule accepts.
    MsgError(rate >= 0 && rate <= LastLowRateIndex ? u"Only for 32KHZ~48KHZ Mode."_s
                                                   : u"Only for 8KHZ~24KHZ Mode."_s);
}

// ---- Clipboard ----

TClipboardPage::TClipboardPage(QWidget *parent)
    : TOptionsPage(u"grp02Clipboard"_s, u"                              "_s, parent)
{
    // The page's own title is only spaces; chkWatchClipboard is made on the page itself, and
    // UpdatePage enables the other controls from it.
    chkWatchClipboard = new TCaptionCheckBox(u"chkWatchClipboard"_s, u"Watch Clipboard"_s, *this);
    chkWatchClipboard->setChecked(true);
    chkIgnoreSameClipboard
        = NewCheck(this, u"chkIgnoreSameClipboard"_s,
                   u"Ignore Clipboard updates that without text changes"_s, true);
    chkIgnoreSelfClipboard = NewCheck(this, u"chkIgnoreSelfClipboard"_s,
                                      u"Ignore Clipboard updates from Orvanta itself"_s, true);
    chkIgnoreLen
        = NewCheck(this, u"chkIgnoreLen"_s,
                   u"Ignore Clipboard text less than                      characters"_s, true);
    // NewSpin has already given the spin its 60 by 22 size, which PlaceInCaptionGap reads.
    spnIgnoreLen = NewSpin(this, u"spnIgnoreLen"_s, 2, 999, 10);
    // Before must match the caption's text up to its run of spaces, or the spin is placed beside
    // the gap instead of in it.
    PlaceInCaptionGap(*chkIgnoreLen, *spnIgnoreLen, u"Ignore Clipboard text less than"_s);
    chkIgnoreStart
        = NewCheck(this, u"chkIgnoreStart"_s, u"Ignore Clipboard text start with:"_s, true);
    // The default is a list of prefixes separated by semicolons.
    edtIgnoreStart
        = NewEdit(this, u"edtIgnoreStart"_s, u"http://;https://;ftp://"_s, MaxTextLength);
    chkIgnoreContain
        = NewCheck(this, u"chkIgnoreContain"_s, u"Ignore Clipboard text contain:"_s, false);
    edtIgnoreContain = NewEdit(this, u"edtIgnoreContain"_s, QString(), MaxTextLength);
    chkPrompt = NewCheck(this, u"chkPrompt"_s,
                         u"Display Prompt dialog for                  seconds"_s, true);
    spnPromptDelay = NewSpin(this, u"spnPromptDelay"_s, 1, 999, 30);
    // Placed in the gap of chkPrompt's caption in the same way as spnIgnoreLen.
    PlaceInCaptionGap(*chkPrompt, *spnPromptDelay, u"Display Prompt dialog for"_s);
    // Item 0, Read Now, is the starting default action.
    cboDefAction = NewCombo(this, u"cboDefAction"_s,
                            { u"Read Now"_s, u"New"_s, u"Append"_s, u"Cancel"_s }, 0);

    // Check boxes that carry a spin span both columns. The two edits sit in column 1, which takes
    // the spare width, and the empty row 7 takes the spare height.
    auto *layout = new QGridLayout(this);
    layout->addWidget(chkIgnoreSameClipboard, 0, 0, 1, 2);
    layout->addWidget(chkIgnoreSelfClipboard, 1, 0, 1, 2);
    layout->addWidget(chkIgnoreLen, 2, 0, 1, 2);
    layout->addWidget(chkIgnoreStart, 3, 0);
    layout->addWidget(edtIgnoreStart, 3, 1);
    layout->addWidget(chkIgnoreContain, 4, 0);
    layout->addWidget(edtIgnoreContain, 4, 1);
    layout->addWidget(chkPrompt, 5, 0, 1, 2);
    auto *action = new QFormLayout;
    action->addRow(u"Default action:"_s, cboDefAction);
    layout->addLayout(action, 6, 0, 1, 2);
    layout->setRowStretch(7, 1);
    layout->setColumnStretch(1, 1);

    connect(chkPrompt, &QCheckBox::clicked, this, &TClipboardPage::chkPromptClick);
}

TClipboardPage::~TClipboardPage() = default;

void TClipboardPage::UpdatePage()
{
    const bool watch = chkWatchClipboard->isChecked();
    // Each of the four controls named here gets a finer rule below: it is enabled only when both
    // the watch box and its own check box are checked.
    EnableChildControls(this, watch,
                        { spnIgnoreLen, spnPromptDelay, edtIgnoreStart, edtIgnoreContain });
    spnIgnoreLen->setEnabled(watch && chkIgnoreLen->isChecked());
    // Reuses the click handler so the prompt-delay rule is kept in one place.
    chkPromptClick();
    edtIgnoreStart->setEnabled(watch && chkIgnoreStart->isChecked());
    edtIgnoreContain->setEnabled(watch && chkIgnoreContain->isChecked());
}

void TClipboardPage::chkPromptClick()
{
    // Connected to chkPrompt's clicked for an immediate update, and also called from UpdatePage on
    // each idle; the delay is enabled only when both watching and prompting are checked.
    spnPromptDelay->setEnabled(chkWatchClipboard->isChecked() && chkPrompt->isChecked());
}

// ---- Speech Control ----

TSpchCtrlPage::TSpchCtrlPage(QWidget *parent)
    : TOptionsPage(u"grp05SpchCtrl"_s, u" Speech Control "_s, parent)
{
    // Starts at one sentence, with a range of 1 to 999.
    spnJump = NewSpin(this, u"spnJump"_s, 1, 999, 1);
    cboSpdStp
        = NewCombo(this, u"cboSpdStp"_s, { u"10%"_s, u"20%"_s, u"30%"_s, u"40%"_s, u"50%"_s }, 0);
    // Another title of spaces only; chkIgnoreChars is made on grpIgnoreChars, and it governs only
    // edtIgnoreChars.
    grpIgnoreChars = NewGroup(this, u"grpIgnoreChars"_s, u"                                "_s);
    chkIgnoreChars
        = new TCaptionCheckBox(u"chkIgnoreChars"_s, u"Enable ignore characters"_s, *grpIgnoreChars);
    edtIgnoreChars = NewEdit(grpIgnoreChars, u"edtIgnoreChars"_s, QString(), MaxTextLength);
    auto *ignoreLayout = new QVBoxLayout(grpIgnoreChars);
    ignoreLayout->addWidget(edtIgnoreChars);

    auto *grpTyping = NewGroup(this, u"grpTypeSpk"_s, u" Typing Speak "_s);
    chkKeyToSpeech
        = NewCheck(grpTyping, u"chkKeyToSpeech"_s, u"Typing speak letter by letter"_s, false);
    chkWordToSpeech
        = NewCheck(grpTyping, u"chkWordToSpeech"_s, u"Typing speak word by word"_s, false);
    chkSentenceToSpeech = NewCheck(grpTyping, u"chkSentenceToSpeech"_s,
                                   u"Typing speak sentence by sentence"_s, false);
    auto *typingLayout = new QVBoxLayout(grpTyping);
    typingLayout->addWidget(chkKeyToSpeech);
    typingLayout->addWidget(chkWordToSpeech);
    typingLayout->addWidget(chkSentenceToSpeech);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(NewLabel(this, u"lblJump"_s, u"Forward/Backward sentence count:"_s), spnJump);
    form->addRow(NewLabel(this, u"lblSpdStp"_s, u"Voice speed up/down step:"_s), cboSpdStp);
    layout->addLayout(form);
    layout->addWidget(grpIgnoreChars);
    layout->addWidget(grpTyping);
    layout->addStretch();

    connect(chkIgnoreChars, &QCheckBox::clicked, this, &TSpchCtrlPage::chkIgnoreCharsClick);
}

TSpchCtrlPage::~TSpchCtrlPage() = default;

void TSpchCtrlPage::UpdatePage()
{
    // Applies the same rule as a click. setChecked emits no clicked signal, so this keeps the edit
    // in step when the box was set by loading or resetting.
    chkIgnoreCharsClick();
}

void TSpchCtrlPage::chkIgnoreCharsClick()
{
    edtIgnoreChars->setEnabled(chkIgnoreChars->isChecked());
}

// ---- Control Tags ----

TCtrlTagsPage::TCtrlTagsPage(QWidget *parent)
    : TOptionsPage(u"grp07CtrlTags"_s, u" Control Tags "_s, parent)
{
    // The page has no handlers and no UpdatePage of its own, so the base's empty UpdatePage runs
    // for it.
    chkTag5
        = NewCheck(this, u"chkTag5"_s,
                   u"Enable SAPI5 XML control tags (format: <tag attr=\"val\">text</tag>)"_s, true);
    chkTag4 = NewCheck(this, u"chkTag4"_s, u"Enable SAPI4 control tags (format: \\tag=value\\)"_s,
                       true);
    auto *grpValues = NewGroup(this, u"grpTagValues"_s,
                               u" Default values of control tags (SAPI4 voices only) "_s);
    spnShortPau = NewSpin(grpValues, u"spnShortPau"_s, 1, 999, 1);
    spnLongPau = NewSpin(grpValues, u"spnLongPau"_s, 1, 999, 3);
    spnSpd = NewSpin(grpValues, u"spnSpd"_s, 30, 510, 150);
    spnPit = NewSpin(grpValues, u"spnPit"_s, 37, 400, 100);
    spnVol = NewSpin(grpValues, u"spnVol"_s, 0, 65535, 32768);
    auto *values = new QFormLayout(grpValues);
    values->addRow(u"Short pause interval:"_s, spnShortPau);
    values->addRow(u"Long pause interval:"_s, spnLongPau);
    values->addRow(u"Default value of speed tag:"_s, spnSpd);
    values->addRow(u"Default value of pitch tag:"_s, spnPit);
    values->addRow(u"Default value of volume tag:"_s, spnVol);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkTag5);
    layout->addWidget(chkTag4);
    layout->addWidget(grpValues);
    layout->addStretch();
}

TCtrlTagsPage::~TCtrlTagsPage() = default;

// ---- Misc ----

TMiscPage::TMiscPage(QWidget *parent)
    : TOptionsPage(u"grp08Misc"_s, u" Misc Options "_s, parent)
{
    chkHint = NewCheck(this, u"chkHint"_s,
                       u"Show tooltips when mouse move over multifarious controls"_s, true);
    chkReadHint = NewCheck(this, u"chkReadHint"_s, u"Read tooltips aloud automatically"_s, false);
    chkGreeting = NewCheck(this, u"chkGreeting"_s, u"Greeting at startup"_s, true);
    // MaxLength 0 keeps QLineEdit's default limit, unlike the ignore edits, which are capped at
    // MaxTextLength.
    edtGreeting = NewEdit(this, u"edtGreeting"_s, u"Welcome to Orvanta"_s, 0);
    chkTodayTip
        = NewCheck(this, u"chkTodayTip"_s, u"Show Tip of the Day window at startup"_s, false);
    chkAutoRun = NewCheck(this, u"chkAutoRun"_s, u"Auto-launch at system startup"_s, false);
    chkContext
        = NewCheck(this, u"chkContext"_s, u"Add commands to .txt file type context menu"_s, false);
    edtDocDir = NewDirEdit(this, u"edtDocDir"_s);

    auto *grpBand = NewGroup(this, u"grpIETb"_s, u" Orvanta Toolbar for Internet Explorer "_s);
    btnInstIETb = new QPushButton(u"Install"_s, grpBand);
    btnInstIETb->setObjectName(u"btnInstIETb"_s);
    btnUninstIETb = new QPushButton(u"Uninstall"_s, grpBand);
    btnUninstIETb->setObjectName(u"btnUninstIETb"_s);
    connect(btnInstIETb, &QPushButton::clicked, this, &TMiscPage::btnInstIETbClick);
    connect(btnUninstIETb, &QPushButton::clicked, this, &TMiscPage::btnUninstIETbClick);
    auto *bandLayout = new QHBoxLayout(grpBand);
    bandLayout->addWidget(btnInstIETb);
    bandLayout->addWidget(btnUninstIETb);
    bandLayout->addStretch();

    auto *layout = new QGridLayout(this);
    layout->addWidget(chkHint, 0, 0, 1, 2);
    layout->addWidget(chkReadHint, 1, 0, 1, 2);
    layout->addWidget(chkGreeting, 2, 0);
    layout->addWidget(edtGreeting, 2, 1);
    layout->addWidget(chkTodayTip, 3, 0, 1, 2);
    layout->addWidget(chkAutoRun, 4, 0, 1, 2);
    layout->addWidget(chkContext, 5, 0, 1, 2);
    layout->addWidget(NewLabel(this, u"lblDocDir"_s, u"Documents directory:"_s), 6, 0, 1, 2);
    layout->addWidget(edtDocDir, 7, 0, 1, 2);
    layout->addWidget(grpBand, 8, 0, 1, 2);
    // The empty row 9 takes the spare height, and column 1 lets the greeting edit widen.
    layout->setRowStretch(9, 1);
    layout->setColumnStretch(1, 1);
}

TMiscPage::~TMiscPage() = default;

void TMiscPage::UpdatePage()
{
    // The greeting edit follows chkGreeting, and reading tooltips aloud is offered only while
    // tooltips are shown.
    edtGreeting->setEnabled(chkGreeting->isChecked());
    chkReadHint->setEnabled(chkHint->isChecked());
}

void TMiscPage::btnInstIETbClick()
{
    // Both buttons share InstallIEToolbar and differ only in the direction they pass.
    InstallIEToolbar(true);
}

void TMiscPage::btnUninstIETbClick()
{
    InstallIEToolbar(false);
}

void TMiscPage::InstallIEToolbar(bool Install)
{
    try {
        // If SetIEToolbar throws, the success message below is skipped.
        SetIEToolbar(Install);
        MsgInfo(Install ? u"Toolbar for Internet Explorer installed!"_s
                        : u"Toolbar for Internet Explorer uninstalled!"_s,
                MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        // The text from what() is read as UTF-8 for the message box.
        MsgError(QString::fromUtf8(e.what()));
    } catch (...) {
        // Anything not derived from std::exception is logged with this page rather than shown to
        // the user.
        LogCurrentException(this);
    }
}

// Each maker ignores the host, matches the TOptionsPageMaker signature and returns a page owned by
// Parent through Qt's parent chain.
TOptionsPage *MakeGeneralPage(TOptionsHost &, QWidget *Parent)
{
    return new TGeneralPage(Parent);
}

TOptionsPage *MakeAudioPage(TOptionsHost &, QWidget *Parent)
{
    return new TAudioPage(Parent);
}

TOptionsPage *MakeClipboardPage(TOptionsHost &, QWidget *Parent)
{
    return new TClipboardPage(Parent);
}

TOptionsPage *MakeSpchCtrlPage(TOptionsHost &, QWidget *Parent)
{
    return new TSpchCtrlPage(Parent);
}

TOptionsPage *MakeCtrlTagsPage(TOptionsHost &, QWidget *Parent)
{
    return new TCtrlTagsPage(Parent);
}

TOptionsPage *MakeMiscPage(TOptionsHost &, QWidget *Parent)
{
    return new TMiscPage(Parent);
}
