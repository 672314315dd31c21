/*
 * Builds and drives a browser toolbar band that reads the current web page aloud or into a WAVE or
 * MP3 file. The constructor creates the images, actions, menus, tool buttons and save dialog.
 * FormCreate then connects the speech object's start, stop and error signals and the MP3 step's
 * finish, and loads the voice list through the voice settings. A reading goes through ReadPage,
 * PageText (the selection, or else the page body), optional pronunciation corrections, the
 * speech's text, output and file format, and finally Speak. msMainStop then either makes the band
 * idle or starts the MP3 conversion, whose end Mp3StepDone reports. SetBusy switches the commands
 * between idle and working, and handlers run through guarded, which logs an exception instead of
 * letting it escape.
 */
#include "BandForm.h"

#include "BandOptionsHost.h"
#include "DefaultDocuments.h"
#include "ProductLinks.h"
#include "SpeechRequest.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxClipText.h"
#include "VxConfig.h"
#include "VxImageList.h"
#include "VxLineEditPaste.h"
#include "VxLog.h"
#include "VxMsgBox.h"
#include "VxNumbers.h"
#include "VxShell.h"
#include "VxText.h"
#include "VxTextFile.h"
#include "WaveOutVolume.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace orv::com;

namespace {

// ImageList1 in index order: start the desktop program, speak, speak to WAVE, speak to MP3,
// pause, stop, options, home.
const char16_t *const kImages[]
    = { u"16_ViewMainWnd.ico", u"16_TTS.ico",  u"16_TTW.ico",         u"16_TTM.ico",
        u"16_Pause.ico",       u"16_Stop.ico", u"16_ToolOptions.ico", u"16_HelpHome.ico" };

// The name and section of the mini mode flag in the application config.
const QString kSwitchs = u"Switchs"_s;
const QString kMiniIEBar = u"MiniIEBar"_s;
// About a tenth of the 0..65535 wave-out range, rounded down: ten steps from silence reach 65530.
constexpr int kVolumeStep = 6553;
constexpr int kMaxVolume = 65535;
// Room left after a title for ".wav" or ".mp3" and a counter such as " (12)".
constexpr qsizetype kExtensionRoom = 16;

// A negative HRESULT prints as its unsigned 32-bit pattern, padded to eight uppercase hex digits;
// 255 gives 0x000000FF.
QString hresultText(HRESULT Result)
{
    return u"0x"_s + QString::number(quint32(Result), 16).toUpper().rightJustified(8, u'0');
}

// What asks the browser ends here, the user told which answer failed; a call the browser
// cancelled because it is closing needs no word.
void browserFailed(const QString &What, HRESULT Result)
{
    // A cancel still goes to the log, so it leaves a trace without a message box.
    if (Result == E_ABORT) {
        WriteLogFmt(u"The browser cancelled the request for %s"_s, What);
        return;
    }
    MsgError(u"The browser could not give %1 (error %2)."_s.arg(What, hresultText(Result)));
}

// The lines of Text as the speech object's text list holds them: a final line break ends the
// last line rather than starting an empty one.
QStringList textLines(const QString &Text)
{
    // The pattern is static, so it is compiled once. \r\n is tried before \r, so a Windows line
    // break splits once, not twice.
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    QStringList lines = Text.split(lineBreak);
    // "a\nb\n" splits into a, b and an empty string, and the empty one is dropped. An empty text
    // stays one empty line, since the list then has size 1.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QAction *addItem(QMenu *Menu, const QString &Name, const QString &Caption)
{
    QAction *item = Menu->addAction(Caption);
    item->setObjectName(Name);
    return item;
}

} // namespace

// Catches everything, so a handler's exception is logged against this window and never leaves a Qt
// slot or a destructor.
template<typename F> void TBandForm::guarded(F &&Handler)
{
    try {
        Handler();
    } catch (...) {
        LogCurrentException(this);
    }
}

TBandForm::TBandForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"BandForm"_s);
    // The browser's line edits and the band's dialogs paste without waiting on the clipboard's
    // owner, as the desktop program's do.
    new TLineEditPaste(*new TClipboardText(this));
    QFont font(u"Tahoma"_s);
    font.setPixelSize(11);
    setFont(font);

    // Icons are added in kImages order, so the indexes passed to Icon below pick the images named
    // there.
    ImageList1 = new TImageList(16, 16, this);
    ImageList1->setObjectName(u"ImageList1"_s);
    for (const char16_t *image : kImages)
        ImageListAddIcon(*ImageList1, ImagesDir + QString::fromUtf16(image));

    // Each action's trigger calls its Execute member through guarded. The image index selects from
    // ImageList1.
    auto action = [this](const QString &Name, const QString &Caption, const QString &Hint,
                         int Image, void (TBandForm::*Execute)()) {
        auto *act = new QAction(ImageList1->Icon(Image), Caption, this);
        act->setObjectName(Name);
        act->setStatusTip(Hint);
        connect(act, &QAction::triggered, this,
                [this, Execute] { guarded([&] { (this->*Execute)(); }); });
        return act;
    };
    actTTS = action(u"actTTS"_s, u"Speak"_s,
                    u"Read selected text or all content of the current web page aloud"_s, 1,
                    &TBandForm::actTTSExecute);
    actTTW = action(u"actTTW"_s, u"Speak to WAV"_s,
                    u"Read selected text or all content of the current web page to WAV file"_s, 2,
                    &TBandForm::actTTWExecute);
    actTTM = action(u"actTTM"_s, u"Speak to MP3"_s,
                    u"Read selected text or all content of the current web page to MP3 file"_s, 3,
                    &TBandForm::actTTMExecute);
    actPause = action(u"actPause"_s, u"Pause"_s, u"Pause"_s, 4, &TBandForm::actPauseExecute);
    actStop = action(u"actStop"_s, u"Stop"_s, u"Stop"_s, 5, &TBandForm::actStopExecute);
    // Pause and Stop start disabled; SetBusy(true) enables them once a reading begins.
    actPause->setEnabled(false);
    actStop->setEnabled(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    PopupMenu1->addActions({ actTTS, actTTW, actTTM });

    pmOptions = new QMenu(this);
    pmOptions->setObjectName(u"pmOptions"_s);
    // Connects a menu item to one member through guarded, as the actions are connected.
    auto handler = [this](QAction *Item, void (TBandForm::*Click)()) {
        connect(Item, &QAction::triggered, this,
                [this, Click] { guarded([&] { (this->*Click)(); }); });
    };
    miMini = addItem(pmOptions, u"miMini"_s, u"Mini Mode"_s);
    miMini->setCheckable(true);
    handler(miMini, &TBandForm::miMiniClick);
    pmOptions->addSeparator()->setObjectName(u"N6"_s);
    // One submenu of speed, pitch or volume items, named with Prefix and Suffix around the verb.
    auto levels
        = [&](const QString &Name, const QString &Suffix, const QString &Separator,
              std::array<QAction **, 5> Items, std::array<void (TBandForm::*)(), 5> Clicks) {
              // The submenu's title is left empty here. It is set below, and pmOptionsPopup
              // refreshes it with the current value.
              QMenu *menu = pmOptions->addMenu(QString());
              menu->setObjectName(Name);
              menu->menuAction()->setObjectName(Name);
              const QString verbs[] = { u"Inc"_s, u"Dec"_s, u"Max"_s, u"Def"_s, u"Min"_s };
              const QString captions[]
                  = { u"Increase"_s, u"Decrease"_s, u"Maximum"_s, u"Default"_s, u"Minimum"_s };
              for (size_t i = 0; i < Items.size(); ++i) {
                  // The separator goes after Increase and Decrease, ahead of the three fixed
                  // levels.
                  if (i == 2)
                      menu->addSeparator()->setObjectName(Separator);
                  *Items[i] = addItem(menu, u"mi"_s + verbs[i] + Suffix, captions[i]);
                  // Items and Clicks are matched by position, in the order of verbs: Inc, Dec,
                  // Max, Def, Min.
                  handler(*Items[i], Clicks[i]);
              }
              return menu;
          };
    miSpd = levels(
        u"miSpd"_s, u"Spd"_s, u"N1"_s, { &miIncSpd, &miDecSpd, &miMaxSpd, &miDefSpd, &miMinSpd },
        { &TBandForm::miIncSpdClick, &TBandForm::miDecSpdClick, &TBandForm::miMaxSpdClick,
          &TBandForm::miDefSpdClick, &TBandForm::miMinSpdClick });
    miPit = levels(
        u"miPit"_s, u"Pit"_s, u"N2"_s, { &miIncPit, &miDecPit, &miMaxPit, &miDefPit, &miMinPit },
        { &TBandForm::miIncPitClick, &TBandForm::miDecPitClick, &TBandForm::miMaxPitClick,
          &TBandForm::miDefPitClick, &TBandForm::miMinPitClick });
    miVol = levels(
        u"miVol"_s, u"Vol"_s, u"N3"_s, { &miIncVol, &miDecVol, &miMaxVol, &miDefVol, &miMinVol },
        { &TBandForm::miIncVolClick, &TBandForm::miDecVolClick, &TBandForm::miMaxVolClick,
          &TBandForm::miDefVolClick, &TBandForm::miMinVolClick });
    // These titles are placeholders until the options menu first opens.
    miSpd->setTitle(u"Speed (50%)"_s);
    miPit->setTitle(u"Pitch (50%)"_s);
    miVol->setTitle(u"Volume (50%)"_s);
    pmOptions->addSeparator()->setObjectName(u"N4"_s);
    miIgnoreChars = addItem(pmOptions, u"miIgnoreChars"_s, u"Enable Ignore Characters"_s);
    miIgnoreChars->setCheckable(true);
    handler(miIgnoreChars, &TBandForm::miIgnoreCharsClick);
    miPronCorrs = addItem(pmOptions, u"miPronCorrs"_s, u"Enable Pronunciation Corrections"_s);
    miPronCorrs->setCheckable(true);
    handler(miPronCorrs, &TBandForm::miPronCorrsClick);
    pmOptions->addSeparator()->setObjectName(u"N5"_s);
    miOpenOutDir = addItem(pmOptions, u"miOpenOutDir"_s, u"Browse Audio Output Files"_s);
    handler(miOpenOutDir, &TBandForm::miOpenOutDirClick);
    // The options menu refreshes its checks, titles and enabled items just before each showing.
    connect(pmOptions, &QMenu::aboutToShow, this,
            [this] { guarded([this] { pmOptionsPopup(); }); });

    CoolBar1 = new QFrame(this);
    CoolBar1->setObjectName(u"CoolBar1"_s);
    CoolBar1->setFrameShape(QFrame::NoFrame);
    auto *coolLayout = new QHBoxLayout(CoolBar1);
    coolLayout->setContentsMargins(0, 0, 0, 0);
    tbMain = new QToolBar(CoolBar1);
    tbMain->setObjectName(u"tbMain"_s);
    tbMain->setMovable(false);
    tbMain->setFloatable(false);
    // The toolbar's icons take the image list's 16 by 16 size.
    tbMain->setIconSize(QSize(ImageList1->Width(), ImageList1->Height()));
    tbMain->setMinimumHeight(30);
    coolLayout->addWidget(tbMain);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CoolBar1);

    auto button = [this](const QString &Name) {
        auto *b = new QToolButton(tbMain);
        b->setObjectName(Name);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The filter lets eventFilter swallow this button's tooltips.
        b->installEventFilter(this);
        tbMain->addWidget(b);
        return b;
    };
    auto separator = [this](const QString &Name) {
        QAction *item = tbMain->addSeparator();
        item->setObjectName(Name);
        // Both the action and its widget get the name, so a lookup by object name finds either.
        tbMain->widgetForAction(item)->setObjectName(Name);
    };
    tbORVDESK = button(u"tbORVDESK"_s);
    tbORVDESK->setText(u"Orvanta"_s);
    tbORVDESK->setStatusTip(u"Launch Orvanta"_s);
    tbORVDESK->setIcon(ImageList1->Icon(0));
    connect(tbORVDESK, &QToolButton::clicked, this,
            [this] { guarded([this] { tbORVDESKClick(); }); });
    separator(u"ToolButton3"_s);
    tbTTX = button(u"tbTTX"_s);
    // tbTTX has no click handler of its own. Its default action, set by SetReadMode, gives its
    // text, icon and command, and its arrow offers the three modes.
    tbTTX->setPopupMode(QToolButton::MenuButtonPopup);
    tbTTX->setMenu(PopupMenu1);
    ToolButton4 = button(u"ToolButton4"_s);
    // These buttons mirror actPause and actStop, so SetBusy's enabling shows on them.
    ToolButton4->setDefaultAction(actPause);
    ToolButton5 = button(u"ToolButton5"_s);
    ToolButton5->setDefaultAction(actStop);
    separator(u"tbSep1"_s);
    cbVoc = new QComboBox(tbMain);
    cbVoc->setObjectName(u"cbVoc"_s);
    cbVoc->setFixedWidth(120);
    cbVoc->setStatusTip(u"Choose your favorite voice"_s);
    cbVoc->installEventFilter(this);
    tbMain->addWidget(cbVoc);
    // activated fires only on the user's choice, so ShowVoice's setCurrentIndex never stores a
    // voice through cbVocChange.
    connect(cbVoc, &QComboBox::activated, this, [this] { guarded([this] { cbVocChange(); }); });
    tbOptions = button(u"tbOptions"_s);
    tbOptions->setText(u"Options"_s);
    tbOptions->setStatusTip(u"Options"_s);
    tbOptions->setIcon(ImageList1->Icon(6));
    tbOptions->setPopupMode(QToolButton::MenuButtonPopup);
    tbOptions->setMenu(pmOptions);
    connect(tbOptions, &QToolButton::clicked, this,
            [this] { guarded([this] { tbOptionsClick(); }); });
    separator(u"tbSep2"_s);
    tbHome = button(u"tbHome"_s);
    tbHome->setText(u"Home"_s);
    tbHome->setStatusTip(u"Visit website of Orvanta"_s);
    tbHome->setIcon(ImageList1->Icon(7));
    connect(tbHome, &QToolButton::clicked, this, [this] { guarded([this] { tbHomeClick(); }); });

    sdMain = new QFileDialog(this);
    sdMain->setObjectName(u"sdMain"_s);
    sdMain->setAcceptMode(QFileDialog::AcceptSave);

    // FormCreate runs after every widget exists, since it fills cbVoc, sets tbTTX's default action
    // and may restyle the buttons.
    FormCreate();
    // Visible from creation inside the site's window, also one shown already.
    if (parent)
        show();
}

TBandForm::~TBandForm()
{
    // The speech object may outlive this window: nothing it raises reaches it any more.
    m_speech->disconnect(this);
    // guarded keeps a failure in FormDestroy to a log entry, so the destructor does not throw.
    guarded([this] { FormDestroy(); });
}

void TBandForm::FormCreate()
{
    // Default documents are guarded on their own, so their failure does not stop the connections
    // below.
    guarded([] { InitDefaultDocuments(); });
    connect(&*m_speech, &TVxSpeech::OnStart, this,
            [this](QObject *Sender) { guarded([&] { msMainStart(Sender); }); });
    connect(&*m_speech, &TVxSpeech::OnStop, this,
            [this](QObject *Sender) { guarded([&] { msMainStop(Sender); }); });
    connect(&m_mp3, &TMp3Step::finished, this,
            [this](const TMp3Result &Result) { guarded([&] { Mp3StepDone(Result); }); });
    connect(&*m_speech, &TVxSpeech::OnError, this,
            [this](QObject *, qint32, const QString &Message) {
                // Only the window that holds the speech as speaker reports its errors; errors from
                // another window's reading are ignored here.
                if (!m_speech.isSpeaker())
                    return;
                WriteLogFmt(u"Speech error: %s"_s, Message);
                MsgError(Message);
            });
    guarded([this] {
        // Without AppConfig, m_voices stays null and InitVocCtrls leaves the voice box empty.
        // VocIdx is then -1, and ReadPage refuses to read.
        if (AppConfig)
            m_voices = std::make_unique<TVoiceSettings>(*m_speech, *AppConfig);
        InitVocCtrls();
    });
    // The band starts in speak mode.
    SetReadMode(0);
    if (AppConfig && AppConfig->GetBool(kMiniIEBar, false, kSwitchs))
        ApplyMiniMode();
}

void TBandForm::FormDestroy()
{
    // The voice is stored when the user chooses it, not here: the one shown may stand in for a
    // voice no longer listed.
    // An MP3 being made is not finished: its audio stays as a WAVE file.
    if (isConverting())
        WriteLogFmt(u"MP3 conversion ended with the band: %s"_s, m_mp3.cancel().error);
}

// This is installed on the tool buttons and the voice box; returning true discards their tooltip
// events.
bool TBandForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // The window shows no hints.
    if (Event->type() == QEvent::ToolTip)
        return true;
    return QWidget::eventFilter(Watched, Event);
}

void TBandForm::InitVocCtrls()
{
    // The box is cleared before the null check, so a band without voice settings never shows stale
    // voices.
    cbVoc->clear();
    if (!m_voices)
        return;
    m_voices->reload();
    for (const TVoiceSettings::Voice &voice : m_voices->voices())
        DoEnumVoice(true, voice.name, voice.gender, voice.vendor, voice.engineIndex);
    // The voice settings selected the stored voice, or the first one in place of one no longer
    // listed; showing it stores nothing, so another program's choice made meanwhile stays.
    ShowVoice();
}

void TBandForm::DoEnumVoice(bool bEnabled, const QString &sName, const QString &, const QString &,
                            int nIdx)
{
    // Disabled voices are skipped. Each item's data holds the engine index, so a list row and an
    // engine index can differ.
    if (bEnabled)
        cbVoc->addItem(sName, nIdx);
}

// The user's choice: the voice settings select the listed voice, or the first one, and store
// it; the voice box shows what they selected.
void TBandForm::SetVocIdx(int nIdx)
{
    if (!m_voices)
        return;
    m_voices->setVoiceIndex(nIdx);
    ShowVoice();
}

int TBandForm::VocIdx() const
{
    // With engines 0 and 3 listed, the second row gives 3. No selection gives -1.
    return cbVoc->currentIndex() < 0 ? -1 : cbVoc->currentData().toInt();
}

QString TBandForm::VocID() const
{
    return m_voices ? m_voices->voiceId() : QString();
}

void TBandForm::cbVocChange()
{
    SetVocIdx(VocIdx());
}

void TBandForm::ShowVoice()
{
    // Callers have checked m_voices. Pitch is offered only when a voice is shown and that voice
    // has a pitch.
    cbVoc->setCurrentIndex(m_voices->indexInList());
    miPit->menuAction()->setEnabled(VocIdx() >= 0 && m_voices->hasPitch());
}

int TBandForm::ReadMode() const
{
    // The mode is read from tbTTX's default action: 0 speaks, 1 writes WAVE, 2 writes MP3.
    if (tbTTX->defaultAction() == actTTW)
        return 1;
    if (tbTTX->defaultAction() == actTTM)
        return 2;
    return 0;
}

void TBandForm::SetReadMode(int Mode)
{
    // Any value other than 1 or 2 means speak.
    tbTTX->setDefaultAction(Mode == 1 ? actTTW : Mode == 2 ? actTTM : actTTS);
}

void TBandForm::actTTSExecute()
{
    // The mode is set before reading, so tbTTX remembers the last command and ReadPage reads the
    // mode from it.
    SetReadMode(0);
    ReadPage();
}

void TBandForm::actTTWExecute()
{
    SetReadMode(1);
    ReadPage();
}

void TBandForm::actTTMExecute()
{
    SetReadMode(2);
    ReadPage();
}

bool TBandForm::PageText(TComPtr<IHTMLDocument2> &Doc, QString &Text)
{
    if (!IE) {
        MsgError(u"There is no browser page to read: the band was given no browser."_s);
        return false;
    }
    TComPtr<IDispatch> disp;
    HRESULT hr = IE->get_Document(disp.PutAddress());
    if (FAILED(hr)) {
        browserFailed(u"its page"_s, hr);
        return false;
    }
    // QueryFrom gives null when the browser's document is not an HTML document.
    Doc = TComPtr<IHTMLDocument2>::QueryFrom(disp);
    if (!Doc) {
        MsgError(u"The browser shows no web page that could be read."_s);
        return false;
    }

    // A selection that is no text (such as an image) leaves the whole page to read.
    QString selected;
    TComPtr<IHTMLSelectionObject> selection;
    hr = Doc->get_selection(selection.PutAddress());
    if (FAILED(hr)) {
        browserFailed(u"the page's selection"_s, hr);
        return false;
    }
    // A page without a selection object reads whole.
    if (selection) {
        TComPtr<IDispatch> rangeDisp;
        hr = selection->createRange(rangeDisp.PutAddress());
        if (FAILED(hr)) {
            browserFailed(u"the selected text"_s, hr);
            return false;
        }
        // A range that is no text range leaves selected empty, so the body is read.
        if (const auto range = TComPtr<IHTMLTxtRange>::QueryFrom(rangeDisp)) {
            TBStr text;
            hr = range->get_text(&text);
            if (FAILED(hr)) {
                browserFailed(u"the selected text"_s, hr);
                return false;
            }
            selected = text.toString();
        }
    }

    QString bodyText;
    TComPtr<IHTMLElement> body;
    hr = Doc->get_body(body.PutAddress());
    // A page without a body leaves bodyText empty with hr succeeded; ReadPage then reports there
    // is nothing to read.
    if (SUCCEEDED(hr) && body) {
        TBStr text;
        hr = body->get_outerText(&text);
        bodyText = text.toString();
    }
    // hr holds whichever call ran last, get_body or get_outerText.
    if (FAILED(hr)) {
        browserFailed(u"the page's text"_s, hr);
        return false;
    }
    // A selection of only blanks counts as none.
    Text = TrimBlanks(selected).isEmpty() ? bodyText : selected;
    return true;
}

bool TBandForm::PageTitle(const TComPtr<IHTMLDocument2> &Doc, QString &Title)
{
    TBStr title;
    const HRESULT hr = Doc->get_title(&title);
    if (FAILED(hr)) {
        browserFailed(u"the page's title"_s, hr);
        return false;
    }
    Title = title.toString();
    return true;
}

void TBandForm::ReadPage()
{
    // The page may take seconds to give its text, and the wait runs events: until the reading
    // started or failed, the commands wait and the band shows it is working. A reading that
    // started keeps them waiting until its end makes the band idle.
    bool started = false;
    // Pause and Stop are disabled here because nothing is playing yet to pause or stop.
    SetBusy(true);
    actPause->setEnabled(false);
    actStop->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The guard runs on every return below, and restores the idle commands only when Speak was
    // never reached.
    const auto fetched = qScopeGuard([&] {
        unsetCursor();
        if (!started)
            SetBusy(false);
    });
    if (VocIdx() < 0) {
        MsgError(u"No voice is installed or enabled, so nothing can be spoken.\n\n"
                 u"Install an espeak-ng or flite voice, or enable a voice in the options."_s);
        return;
    }
    TComPtr<IHTMLDocument2> doc;
    QString text;
    if (!PageText(doc, text))
        return;
    text = SpeechTextWithoutCorrections(text);
    if (CorrectionsApply(false)) {
        // The corrections are made beside the browser's thread; Stop, or the browser's close,
        // ends them.
        TCorrectionPass correction;
        // m_correction points at this local pass only while Run runs, so actStopExecute can cancel
        // it. It is cleared before the pass goes out of scope.
        m_correction = &correction;
        actStop->setEnabled(true);
        std::optional<TPronunciationResult> corrected = correction.Run(text, *mssPron);
        m_correction = nullptr;
        actStop->setEnabled(false);
        // No result means the pass was cancelled or failed; the guard makes the band idle again.
        if (!corrected)
            return;
        text = std::move(corrected->text);
    }
    // A file of silence, or a speech of nothing, is no reading.
    if (TrimBlanks(text).isEmpty()) {
        MsgInfo(u"There is nothing to read on this page."_s, MB_OK | MB_ICONINFORMATION);
        return;
    }

    // Another window's speech ends before this one's settings change under it.
    m_speech.claim();
    // textLines keeps a final line break from adding an empty last line to the speech's list.
    m_speech->Text() = textLines(text);
    const int mode = ReadMode();
    // Speak mode turns a file-output speech back to general output and selects the voice again for
    // that output.
    if (mode == 0 && m_speech->Output() == soFile) {
        m_speech->SetOutput(soGeneral);
        (void)m_speech->SelectEngine(VocIdx());
    }
    if (mode == 1 || mode == 2) {
        if (m_speech->Output() == soGeneral) {
            m_speech->SetOutput(soFile);
            (void)m_speech->SelectEngine(VocIdx());
        }
        QString title;
        // A failed title or a cancelled save dialog returns before Speak, and the guard makes the
        // band idle.
        if (!PageTitle(doc, title) || !PrepareOutFiles(title))
            return;
        m_speech->SetFileName(WavFileName);
        // The real-time option's index goes through PowerOfTwo and is then shifted left by 8 bits,
        // which multiplies it by 256.
        m_speech->SetRealTime(static_cast<quint32>(PowerOfTwo(GetOptIdx(u"cboRealtime"_s, 0)))
                              << 8);
        // Format option index 0 becomes output format 4, and so on upward.
        m_speech->SetOutputFormat(GetOptIdx(u"cboWavFmt5"_s, 0) + 4);
    }
    // A voice that cannot be selected neither speaks nor ends; its error told the user why.
    if (m_speech->CurEngineVer() == sapiError)
        return;
    // Settings another program stored since the last reading are read again before they are
    // applied.
    m_voices->rereadStored();
    m_voices->applyToSpeech();
    // Busy before the call: a reading may end inside it, and its end makes the band idle.
    SetBusy(true);
    m_speech->Speak();
    // Marked started so the guard leaves the busy state for msMainStop or Mp3StepDone to end.
    started = true;
}

bool TBandForm::PrepareOutFiles(const QString &Title)
{
    const QString folder = AudioOutputFolder();
    // The name is cut to leave room for an extension and a counter within MaxFileNameBytes.
    const QString name = ValidFileName(Title, MaxFileNameBytes - kExtensionRoom);
    // Both names are made unique in the audio folder before any dialog opens, so the
    // automatic-name case already has its files.
    WavFileName = GetUniqueFileName(folder, name, u"wav"_s);
    // An MP3 of the same name is never written over.
    Mp3FileName = GetUniqueFileName(folder, name, u"mp3"_s);
    // With automatic names on, no dialog is shown.
    if (GetOptChk(u"chkAutoName"_s, false))
        return true;

    // The folder is set only the first time, so later dialogs open where the user last chose.
    if (!m_sdDirSet) {
        sdMain->setDirectory(folder);
        m_sdDirSet = true;
    }
    sdMain->selectFile(QString());
    const int mode = ReadMode();
    sdMain->setDefaultSuffix(mode == 2 ? u"mp3"_s : u"wav"_s);
    sdMain->setNameFilter(mode == 2 ? u"MP3 Files(*.mp3)"_s : u"Wav Files(*.wav)"_s);
    sdMain->setWindowTitle(mode == 2 ? u"Convert into MP3 audio file"_s
                                     : u"Convert into WAVE audio file"_s);
    // A cancelled dialog, or one with no file chosen, ends the reading.
    if (sdMain->exec() != QDialog::Accepted || sdMain->selectedFiles().isEmpty())
        return false;
    QString chosen = sdMain->selectedFiles().constFirst();
    if (QString error; !SettleChosenOutputFile(chosen, &error)) {
        MsgError(error);
        return false;
    }
    if (mode == 2) {
        Mp3FileName = chosen;
        // In MP3 mode the WAVE is an intermediate file. It is named after the chosen file and made
        // unique in the audio output folder, not in the MP3's folder.
        WavFileName = GetUniqueFileName(folder, ExtractFileNameOnly(chosen), u"wav"_s);
    } else {
        WavFileName = chosen;
    }
    return true;
}

void TBandForm::SetBusy(bool Busy)
{
    // Each reading command is enabled exactly when Pause and Stop are disabled.
    actTTS->setEnabled(!Busy);
    actTTW->setEnabled(!Busy);
    actTTM->setEnabled(!Busy);
    actPause->setEnabled(Busy);
    actStop->setEnabled(Busy);
    cbVoc->setEnabled(!Busy);
}

void TBandForm::msMainStart(QObject *)
{
    // A start raised for another window's reading does not make this band busy.
    if (m_speech.isSpeaker())
        SetBusy(true);
}

void TBandForm::msMainStop(QObject *)
{
    // A stop reported while paused or while converting leaves the band's state unchanged.
    if (!m_speech.isSpeaker() || m_speech->Paused() || isConverting())
        return;
    actPause->setText(u"Pause"_s);
    if (ReadMode() != 2) {
        SetBusy(false);
        return;
    }
    // The encoder runs beside the browser's thread; the window stays busy, and Stop ends it
    // with the audio kept as a WAVE file beside the MP3's name.
    if (QFileInfo(WavFileName).size() > 0 && m_mp3.start(WavFileName, Mp3FileName)) {
        // There is no speech to pause during the conversion; Stop stays enabled to cancel it.
        actPause->setEnabled(false);
        return;
    }
    // Nothing was written (the speech failed at once): there is no audio to convert.
    QFile::remove(WavFileName);
    SetBusy(false);
}

void TBandForm::Mp3StepDone(const TMp3Result &Result)
{
    // A conversion's end, whether it succeeded or failed, makes the band idle.
    SetBusy(false);
    if (Result.ok)
        return;
    WriteLogFmt(u"MP3 conversion failed: %s"_s, Result.error);
    MsgError(Result.error);
}

void TBandForm::actPauseExecute()
{
    // The caption always names the next action: Resume while paused, Pause while speaking.
    if (m_speech->Paused()) {
        actPause->setText(u"Pause"_s);
        m_speech->Resume();
    } else {
        actPause->setText(u"Resume"_s);
        m_speech->Pause();
    }
}

void TBandForm::actStopExecute()
{
    // Stop serves three things, checked in order: a correction pass, then a conversion, then the
    // speech.
    if (m_correction) {
        m_correction->Cancel();
        return;
    }
    if (isConverting()) {
        WriteLogFmt(u"MP3 conversion stopped: %s"_s, m_mp3.cancel().error);
        // The band is made idle here, after the cancel has returned.
        SetBusy(false);
        return;
    }
    actPause->setText(u"Pause"_s);
    // Resuming first matters: msMainStop ignores a stop while Paused() holds, so a paused reading
    // stopped as it is would leave the band busy.
    if (m_speech->Paused())
        m_speech->Resume();
    m_speech->Stop();
}

void TBandForm::pmOptionsPopup()
{
    // Options that change the reading are enabled only when no speech is running and no conversion
    // is under way.
    const bool stopped = m_speech->Stopped() && !isConverting();
    const bool voice = VocIdx() >= 0 && m_speech->CurEngineVer() != sapiError;
    const TSAPIVersion family = m_speech->CurEngineVer();
    miIgnoreChars->setEnabled(stopped);
    miIgnoreChars->setChecked(GetOptChk(u"chkIgnoreChars"_s, false));
    miPronCorrs->setEnabled(stopped);
    miPronCorrs->setChecked(GetOptChk(u"chkPronEditor"_s, false));
    miMini->setChecked(AppConfig->GetBool(kMiniIEBar, false, kSwitchs));

    // Speed can change during a reading only for a SAPI 5 voice. Pitch is offered only for a SAPI
    // 4 voice, and only when stopped.
    miSpd->menuAction()->setEnabled(voice && (family == sapi5 || stopped));
    miPit->menuAction()->setEnabled(voice && family == sapi4 && stopped);
    // Without a usable voice, the speed and pitch titles keep their last text.
    if (voice) {
        m_voices->rereadStored();
        const int s = m_voices->speed();
        const int p = m_voices->pitch();
        miSpd->setTitle(u"Speed (%1)"_s.arg(s));
        miPit->setTitle(u"Pitch (%1)"_s.arg(p));
        // Increase and Decrease are disabled at the ends of the range.
        miIncSpd->setEnabled(s < m_voices->maxSpeed());
        miDecSpd->setEnabled(s > m_voices->minSpeed());
        miIncPit->setEnabled(p < m_voices->maxPitch());
        miDecPit->setEnabled(p > m_voices->minPitch());
    }
    // The volume shows as its raw 0..65535 value.
    const int v = GetWaveOutVolume();
    miVol->setTitle(u"Volume (%1)"_s.arg(v));
    miIncVol->setEnabled(v < kMaxVolume);
    miDecVol->setEnabled(v > 0);
}

void TBandForm::StoreSpeed(int Value)
{
    m_voices->setSpeed(Value);
    // The speed reaches a running speech only when the settings allow it at once; otherwise
    // applyToSpeech carries it to the next reading.
    if (m_voices->appliesSpeedAtOnce())
        m_speech->SetSpeed(static_cast<quint32>(m_voices->speed()));
}

void TBandForm::StorePitch(int Value)
{
    m_voices->setPitch(Value);
}

void TBandForm::StepSpeed(int Direction)
{
    m_voices->rereadStored();
    // A words-per-minute voice moves by a tenth of its range, a rate voice by one.
    const int step = m_voices->hasPitch() ? (m_voices->maxSpeed() - m_voices->minSpeed()) / 10 : 1;
    StoreSpeed(m_voices->speed() + Direction * step);
}

void TBandForm::StepPitch(int Direction)
{
    m_voices->rereadStored();
    // A pitch range of 0..100 gives a step of 10, up or down.
    StorePitch(m_voices->pitch()
               + Direction * ((m_voices->maxPitch() - m_voices->minPitch()) / 10));
}

void TBandForm::miIncSpdClick()
{
    StepSpeed(1);
}

void TBandForm::miDecSpdClick()
{
    StepSpeed(-1);
}

void TBandForm::miMaxSpdClick()
{
    StoreSpeed(m_voices->maxSpeed());
}

void TBandForm::miDefSpdClick()
{
    StoreSpeed(m_voices->defSpeed());
}

void TBandForm::miMinSpdClick()
{
    StoreSpeed(m_voices->minSpeed());
}

void TBandForm::miIncPitClick()
{
    StepPitch(1);
}

void TBandForm::miDecPitClick()
{
    StepPitch(-1);
}

void TBandForm::miMaxPitClick()
{
    StorePitch(m_voices->maxPitch());
}

void TBandForm::miDefPitClick()
{
    StorePitch(m_voices->defPitch());
}

void TBandForm::miMinPitClick()
{
    StorePitch(m_voices->minPitch());
}

void TBandForm::miIncVolClick()
{
    // The new volume is clamped to the range: 62000 + 6553 = 68553 becomes 65535.
    SetWaveOutVolume(ClampInt(GetWaveOutVolume() + kVolumeStep, 0, kMaxVolume));
}

void TBandForm::miDecVolClick()
{
    SetWaveOutVolume(ClampInt(GetWaveOutVolume() - kVolumeStep, 0, kMaxVolume));
}

void TBandForm::miMaxVolClick()
{
    SetWaveOutVolume(kMaxVolume);
}

void TBandForm::miDefVolClick()
{
    // The default is half of kMaxVolume, rounded down.
    SetWaveOutVolume(32767);
}

void TBandForm::miMinVolClick()
{
    SetWaveOutVolume(0);
}

void TBandForm::miIgnoreCharsClick()
{
    // A triggered checkable item has already flipped its check, so the option receives the new
    // state.
    SetOptChk(u"chkIgnoreChars"_s, miIgnoreChars->isChecked());
}

void TBandForm::miPronCorrsClick()
{
    SetOptChk(u"chkPronEditor"_s, miPronCorrs->isChecked());
}

void TBandForm::miMiniClick()
{
    // The flag is stored first, because ApplyMiniMode reads it back from the config.
    AppConfig->SetBool(kMiniIEBar, miMini->isChecked(), kSwitchs);
    ApplyMiniMode();
}

void TBandForm::ApplyMiniMode()
{
    const bool mini = AppConfig->GetBool(kMiniIEBar, false, kSwitchs);
    const Qt::ToolButtonStyle style = mini ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    // Mini mode leaves icons only; adjustSize then shrinks the band to fit.
    for (QToolButton *b : { tbORVDESK, tbTTX, ToolButton4, ToolButton5, tbOptions, tbHome })
        b->setToolButtonStyle(style);
    adjustSize();
}

void TBandForm::miOpenOutDirClick()
{
    // Opens the folder chosen in the options, or OutputDir when none is set.
    ShellOpen(GetOptStr(u"edtOutDir"_s, OutputDir), u"Open"_s, SW_SHOWMAXIMIZED);
}

void TBandForm::tbORVDESKClick()
{
    if (!ShellOpen(AppDir + u"orvdesk"_s, u"Open"_s, SW_SHOWNORMAL))
        MsgError(u"Orvanta could not be started from %1."_s.arg(QDir::toNativeSeparators(AppDir)));
}

void TBandForm::tbOptionsClick()
{
    ShowBandOptions(this, actTTS->icon());
}

void TBandForm::tbHomeClick()
{
    if (!IE) {
        MsgError(u"There is no browser to show the home page in: the band was given no browser."_s);
        return;
    }
    // The flags, frame, post data and headers are all passed as a VT_I4 zero.
    VARIANT zero;
    zero.vt = VT_I4;
    zero.lVal = 0;
    // The URL goes to Navigate as a BSTR allocated here and freed right after the call.
    BSTR url = SysAllocString(HomePageUrl());
    const HRESULT hr = IE->Navigate(url, &zero, &zero, &zero, &zero);
    SysFreeString(url);
    if (FAILED(hr))
        MsgError(
            u"The browser could not open %1 (error %2)."_s.arg(HomePageUrl(), hresultText(hr)));
}
