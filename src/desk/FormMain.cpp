#include "FormMain.h"

#include "DefaultDocuments.h"
#include "DeskDocuments.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxClipMon.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxDialogs.h"
#include "VxFormLayout.h"
#include "VxImageList.h"
#include "VxLog.h"
#include "VxMainForm.h"
#include "VxMemo.h"
#include "VxMsgBox.h"
#include "VxNumbers.h"
#include "VxPageControl.h"
#include "VxShell.h"
#include "VxShortcut.h"
#include "VxStatusBar.h"
#include "VxTextFile.h"
#include "VxToolbar.h"
#include "VxTrackBar.h"
#include "VxTray.h"
#include "WaveOutVolume.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSessionManager>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

TfrmMain *frmMain = nullptr;

namespace {

// One row of the action list.
struct TActionDef
{
    QAction *TfrmMain::*Field;
    QStringView Name;
    QStringView Category;
    QStringView Caption;
    QStringView ShortCut;
    bool AutoCheck;
    bool Checked;
    QStringView Hint;
};

// The action list in list order; the order is each action's image index and hotkey index.
const TActionDef ActionDefs[] = {
    { &TfrmMain::actFileNew, u"actFileNew", u"File", u"New", u"Ctrl+N", false, false,
      u"Creates a new document" },
    { &TfrmMain::actFileOpen, u"actFileOpen", u"File", u"Open...", u"Ctrl+O", false, false,
      u"Opens an existing document" },
    { &TfrmMain::actFileClose, u"actFileClose", u"File", u"Close", u"Ctrl+T", false, false,
      u"Closes the current document" },
    { &TfrmMain::actFileCloseAll, u"actFileCloseAll", u"File", u"Close All", u"", false, false,
      u"Closes all documents" },
    { &TfrmMain::actFileCloseOthers, u"actFileCloseOthers", u"File", u"Close Others", u"", false,
      false, u"Closes all open documents except the current one" },
    { &TfrmMain::actFileSave, u"actFileSave", u"File", u"Save", u"Ctrl+S", false, false,
      u"Saves the current document" },
    { &TfrmMain::actFileSaveAll, u"actFileSaveAll", u"File", u"Save All", u"", false, false,
      u"Saves all documents" },
    { &TfrmMain::actFileSaveAs, u"actFileSaveAs", u"File", u"Save As...", u"Shift+Ctrl+S", false,
      false, u"Saves the current document with a new name" },
    { &TfrmMain::actFileOpenDocs, u"actFileOpenDocs", u"File", u"Browse Documents", u"", false,
      false, u"Opens the document directory" },
    { &TfrmMain::actFileOpenOutput, u"actFileOpenOutput", u"File", u"Browse Audio Output Files",
      u"", false, false, u"Opens the audio output directory" },
    { &TfrmMain::actFileExit, u"actFileExit", u"File", u"Exit", u"Alt+F4", false, false,
      u"Quits the application; prompts to save documents" },
    { &TfrmMain::actEditUndo, u"actEditUndo", u"Edit", u"Undo", u"Ctrl+Z", false, false,
      u"Reverts the last action" },
    { &TfrmMain::actEditCut, u"actEditCut", u"Edit", u"Cut", u"Ctrl+X", false, false,
      u"Cuts the selection and puts it on the Clipboard" },
    { &TfrmMain::actEditCopy, u"actEditCopy", u"Edit", u"Copy", u"Ctrl+C", false, false,
      u"Copies the selection and puts it on the Clipboard" },
    { &TfrmMain::actEditPaste, u"actEditPaste", u"Edit", u"Paste", u"Ctrl+V", false, false,
      u"Inserts Clipboard contents" },
    { &TfrmMain::actEditDel, u"actEditDel", u"Edit", u"Delete", u"", false, false,
      u"Erases the selection" },
    { &TfrmMain::actEditSelAll, u"actEditSelAll", u"Edit", u"Select All", u"Ctrl+A", false, false,
      u"Selects the entire document" },
    { &TfrmMain::actEditFind, u"actEditFind", u"Edit", u"&Find...", u"Ctrl+F", false, false,
      u"Finds the specified text" },
    { &TfrmMain::actEditReplace, u"actEditReplace", u"Edit", u"&Replace", u"Ctrl+R", false, false,
      u"Replaces specific text with different text" },
    { &TfrmMain::actEditWordWrap, u"actEditWordWrap", u"Edit", u"Word Wrap", u"", true, true,
      u"Toggles the word-wrap feature" },
    { &TfrmMain::actViewTbSpk, u"actViewTbSpk", u"View", u"Speak Toolbar", u"", true, true,
      u"Shows or hides the Speak toolbar" },
    { &TfrmMain::actViewTbVoc, u"actViewTbVoc", u"View", u"Voice Toolbar", u"", true, true,
      u"Shows or hides the Voice toolbar" },
    { &TfrmMain::actViewTbEdt, u"actViewTbEdt", u"View", u"Editor Toolbar", u"", true, false,
      u"Shows or hides the Editor toolbar" },
    { &TfrmMain::actViewSb, u"actViewSb", u"View", u"Status Bar", u"", true, true,
      u"Shows or hides the status bar" },
    { &TfrmMain::actViewCustTbSpk, u"actViewCustTbSpk", u"View", u"Customize Speak Toolbar...", u"",
      false, false, u"Customizes the Speak toolbar" },
    { &TfrmMain::actViewCustTbEdt, u"actViewCustTbEdt", u"View", u"Customize Editor Toolbar...",
      u"", false, false, u"Customizes the Editor toolbar" },
    { &TfrmMain::actViewMainWnd, u"actViewMainWnd", u"View", u"Main Window", u"", false, true,
      u"Shows or hides the main window" },
    { &TfrmMain::actViewMini, u"actViewMini", u"View", u"Floating Bar", u"", true, false,
      u"Shows or hides the floating bar" },
    { &TfrmMain::actViewCustMini, u"actViewCustMini", u"View", u"Customize Floating Bar...", u"",
      false, false, u"Customizes the floating bar" },
    { &TfrmMain::actSpchTTS, u"actSpchTTS", u"Speech", u"Speak", u"Ctrl+Alt+Z", false, false,
      u"Reads the current document aloud" },
    { &TfrmMain::actSpchPau, u"actSpchPau", u"Speech", u"Pause", u"Ctrl+Alt+X", false, false,
      u"Pauses or resumes the current reading or conversion" },
    { &TfrmMain::actSpchStop, u"actSpchStop", u"Speech", u"Stop", u"Ctrl+Alt+C", false, false,
      u"Stops the current reading or conversion" },
    { &TfrmMain::actSpchBwd, u"actSpchBwd", u"Speech", u"Backward", u"Ctrl+Alt+D", false, false,
      u"Skips a sentence backward (SAPI5 voices only)" },
    { &TfrmMain::actSpchFwd, u"actSpchFwd", u"Speech", u"Forward", u"Ctrl+Alt+F", false, false,
      u"Skips a sentence forward (SAPI5 voices only)" },
    { &TfrmMain::actSpchPrev, u"actSpchPrev", u"Speech", u"Previous", u"Ctrl+Alt+V", false, false,
      u"Sets the previous document as the current document" },
    { &TfrmMain::actSpchNext, u"actSpchNext", u"Speech", u"Next", u"Ctrl+Alt+B", false, false,
      u"Sets the next document as the current document" },
    { &TfrmMain::actSpchTTSPos, u"actSpchTTSPos", u"Speech", u"Speak from Cursor", u"Ctrl+Q", false,
      false, u"Reads text from cursor aloud" },
    { &TfrmMain::actSpchTTSSel, u"actSpchTTSSel", u"Speech", u"Speak Selected Text", u"Ctrl+W",
      false, false, u"Reads the selection aloud" },
    { &TfrmMain::actSpchTTSClip, u"actSpchTTSClip", u"Speech", u"Speak Clipboard", u"Ctrl+Alt+E",
      false, false, u"Reads Clipboard contents aloud" },
    { &TfrmMain::actSpchTTF, u"actSpchTTF", u"Speech", u"Speak to File", u"", false, false,
      u"Converts the current document into audio file" },
    { &TfrmMain::actSpchTTFPos, u"actSpchTTFPos", u"Speech", u"Speak from Cursor to File", u"",
      false, false, u"Converts text from cursor into audio file" },
    { &TfrmMain::actSpchTTFSel, u"actSpchTTFSel", u"Speech", u"Speak Selected Text to File", u"",
      false, false, u"Converts the selection into audio file" },
    { &TfrmMain::actSpchTTFClip, u"actSpchTTFClip", u"Speech", u"Speak Clipboard to File", u"",
      false, false, u"Converts Clipboard contents into audio file" },
    { &TfrmMain::actToolOptions, u"actToolOptions", u"Tools", u"Options...", u"", false, false,
      u"Sets the preferences" },
    { &TfrmMain::actToolWatchClipboard, u"actToolWatchClipboard", u"Tools", u"Watch Clipboard", u"",
      true, true, u"Monitor Clipboard contents" },
    { &TfrmMain::actToolKeyToSpeech, u"actToolKeyToSpeech", u"Tools",
      u"Typing speak letter by letter", u"", true, false,
      u"Reads the letter just typed immediately" },
    { &TfrmMain::actToolWordToSpeech, u"actToolWordToSpeech", u"Tools",
      u"Typing speak word by word", u"", true, false, u"Reads the word just typed immediately" },
    { &TfrmMain::actToolSentenceToSpeech, u"actToolSentenceToSpeech", u"Tools",
      u"Typing speak sentence by sentence", u"", true, false,
      u"Reads the sentence just typed immediately" },
    { &TfrmMain::actToolSpdUp, u"actToolSpdUp", u"Tools", u"Speed Up", u"Ctrl+Up", false, false,
      u"Increases the speed of the current voice" },
    { &TfrmMain::actToolSpdDown, u"actToolSpdDown", u"Tools", u"Speed Down", u"Ctrl+Down", false,
      false, u"Decreases the speed of the current voice" },
    { &TfrmMain::actToolSpdMax, u"actToolSpdMax", u"Tools", u"Speed Max", u"Ctrl+Home", false,
      false, u"Sets the speed of the current voice to maximum" },
    { &TfrmMain::actToolSpdMin, u"actToolSpdMin", u"Tools", u"Speed Min", u"Ctrl+End", false, false,
      u"Sets the speed of the current voice to minimum" },
    { &TfrmMain::actSpchDefSpd, u"actSpchDefSpd", u"Tools", u"Reset Speed", u"", false, false,
      u"Resets the speed of the voice to default" },
    { &TfrmMain::actSpchDefPit, u"actSpchDefPit", u"Tools", u"Reset Pitch", u"", false, false,
      u"Resets the pitch of the voice to default" },
    { &TfrmMain::actSpchShortPause, u"actSpchShortPause", u"Tools", u"Short Pause", u"Ctrl+1",
      false, false, u"Inserts a short pause into text" },
    { &TfrmMain::actSpchLongPause, u"actSpchLongPause", u"Tools", u"Long Pause", u"Ctrl+2", false,
      false, u"Inserts a long pause into text" },
    { &TfrmMain::actSpchWhisper, u"actSpchWhisper", u"Tools", u"Whisper", u"Ctrl+3", false, false,
      u"Sets the character of the voice to Whisper mode" },
    { &TfrmMain::actSpchMonotone, u"actSpchMonotone", u"Tools", u"Monotone", u"Ctrl+4", false,
      false, u"Sets the character of the voice to Monotone mode" },
    { &TfrmMain::actSpchNormal, u"actSpchNormal", u"Tools", u"Normal", u"Ctrl+5", false, false,
      u"Sets the character of the voice to Normal mode" },
    { &TfrmMain::actSpchEmp, u"actSpchEmp", u"Tools", u"Accent", u"Ctrl+6", false, false,
      u"Emphasizes the next word to be spoken" },
    { &TfrmMain::actSpchVol, u"actSpchVol", u"Tools", u"Volume", u"Ctrl+7", false, false,
      u"Sets the baseline speaking volume of the voice" },
    { &TfrmMain::actSpchSpd, u"actSpchSpd", u"Tools", u"Speed", u"Ctrl+8", false, false,
      u"Sets the baseline average talking speed of the voice to the specified number of words "
      u"per minute" },
    { &TfrmMain::actSpchPit, u"actSpchPit", u"Tools", u"Pitch", u"Ctrl+9", false, false,
      u"Sets the baseline pitch of the voice to the specified value in hertz" },
    { &TfrmMain::actHelpTopics, u"actHelpTopics", u"Help", u"Help Topics", u"F1", false, false,
      u"Lists help topics" },
    { &TfrmMain::actHelpTipOfDay, u"actHelpTipOfDay", u"Help", u"Tip of the Day", u"", false, false,
      u"Views Tip of the Day" },
    { &TfrmMain::actHelpEMail, u"actHelpEMail", u"Help", u"Contact Us", u"", false, false,
      u"Contacts us via emails" },
    { &TfrmMain::actHelpHome, u"actHelpHome", u"Help", u"Home Page", u"", false, false,
      u"Visits the offical website" },
    { &TfrmMain::actHelpVoc, u"actHelpVoc", u"Help", u"Get More Voices", u"", false, false,
      u"Download and install more free or commercial voices" },
    { &TfrmMain::actHelpAbout, u"actHelpAbout", u"Help", u"About...", u"", false, false,
      u"Displays program information, version number and copyright" },
};

// The design layouts of the two toolbars.
constexpr QStringView TbSpkLayout = u"actFileOpen;-;actSpchTTS;actSpchPau;actSpchStop;-;"
                                    u"actSpchBwd;actSpchFwd;-;actSpchPrev;actSpchNext;-;"
                                    u"actToolOptions";
constexpr QStringView TbEdtLayout = u"actFileNew;actFileOpen;-;actFileSave;actFileSaveAll;-;"
                                    u"actEditUndo;-;actEditCut;actEditCopy;actEditPaste;"
                                    u"actEditDel;-;actEditSelAll;-;actEditFind;actEditReplace;-;"
                                    u"actEditWordWrap";

// Fills a menu; a null entry is a separator.
void AddItems(QMenu *Menu, std::initializer_list<QAction *> Items)
{
    for (QAction *item : Items) {
        if (item)
            Menu->addAction(item);
        else
            Menu->addSeparator();
    }
}

QMenu *NewMenu(QWidget *Owner, const QString &Name, const QString &Title = {},
               const QString &Hint = {})
{
    auto *menu = new QMenu(Title, Owner);
    menu->setObjectName(Name);
    menu->setToolTipsVisible(true);
    if (!Hint.isEmpty())
        menu->menuAction()->setStatusTip(Hint);
    return menu;
}

// The document editor that has the focus, when it is one.
TMemo *FocusedMemo()
{
    return qobject_cast<TMemo *>(QApplication::focusWidget());
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent, TVxSpeech::TSoundCardFactory SoundCard)
    : QMainWindow(parent)
    , m_docs(std::make_unique<TDeskDocuments>())
    , m_soundCard(std::move(SoundCard))
{
    // The speech engines start meanwhile; the speech component is made near the end.
    TVxSpeech::prepareEngines();
    frmMain = this;
    setObjectName(u"frmMain"_s);
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPixelSize(11);
    setFont(tahoma);
    resize(700, 470);

    imgsActs = new TImageList(16, 16, this);
    imgsActs->setObjectName(u"imgsActs"_s);
    imgsActs32 = new TImageList(32, 32, this);
    imgsActs32->setObjectName(u"imgsActs32"_s);
    imgsMisc = new TImageList(16, 16, this);
    imgsMisc->setObjectName(u"imgsMisc"_s);

    CreateActions();
    CreateStatusBar();

    m_client = new QWidget(this);
    m_client->setObjectName(u"pnlClient"_s);
    auto *clientLayout = new QVBoxLayout(m_client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    CreateCoolBar();
    clientLayout->addWidget(clbrMain);
    pcMain = new TPageControl(m_client);
    pcMain->setObjectName(u"pcMain"_s);
    pcMain->setContextMenuPolicy(Qt::CustomContextMenu);
    clientLayout->addWidget(pcMain, 1);
    clientLayout->addStretch(0);
    setCentralWidget(m_client);
    m_client->installEventFilter(this);

    CreateMenus();

    tmrWord = new QTimer(this);
    tmrWord->setObjectName(u"tmrWord"_s);
    tmrWord->setInterval(100);
    tmrAR = new QTimer(this);
    tmrAR->setObjectName(u"tmrAR"_s);
    tmrAR->setInterval(1000);

    ConnectActions();
    // Everything named so far is designed; tabs, editors and voice items made later are not.
    MarkDesignedComponents(*this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::CreateActions()
{
    for (const TActionDef &def : ActionDefs) {
        auto *action = new QAction(def.Caption.toString(), this);
        action->setObjectName(def.Name.toString());
        action->setProperty("Category", def.Category.toString());
        action->setShortcut(TextToKeySequence(def.ShortCut.toString()));
        action->setStatusTip(def.Hint.toString());
        action->setToolTip(def.Hint.toString());
        action->setCheckable(def.AutoCheck || def.Checked);
        action->setChecked(def.Checked);
        this->*def.Field = action;
        actsMain.append(action);
    }
    addActions(actsMain);
}

void TfrmMain::CreateStatusBar()
{
    staMain = new TStatusBar(this);
    staMain->setObjectName(u"staMain"_s);
    staMain->AddPanel(400, u"Ready"_s);
    staMain->AddPanel(100);
    staMain->AddPanel(100);
    staMain->AddPanel(100);
    setStatusBar(staMain);
    prgMain = new QProgressBar(staMain->Panel(1));
    prgMain->setObjectName(u"prgMain"_s);
    prgMain->setTextVisible(false);
    auto *layout = new QHBoxLayout(staMain->Panel(1));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(prgMain);
    prgMain->hide();
}

void TfrmMain::CreateCoolBar()
{
    clbrMain = new QWidget(this);
    clbrMain->setObjectName(u"clbrMain"_s);
    // Two rows of bands: the toolbars above, the voice panel below. A toolbar keeps the width
    // of all its buttons rather than folding them into its overflow menu.
    auto *bands = new QVBoxLayout(clbrMain);
    bands->setContentsMargins(2, 2, 2, 2);
    bands->setSpacing(2);
    auto *toolbars = new QHBoxLayout;
    bands->addLayout(toolbars);

    tbSpk = new TToolbar(clbrMain);
    tbSpk->setObjectName(u"tbSpk"_s);
    tbSpk->setContextMenuPolicy(Qt::CustomContextMenu);
    tbSpk->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    toolbars->addWidget(tbSpk);

    pnlVoc = new QWidget(clbrMain);
    pnlVoc->setObjectName(u"pnlVoc"_s);
    pnlVoc->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *voc = new QHBoxLayout(pnlVoc);
    voc->setContentsMargins(0, 0, 0, 0);
    lblVoc = new QLabel(u"Voices:"_s, pnlVoc);
    lblVoc->setObjectName(u"lblVoc"_s);
    cbVoc = new TComboBox(pnlVoc);
    cbVoc->setObjectName(u"cbVoc"_s);
    cbVoc->setMaxVisibleItems(64);
    cbVoc->setToolTip(u"Sets the active voice"_s);
    cbVoc->setStatusTip(cbVoc->toolTip());
    auto newBar = [this](const QString &Name, int Min, int Max, const QString &Hint) {
        auto *bar = new TTrackBar(pnlVoc);
        bar->setObjectName(Name);
        bar->setRange(Min, Max);
        bar->setToolTip(Hint);
        bar->setStatusTip(Hint);
        bar->setMinimumWidth(80);
        return bar;
    };
    auto newLabel = [this](const QString &Name, const QString &Caption) {
        auto *label = new QLabel(Caption, pnlVoc);
        label->setObjectName(Name);
        return label;
    };
    lblSpd = newLabel(u"lblSpd"_s, u"Speed (100%):"_s);
    trkSpd = newBar(u"trkSpd"_s, 50, 250, u"Sets the reading speed of the current voice"_s);
    lblPit = newLabel(u"lblPit"_s, u"Pitch (100%):"_s);
    trkPit = newBar(u"trkPit"_s, 50, 400,
                    u"Sets the pitch (Hertz) of the current voice (SAPI4 voices only)"_s);
    lblVol = newLabel(u"lblVol"_s, u"Volume (100%):"_s);
    trkVol = newBar(u"trkVol"_s, 0, 100, u"Sets the global volume"_s);
    for (QWidget *w : { static_cast<QWidget *>(lblVoc), static_cast<QWidget *>(cbVoc),
                        static_cast<QWidget *>(lblSpd), static_cast<QWidget *>(trkSpd),
                        static_cast<QWidget *>(lblPit), static_cast<QWidget *>(trkPit),
                        static_cast<QWidget *>(lblVol), static_cast<QWidget *>(trkVol) })
        voc->addWidget(w);
    voc->addStretch(1);
    cbVoc->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbVoc->setMinimumContentsLength(20);
    bands->addWidget(pnlVoc);

    tbEdt = new TToolbar(clbrMain);
    tbEdt->setObjectName(u"tbEdt"_s);
    tbEdt->setContextMenuPolicy(Qt::CustomContextMenu);
    tbEdt->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    toolbars->addWidget(tbEdt);
    toolbars->addStretch(1);

    tbSpk->SetActions(TbSpkLayout.toString());
    tbEdt->SetActions(TbEdtLayout.toString());
}

void TfrmMain::CreateMenus()
{
    QMenuBar *mmMain = menuBar();
    mmMain->setObjectName(u"mmMain"_s);

    miFile = NewMenu(this, u"miFile"_s, u"&File"_s, u"File operations. New, Save, Close, etc."_s);
    AddItems(miFile,
             { actFileNew, actFileOpen, nullptr, actFileSave, actFileSaveAs, actFileSaveAll,
               nullptr, actFileClose, actFileCloseAll, actFileCloseOthers, nullptr, actFileOpenDocs,
               actFileOpenOutput, nullptr, actFileExit });
    miEdit = NewMenu(this, u"miEdit"_s, u"&Edit"_s, u"Edit operations. Cut, Copy, Undo, etc."_s);
    AddItems(miEdit,
             { actEditUndo, nullptr, actEditCut, actEditCopy, actEditPaste, actEditDel, nullptr,
               actEditSelAll, nullptr, actEditFind, actEditReplace, nullptr, actEditWordWrap });
    miView = NewMenu(this, u"miView"_s, u"&View"_s);
    AddItems(miView,
             { actViewTbSpk, actViewTbVoc, actViewTbEdt, actViewSb, nullptr, actViewCustTbSpk,
               actViewCustTbEdt, nullptr, actViewMini, actViewCustMini, nullptr, actViewMainWnd });
    miSpeech = NewMenu(this, u"miSpeech"_s, u"&Speech"_s,
                       u"Text to speech commands. Speak, Speak to File, Speak Clipboard, Pause, "
                       u"Stop, etc."_s);
    AddItems(miSpeech,
             { actSpchTTS, actSpchTTSPos, actSpchTTSSel, actSpchTTSClip, nullptr, actSpchTTF,
               actSpchTTFPos, actSpchTTFSel, actSpchTTFClip, nullptr, actSpchPau, actSpchStop,
               nullptr, actSpchBwd, actSpchFwd, actSpchPrev, actSpchNext });
    miVoc = NewMenu(this, u"miVoc"_s, u"Voices"_s, u"Select your favorite voice/speech engine"_s);

    const QString tagsTitle = u"Insert Control Tags (SAPI4)"_s;
    const QString tagsHint
        = u"Insert some control tags to improve the prosody of voice (SAPI4 voices only)"_s;
    auto fillTags = [this](QMenu *Menu) {
        AddItems(Menu,
                 { actSpchShortPause, actSpchLongPause, nullptr, actSpchWhisper, actSpchMonotone,
                   actSpchNormal, nullptr, actSpchEmp, nullptr, actSpchVol, actSpchSpd,
                   actSpchPit });
    };
    miTools = NewMenu(this, u"miTools"_s, u"&Tools"_s);
    AddItems(miTools,
             { actToolOptions, nullptr, actToolWatchClipboard, nullptr, actToolKeyToSpeech,
               actToolWordToSpeech, actToolSentenceToSpeech, nullptr, actToolSpdUp, actToolSpdDown,
               actToolSpdMax, actToolSpdMin, actSpchDefSpd, actSpchDefPit, nullptr });
    miTags = NewMenu(this, u"miTags"_s, tagsTitle, tagsHint);
    fillTags(miTags);
    miTools->addMenu(miTags);
    miHelp = NewMenu(this, u"miHelp"_s, u"&Help"_s, u"Help and contact information"_s);
    AddItems(miHelp,
             { actHelpTopics, actHelpTipOfDay, nullptr, actHelpEMail, actHelpHome, actHelpVoc,
               nullptr, actHelpAbout });
    for (QMenu *menu : { miFile, miEdit, miView, miSpeech, miVoc, miTools, miHelp })
        mmMain->addMenu(menu);

    pmMmo = NewMenu(this, u"pmMmo"_s);
    AddItems(pmMmo,
             { actSpchTTS, actSpchTTSPos, actSpchTTSSel, nullptr, actSpchPau, actSpchStop, nullptr,
               actSpchBwd, actSpchFwd, nullptr });
    miVoc2 = NewMenu(this, u"miVoc2"_s, u"Voices"_s, u"Select your favorite voice/speech engine"_s);
    pmMmo->addMenu(miVoc2);
    pmMmo->addSeparator();
    miTags2 = NewMenu(this, u"miTags2"_s, tagsTitle, tagsHint);
    fillTags(miTags2);
    pmMmo->addMenu(miTags2);
    AddItems(pmMmo,
             { nullptr, actEditCut, actEditCopy, actEditPaste, actEditDel, nullptr, actEditUndo,
               actEditSelAll });

    pmTTX = NewMenu(this, u"pmTTX"_s);
    AddItems(pmTTX,
             { actSpchTTSPos, actSpchTTSSel, actSpchTTSClip, nullptr, actSpchTTF, actSpchTTFPos,
               actSpchTTFSel, actSpchTTFClip });
    pmTab = NewMenu(this, u"pmTab"_s);
    AddItems(pmTab,
             { actFileNew, actFileOpen, nullptr, actFileSave, actFileSaveAs, actFileSaveAll,
               nullptr, actFileClose, actFileCloseAll, actFileCloseOthers, nullptr,
               actFileOpenDocs });

    pmTray = NewMenu(this, u"pmTray"_s);
    AddItems(pmTray,
             { actViewMainWnd, actViewMini, nullptr, actSpchTTS, actSpchTTSClip, actSpchPau,
               actSpchStop, actSpchBwd, actSpchFwd, actSpchPrev, actSpchNext, nullptr });
    miVoc3 = NewMenu(this, u"miVoc3"_s, u"Voices"_s);
    pmTray->addMenu(miVoc3);
    miSpd = NewMenu(this, u"miSpd"_s, u"Speed"_s);
    AddItems(
        miSpd,
        { actToolSpdUp, actToolSpdDown, actToolSpdMax, actToolSpdMin, nullptr, actSpchDefSpd });
    pmTray->addMenu(miSpd);
    AddItems(pmTray, { actToolOptions, actToolWatchClipboard, nullptr, actFileExit });

    // The toolbars' menus show the customise commands under the shorter caption.
    auto customize = [this](QAction *Target) {
        auto *item = new QAction(u"Customize..."_s, this);
        item->setStatusTip(Target->statusTip());
        item->setEnabled(Target->isEnabled());
        connect(Target, &QAction::changed, item,
                [item, Target] { item->setEnabled(Target->isEnabled()); });
        connect(item, &QAction::triggered, Target, &QAction::trigger);
        return item;
    };
    pmTbSpk = NewMenu(this, u"pmTbSpk"_s);
    AddItems(pmTbSpk, { actViewTbSpk, actViewTbVoc, actViewTbEdt, nullptr });
    pmTbEdt = NewMenu(this, u"pmTbEdt"_s);
    AddItems(pmTbEdt, { actViewTbSpk, actViewTbVoc, actViewTbEdt, nullptr });
    pmTbVoc = NewMenu(this, u"pmTbVoc"_s);
    AddItems(pmTbVoc, { actViewTbSpk, actViewTbVoc, actViewTbEdt });
    pmMini = NewMenu(this, u"pmMini"_s);
    AddItems(pmMini, { actViewMainWnd, actViewMini, nullptr });
    pmTbSpk->addAction(customize(actViewCustTbSpk));
    pmTbEdt->addAction(customize(actViewCustTbEdt));
    pmMini->addAction(customize(actViewCustMini));

    agVoc = new QActionGroup(this);
    agVoc2 = new QActionGroup(this);
    agVoc3 = new QActionGroup(this);

    auto popupAt = [](QWidget *Control, QMenu *Menu) {
        connect(Control, &QWidget::customContextMenuRequested, Menu,
                [Control, Menu](QPoint Pos) { Menu->popup(Control->mapToGlobal(Pos)); });
    };
    popupAt(tbSpk, pmTbSpk);
    popupAt(tbEdt, pmTbEdt);
    popupAt(pnlVoc, pmTbVoc);
    popupAt(pcMain, pmTab);
}

void TfrmMain::ConnectActions()
{
    using TExec = void (TfrmMain::*)();
    const std::pair<QAction *, TExec> handlers[] = {
        { actFileNew, &TfrmMain::actFileNewExecute },
        { actFileOpen, &TfrmMain::actFileOpenExecute },
        { actFileClose, &TfrmMain::actFileCloseExecute },
        { actFileCloseAll, &TfrmMain::actFileCloseAllExecute },
        { actFileCloseOthers, &TfrmMain::actFileCloseOthersExecute },
        { actFileSave, &TfrmMain::actFileSaveExecute },
        { actFileSaveAll, &TfrmMain::actFileSaveAllExecute },
        { actFileSaveAs, &TfrmMain::actFileSaveAsExecute },
        { actFileOpenDocs, &TfrmMain::actFileOpenDocsExecute },
        { actFileOpenOutput, &TfrmMain::actFileOpenOutputExecute },
        { actFileExit, &TfrmMain::actFileExitExecute },
        { actEditWordWrap, &TfrmMain::actEditWordWrapExecute },
        { actViewTbSpk, &TfrmMain::actViewTbSpkExecute },
        { actViewTbVoc, &TfrmMain::actViewTbVocExecute },
        { actViewTbEdt, &TfrmMain::actViewTbEdtExecute },
        { actViewSb, &TfrmMain::actViewSbExecute },
        { actViewMainWnd, &TfrmMain::actViewMainWndExecute },
        { actSpchTTS, &TfrmMain::actSpchTTSExecute },
        { actSpchPau, &TfrmMain::actSpchPauExecute },
        { actSpchStop, &TfrmMain::actSpchStopExecute },
        { actSpchBwd, &TfrmMain::actSpchBwdExecute },
        { actSpchFwd, &TfrmMain::actSpchFwdExecute },
        { actSpchPrev, &TfrmMain::actSpchPrevExecute },
        { actSpchNext, &TfrmMain::actSpchNextExecute },
        { actSpchTTSPos, &TfrmMain::actSpchTTSPosExecute },
        { actSpchTTSSel, &TfrmMain::actSpchTTSSelExecute },
        { actSpchTTSClip, &TfrmMain::actSpchTTSClipExecute },
        { actSpchTTF, &TfrmMain::actSpchTTFExecute },
        { actSpchTTFPos, &TfrmMain::actSpchTTFPosExecute },
        { actSpchTTFSel, &TfrmMain::actSpchTTFSelExecute },
        { actSpchTTFClip, &TfrmMain::actSpchTTFClipExecute },
        { actToolSpdUp, &TfrmMain::actToolSpdUpExecute },
        { actToolSpdDown, &TfrmMain::actToolSpdDownExecute },
        { actToolSpdMax, &TfrmMain::actToolSpdMaxExecute },
        { actToolSpdMin, &TfrmMain::actToolSpdMinExecute },
        { actSpchDefSpd, &TfrmMain::actSpchDefSpdExecute },
        { actSpchDefPit, &TfrmMain::actSpchDefPitExecute },
    };
    for (const auto &[action, exec] : handlers)
        connect(action, &QAction::triggered, this, exec);
    // The control tags' actions in the order of their tag numbers.
    const QAction *const tags[]
        = { actSpchShortPause, actSpchLongPause, actSpchWhisper, actSpchMonotone, actSpchNormal,
            actSpchEmp,        actSpchVol,       actSpchSpd,     actSpchPit };
    for (int n = 0; n < int(std::size(tags)); ++n)
        connect(tags[n], &QAction::triggered, this, [this, n] { InsertCtrlTag(n); });

    for (QAction *action : { actEditUndo, actEditCut, actEditCopy, actEditPaste, actEditDel,
                             actEditSelAll, actEditFind })
        connect(action, &QAction::triggered, this, [this, action] { EditAction(action); });
    connect(actHelpTopics, &QAction::triggered, this,
            [] { ShellOpen(AppDir + u"help.chm"_s, u"Open"_s, SW_SHOWMAXIMIZED); });

    connect(tmrWord, &QTimer::timeout, this, &TfrmMain::tmrWordTimer);
    connect(cbVoc, &QComboBox::activated, this, &TfrmMain::cbVocChange);
    connect(trkSpd, &QSlider::valueChanged, this, &TfrmMain::trkSpdChange);
    connect(trkPit, &QSlider::valueChanged, this, &TfrmMain::trkPitChange);
    connect(staMain, &TStatusBar::OnResize, this, &TfrmMain::staMainResize);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TfrmMain::ClipboardDataChanged, Qt::QueuedConnection);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmMain::CommitData);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TfrmMain::AppEvntsIdle);
    DisableUnbuiltActions();
}

void TfrmMain::DisableUnbuiltActions()
{
    for (QAction *action : { actEditReplace, actViewCustTbSpk, actViewCustTbEdt, actViewMini,
                             actViewCustMini, actToolOptions, actToolWatchClipboard,
                             actToolKeyToSpeech, actToolWordToSpeech, actToolSentenceToSpeech,
                             actHelpTipOfDay, actHelpEMail, actHelpHome, actHelpVoc, actHelpAbout })
        action->setEnabled(false);
}

void TfrmMain::InitDefHotkeys()
{
    mnDefHotkeys.Clear();
    for (QAction *action : std::as_const(actsMain))
        mnDefHotkeys.Add(KeySequenceToShortCut(action->shortcut()));
}

void TfrmMain::FormCreate()
{
    InitDefaultDocuments();
    InitMainForm(this);
    if (AppTray)
        AppTray->SetPopupMenu(pmTray);
    for (int i = 0; i < actsMain.size(); ++i)
        actsMain[i]->setProperty("ImageIndex", i);
    LoadActionIcons(*imgsActs, ImagesDir, actsMain);
    LoadActionIcons(*imgsActs32, ImagesDir, actsMain);
    VxLoadIcons(*imgsMisc, ImagesDir + u"misc.txt"_s);
    SetActionIcons(actsMain, *imgsActs, *imgsActs32);
    setWindowIcon(QIcon(ImagesDir + u"app.ico"_s));
    // The tray's picture while the clipboard is not watched (image 4 of the tab images' list).
    if (AppTray && imgsMisc->Count() > 4)
        AppTray->SetIcon(imgsMisc->Icon(4));

    prgMain->setValue(0);
    installEventFilter(this);
    InitDefHotkeys();

    tbSpk->InitCustomization(imgsActs32, imgsActs);
    tbSpk->SetIconOpt(TToolbar::ioLarge);
    tbSpk->SetTextOpt(TToolbar::toTop);
    tbEdt->InitCustomization(imgsActs32, imgsActs);
    tbEdt->SetIconOpt(TToolbar::ioSmall);
    tbEdt->SetTextOpt(TToolbar::toNone);

    {
        const QSignalBlocker blocker(trkVol);
        trkVol->setValue(static_cast<int>(std::lround(GetWaveOutVolume() * 100.0 / 65535.0)));
    }
    lblVol->setText(u"Volume (%1%):"_s.arg(trkVol->value()));
    connect(trkVol, &QSlider::valueChanged, this, &TfrmMain::trkVolChange);

    pcMain->TabDragEnabled = true;
    connect(pcMain, &TPageControl::OnTabDrop, this, &TfrmMain::pcMainOnTabDrop);
    connect(pcMain, &TPageControl::OnTabMClick, this, &TfrmMain::pcMainOnTabMClick);

    // The tabs show the document list: its changes become tabs, the user's choice of a tab
    // the current document.
    connect(m_docs.get(), &TDeskDocuments::docAdded, this, &TfrmMain::DocAdded);
    connect(m_docs.get(), &TDeskDocuments::docRemoved, this, &TfrmMain::DocRemoved);
    connect(m_docs.get(), &TDeskDocuments::mdfChanged, this, &TfrmMain::UpdTabImage);
    connect(m_docs.get(), &TDeskDocuments::docRenamed, this, [this](int i) {
        pcMain->setTabText(i, ExtractFileNameOnly(m_docs->FileName(i)));
        UpdCaptions();
    });
    connect(m_docs.get(), &TDeskDocuments::docIdxChanged, this, [this](int i) {
        pcMain->setCurrentIndex(i);
        pcMainChange();
    });
    LoadDocs();
    m_docs->SetDocIdx(ClampInt(AppConfig->GetInt(u"DocIdx"_s, 0, u"Numbers"_s), 0, DocCnt() - 1));
    connect(pcMain, &QTabWidget::currentChanged, m_docs.get(), &TDeskDocuments::SetDocIdx);
    pcMainChange();

    AppConfig->ReadStrings(u"Reminders"_s, &mssRmds);

    m_session = std::make_unique<TReadingSession>(*m_docs, static_cast<TReadingHost &>(*this),
                                                  m_soundCard);
    connect(m_session.get(), &TReadingSession::readStarted, this, &TfrmMain::ReadStarted);
    connect(m_session.get(), &TReadingSession::readEnded, this, &TfrmMain::ReadEnded);
    connect(m_session.get(), &TReadingSession::playbackChanged, this, &TfrmMain::StatusPlayback);
    connect(m_session.get(), &TReadingSession::converting, this, &TfrmMain::Converting);
    connect(m_session.get(), &TReadingSession::outputReady, this,
            [](const QString &Folder) { ShellOpen(Folder, u"Open"_s, SW_SHOWMAXIMIZED); });
    TVoiceSettings *voices = &m_session->Voices();
    for (auto changed : { &TVoiceSettings::voicesChanged, &TVoiceSettings::voiceChanged })
        connect(voices, changed, this, &TfrmMain::ShowVoice);
    connect(voices, &TVoiceSettings::speedChanged, this, &TfrmMain::ShowVoice);
    connect(voices, &TVoiceSettings::pitchChanged, this, &TfrmMain::ShowVoice);

    InitVocCtrls();

    if (GetOptChk(u"chkGreeting"_s, false))
        TextToX(GetOptStr(u"edtGreeting"_s, QString()), rtMisc, 0, false);

    try {
        cmMain = std::make_unique<TClipboardMonitor>(this);
        cmMain->SetActive(true);
    } catch (...) {
        LogCurrentException(this);
        cmMain.reset();
    }
    m_clipHasText = !QGuiApplication::clipboard()->text().isEmpty();

    LoadForm(*AppConfig, *this);
    actViewTbSpkExecute();
    actViewTbEdtExecute();
    actViewTbVocExecute();
    actViewSbExecute();
    for (TMemo *editor : findChildren<TMemo *>())
        editor->SetWordWrapEx(actEditWordWrap->isChecked());
    SetDropDownBtns();
    setAcceptDrops(true);
    StatusPlayback();
    Status(u"Welcome to Orvanta"_s);
    UpdOptCtrls();
}

bool TfrmMain::FormClose()
{
    return CloseDocs(-1, false);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (FormClose()) {
        m_closed = true;
        event->accept();
        // Closing the main window ends the program, whatever other window a pending request
        // (another instance asking for the front) may show again before the loop ends.
        QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

void TfrmMain::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    try {
        mnDefHotkeys.Clear();
        int d = -1;
        const QStringList stored = m_docs->StoredDocs(d);
        AppConfig->SetInt(u"DocIdx"_s, d, u"Numbers"_s);
        AppConfig->WriteStrings(u"Documents"_s, stored);
        AppConfig->WriteStrings(u"Reminders"_s, mssRmds);
        tmrWord->stop();
        m_session.reset();
        cmMain.reset();
        setAcceptDrops(false);
        SaveForm(*AppConfig, *this);
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmMain::FormDblClick()
{
    actFileNew->trigger();
}

void TfrmMain::actFileExitExecute()
{
    if (AppTray)
        AppTray->SetCloseToTray(false);
    close();
}

void TfrmMain::CommitData(QSessionManager &Manager)
{
    if (Manager.allowsInteraction()) {
        const bool closing = FormClose();
        Manager.release();
        if (!closing) {
            Manager.cancel();
            return;
        }
    }
    if (!AppConfig->UpdateFile())
        WriteLog(u"Session end: the configuration could not be written"_s);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // While hints are switched off the window watches every event of the application.
    if (m_hideHints && event->type() == QEvent::ToolTip)
        return true;
    if (watched == this && event->type() == QEvent::StatusTip) {
        const QString hint = static_cast<QStatusTipEvent *>(event)->tip();
        Status(hint);
        if (!hint.isEmpty() && m_session && m_session->ReadType() == rtNone
            && GetOptChk(u"chkHint"_s, false) && GetOptChk(u"chkReadHint"_s, false))
            TextToX(hint, rtMisc, 0, false);
        return true;
    }
    if (watched == m_client && event->type() == QEvent::MouseButtonDblClick) {
        // Clicks on the cool bar's empty parts reach the client area too; they create nothing.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (!clbrMain->isVisible() || !clbrMain->geometry().contains(at)) {
            FormDblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::EditAction(QAction *Sender)
{
    if (TMemo *memo = FocusedMemo()) {
        if (Sender == actEditUndo)
            memo->undo();
        else if (Sender == actEditCut)
            memo->cut();
        else if (Sender == actEditCopy)
            memo->copy();
        else if (Sender == actEditPaste)
            memo->paste();
        else if (Sender == actEditDel)
            memo->removeSelectedText();
        else if (Sender == actEditSelAll)
            memo->selectAll();
        else if (Sender == actEditFind) {
            QString what = memo->SelText();
            if (!InputQueryStr(u"Find what:"_s, what) || what.isEmpty())
                return;
            if (!memo->find(what)) {
                // The search starts again at the top; a failed one leaves the user's place.
                const int anchor = memo->anchorPosition();
                const int caret = memo->caretPosition();
                memo->SetSelStart(0);
                if (!memo->find(what)) {
                    memo->setCaretPosition(anchor);
                    memo->setCaretPosition(caret, true);
                    MsgInfo(u"Cannot find \"%1\""_s.arg(what), MB_OK | MB_ICONINFORMATION);
                }
            }
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        if (Sender == actEditUndo)
            edit->undo();
        else if (Sender == actEditCut)
            edit->cut();
        else if (Sender == actEditCopy)
            edit->copy();
        else if (Sender == actEditPaste)
            edit->paste();
        else if (Sender == actEditDel)
            edit->del();
        else if (Sender == actEditSelAll)
            edit->selectAll();
    }
}

void TfrmMain::ClipboardDataChanged()
{
    m_clipHasText = !QGuiApplication::clipboard()->text().isEmpty();
}

void TfrmMain::AppEvntsIdle()
{
    if (m_destroyed || !m_session)
        return;
    try {
        const int docs = DocCnt();
        const bool has = docs > 0;
        const int i = DocIdx();
        TMemo *ed = CurEditor();
        const TVxSpeech &speech = m_session->Speech();
        const bool idle = m_session->ReadType() == rtNone;
        const bool busy = !idle;
        const bool notDocRead = !IsDocRead(m_session->ReadType());
        const bool clip = m_clipHasText;
        const bool s4 = speech.CurEngineVer() == sapi4;
        const bool s5 = speech.CurEngineVer() == sapi5;
        const bool sel = has && idle && ed && ed->hasSelection();
        const bool tags = has && s4 && i != m_session->SpokenDoc();

        pcMain->setVisible(has);
        pcMain->TabDragEnabled = notDocRead && docs > 1;
        trkSpd->setEnabled(idle || s5);
        actToolSpdUp->setEnabled(trkSpd->isEnabled() && trkSpd->value() < speech.MaxSpeed());
        actToolSpdDown->setEnabled(trkSpd->isEnabled() && trkSpd->value() > speech.MinSpeed());
        actToolSpdMax->setEnabled(actToolSpdUp->isEnabled());
        actToolSpdMin->setEnabled(actToolSpdDown->isEnabled());
        trkPit->setEnabled(idle && s4);
        cbVoc->setEnabled(idle);
        for (QMenu *menu : { miVoc, miVoc2, miVoc3 })
            menu->setEnabled(idle);
        if (has && ed) {
            staMain->SetPanelText(
                2, u"Ln %1, Col %2"_s.arg(ed->caretLine() + 1).arg(ed->caretColumn() + 1));
            staMain->SetPanelText(3, u"Lines %1"_s.arg(ed->lineCount()));
        } else {
            staMain->SetPanelText(2, QString());
            staMain->SetPanelText(3, QString());
        }
        actFileSave->setEnabled(has && m_docs->IsMdf(i));
        actFileSaveAs->setEnabled(has);
        actFileSaveAll->setEnabled(m_docs->HasMdf());
        actFileClose->setEnabled(notDocRead && has);
        actFileCloseOthers->setEnabled(notDocRead && docs > 1);
        actFileCloseAll->setEnabled(notDocRead && has);
        actEditWordWrap->setEnabled(has);
        actViewMainWnd->setEnabled(AppTray && AppTray->Active());
        actViewMainWnd->setChecked(isVisible());
        actSpchTTS->setEnabled(has && idle);
        actSpchPau->setEnabled(busy);
        actSpchStop->setEnabled(busy);
        actSpchBwd->setEnabled(busy && s5);
        actSpchFwd->setEnabled(busy && s5);
        actSpchPrev->setEnabled(m_session->PrevEnabled());
        actSpchNext->setEnabled(m_session->NextEnabled());
        actSpchTTSPos->setEnabled(has && idle);
        actSpchTTSSel->setEnabled(sel);
        actSpchTTSClip->setEnabled(clip && idle);
        actSpchTTF->setEnabled(has && idle);
        actSpchTTFPos->setEnabled(has && idle);
        actSpchTTFSel->setEnabled(sel);
        actSpchTTFClip->setEnabled(clip && idle);
        for (QAction *action :
             { actSpchShortPause, actSpchLongPause, actSpchWhisper, actSpchMonotone, actSpchNormal,
               actSpchEmp, actSpchVol, actSpchSpd, actSpchPit })
            action->setEnabled(tags);
        actSpchDefSpd->setEnabled(idle || s5);
        actSpchDefPit->setEnabled(idle && s4);

        // The standard edit actions follow the focused editor.
        TMemo *memo = FocusedMemo();
        const bool writable = memo && !memo->isReadOnly();
        const bool selected = memo && memo->hasSelection();
        actEditUndo->setEnabled(writable && memo->isUndoAvailable());
        actEditCut->setEnabled(writable && selected);
        actEditCopy->setEnabled(selected);
        actEditPaste->setEnabled(writable && clip);
        actEditDel->setEnabled(writable && selected);
        actEditSelAll->setEnabled(memo && !memo->isEmpty());
        actEditFind->setEnabled(memo && !memo->isEmpty());
    } catch (...) {
        // A failed pass leaves the states set before the failure; the next pass tries again.
    }
}

void TfrmMain::UpdOptCtrls()
{
    try {
        m_hideHints = !GetOptChk(u"chkHint"_s, true);
        if (m_hideHints)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
        actToolKeyToSpeech->setChecked(GetOptChk(u"chkKeyToSpeech"_s, false));
        actToolWordToSpeech->setChecked(GetOptChk(u"chkWordToSpeech"_s, false));
        actToolSentenceToSpeech->setChecked(GetOptChk(u"chkSentenceToSpeech"_s, false));
        const TColor color = EditorColor();
        for (int i = 0; i < DocCnt(); ++i) {
            TMemo *editor = GetEditor(i);
            if (!editor)
                continue;
            if (i != m_session->SpokenDoc())
                SetEditorColor(editor, color);
            SetEditorFont(editor);
        }
        actToolWatchClipboard->setChecked(GetOptChk(u"chkWatchClipboard"_s, false));
        m_session->Speech().SetSAPI5TagsEnabled(GetOptChk(u"chkTag5"_s, true));
        m_session->Speech().SetSAPI4TagsEnabled(GetOptChk(u"chkTag4"_s, true));
        UpdSpdStatus();
        if (AppTray) {
            AppTray->SetActive(GetOptChk(u"chkTray"_s, true));
            AppTray->SetMinimizeToTray(GetOptChk(u"chkMinToTray"_s, false));
            AppTray->SetCloseToTray(GetOptChk(u"chkCloseToTray"_s, false));
        }
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmMain::SetDropDownBtns()
{
    for (TToolbar *bar : { tbSpk, tbEdt }) {
        for (int i = 0; i < bar->actions().size(); ++i) {
            QToolButton *button = bar->Button(i);
            if (button && button->defaultAction() == actSpchTTS) {
                button->setMenu(pmTTX);
                button->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
    }
}

void TfrmMain::actViewTbSpkExecute()
{
    tbSpk->setVisible(actViewTbSpk->isChecked());
    clbrMain->setVisible(actViewTbSpk->isChecked() || actViewTbVoc->isChecked()
                         || actViewTbEdt->isChecked());
}

void TfrmMain::actViewTbVocExecute()
{
    pnlVoc->setVisible(actViewTbVoc->isChecked());
    actViewTbSpkExecute();
}

void TfrmMain::actViewTbEdtExecute()
{
    tbEdt->setVisible(actViewTbEdt->isChecked());
    actViewTbSpkExecute();
}

void TfrmMain::actViewSbExecute()
{
    staMain->setVisible(actViewSb->isChecked());
}

void TfrmMain::actViewMainWndExecute()
{
    if (AppTray)
        AppTray->SwitchApp();
}
