/*
 * Builds the desk's main window and runs its life. The constructor makes the image lists, then the
 * actions from DeskActionDefs, the status bar, the cool bar, the page control and the menus, and
 * wires them up in ConnectActions; FormCreate then loads the documents, creates the reading
 * session and the parts that depend on it, and restores the saved form. While the window lives,
 * AppEvntsIdle recomputes every command's enabled state whenever the event loop is about to block
 * or a menu opens. Closing goes through TDocumentCommands::CloseDocs, and FormDestroy stores the
 * state once, guarded by m_destroyed.
 */
#include "FormMain.h"

#include "ActionHotkeys.h"
#include "ClipboardWatcher.h"
#include "DefaultDocuments.h"
#include "DeskActions.h"
#include "DeskAlarm.h"
#include "DeskDocuments.h"
#include "DeskViews.h"
#include "DocumentCommands.h"
#include "FormMini.h"
#include "FormOptions.h"
#include "TypingEcho.h"
#include "VoicePanel.h"
#include "VxApp.h"
#include "VxClipMon.h"
#include "VxClipText.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxEditCommands.h"
#include "VxFormLayout.h"
#include "VxHotkey.h"
#include "VxImageList.h"
#include "VxInstance.h"
#include "VxLog.h"
#include "VxMainForm.h"
#include "VxMemo.h"
#include "VxPageControl.h"
#include "VxShell.h"
#include "VxShortcut.h"
#include "VxStatusBar.h"
#include "VxTextFile.h"
#include "VxToolbar.h"
#include "VxTrackBar.h"
#include "VxTray.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSessionManager>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Set by the constructor, and cleared by the destructor only while it still points at that window.
TfrmMain *frmMain = nullptr;

namespace {

// The menu is owned by Owner and named Name. The hint goes on the menu's own action, so the menu
// bar shows it for the menu itself.
QMenu *NewMenu(QWidget *Owner, const QString &Name, const QString &Title = {},
               const QString &Hint = {})
{
    auto *menu = new QMenu(Title, Owner);
    menu->setObjectName(Name);
    menu->setToolTipsVisible(true);
    // An empty hint leaves the status tip unset, which keeps IsMenuHint from matching an empty
    // status panel.
    if (!Hint.isEmpty())
        menu->menuAction()->setStatusTip(Hint);
    return menu;
}

// The Edit menu's standard commands with their actions.
const std::pair<QAction * TfrmMain::*, TEditCommand> EditCommands[] = {
    { &TfrmMain::actEditUndo, TEditCommand::Undo },
    { &TfrmMain::actEditCut, TEditCommand::Cut },
    { &TfrmMain::actEditCopy, TEditCommand::Copy },
    { &TfrmMain::actEditPaste, TEditCommand::Paste },
    { &TfrmMain::actEditDel, TEditCommand::Delete },
    { &TfrmMain::actEditSelAll, TEditCommand::SelectAll },
    { &TfrmMain::actEditFind, TEditCommand::Find },
    { &TfrmMain::actEditReplace, TEditCommand::Replace },
};

// Whether Text is the hint of Menu or of one of its items.
bool IsMenuHint(const QMenu &Menu, const QString &Text)
{
    // An empty text never counts as a hint, because every item without a hint has an empty status
    // tip and would otherwise match a cleared panel.
    if (Text.isEmpty())
        return false;
    if (Menu.menuAction()->statusTip() == Text)
        return true;
    // The items include the actions of submenus, so a submenu's hint counts as this menu's hint as
    // well.
    const QList<QAction *> items = Menu.actions();
    return std::any_of(items.begin(), items.end(),
                       [&Text](const QAction *Item) { return Item->statusTip() == Text; });
}

} // namespace

// m_echo reads the session's read type through m_session, which stays null until FormCreate makes
// it, so the echo sees rtNone until then.
TfrmMain::TfrmMain(QWidget *parent, TVxSpeech::TSoundCardFactory SoundCard)
    : QMainWindow(parent)
    , m_docs(std::make_unique<TDeskDocuments>())
    , m_files(std::make_unique<TDocumentCommands>(*m_docs, [this](int i) { return GetEditor(i); }))
    , m_echo(std::make_unique<TTypingEcho>(
          [this] { return m_session ? m_session->ReadType() : rtNone; },
          [this](const QString &Text) { TextToX(Text, rtMisc, 0, false); }))
    , m_soundCard(std::move(SoundCard))
{
    // The speech engines start meanwhile; the speech component is made near the end.
    TVxSpeech::prepareEngines();
    // Set before any part is built and before FormCreate runs.
    frmMain = this;
    setObjectName(u"frmMain"_s);
    // All child widgets inherit an 11-pixel Tahoma font unless they set their own.
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPixelSize(11);
    setFont(tahoma);
    resize(700, 470);

    // Two lists hold the action icons, at 16 and 32 pixels, and a third 16-pixel list holds the
    // miscellaneous images; the window owns all three. FormCreate fills them.
    imgsActs = new TImageList(16, 16, this);
    imgsActs->setObjectName(u"imgsActs"_s);
    imgsActs32 = new TImageList(32, 32, this);
    imgsActs32->setObjectName(u"imgsActs32"_s);
    imgsMisc = new TImageList(16, 16, this);
    imgsMisc->setObjectName(u"imgsMisc"_s);

    // The actions come first, because CreateMenus looks them up by name in actsMain and
    // ConnectActions reaches them through their fields.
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
    // While pcMain is hidden (AppEvntsIdle hides it when there are no documents), this spacer
    // takes the free height, so the cool bar stays at the top.
    clientLayout->addStretch(0);
    setCentralWidget(m_client);
    // The client area's double-clicks are caught in eventFilter, where they create a new document.
    m_client->installEventFilter(this);

    CreateMenus();

    // tmrWord ticks every 100 ms and tmrAR every second with a precise timer. UpdOptCtrls starts
    // and stops tmrAR.
    tmrWord = new QTimer(this);
    tmrWord->setObjectName(u"tmrWord"_s);
    tmrWord->setInterval(100);
    tmrAR = new QTimer(this);
    tmrAR->setObjectName(u"tmrAR"_s);
    tmrAR->setInterval(1000);
    tmrAR->setTimerType(Qt::PreciseTimer);

    // ConnectActions also creates m_views. Everything built up to here is marked as designed
    // before FormCreate adds anything.
    ConnectActions();
    // Everything named so far is designed; tabs, editors and voice items made later are not.
    MarkDesignedComponents(*this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // FormDestroy returns at once when it has already run.
    FormDestroy();
    // The floating bar shows this window's actions: it goes first, also after a failed end.
    FreeMini();
    // Another window may have taken the global since this one set it; in that case the global is
    // left alone.
    if (frmMain == this)
        frmMain = nullptr;
}

// One QAction is made for each definition. It is written into the window field the definition
// names and appended to actsMain, so the list order matches the definitions' order.
void TfrmMain::CreateActions()
{
    for (const TActionDef &def : DeskActionDefs()) {
        auto *action = new QAction(def.Caption.toString(), this);
        action->setObjectName(def.Name.toString());
        action->setProperty("Category", def.Category.toString());
        action->setShortcut(TextToKeySequence(def.ShortCut.toString()));
        action->setStatusTip(def.Hint.toString());
        action->setToolTip(def.Hint.toString());
        // An action that starts checked is made checkable even when AutoCheck is false.
        action->setCheckable(def.AutoCheck || def.Checked);
        action->setChecked(def.Checked);
        // def.Field is a pointer to a member of TfrmMain, so this assigns the new action to that
        // named field.
        this->*def.Field = action;
        actsMain.append(action);
    }
    // Actions work by shortcut only when they belong to a widget, so all of them are added to the
    // window, including those that appear in no menu or toolbar.
    addActions(actsMain);
}

// Panel 0 holds the hint text, panel 1 the progress bar, panel 2 the caret's line and column, and
// panel 3 the line count. AppEvntsIdle fills panels 2 and 3.
void TfrmMain::CreateStatusBar()
{
    staMain = new TStatusBar(this);
    staMain->setObjectName(u"staMain"_s);
    staMain->AddPanel(400, u"Ready"_s);
    staMain->AddPanel(100);
    staMain->AddPanel(100);
    staMain->AddPanel(100);
    setStatusBar(staMain);
    // The progress bar fills panel 1 through a margin-less layout and stays hidden until it is
    // shown elsewhere.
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

    pnlVoc = new TVoicePanel(clbrMain);
    // The voice panel's controls are copied into the window's own fields, so the rest of the
    // window reaches them by these names.
    lblVoc = pnlVoc->lblVoc;
    cbVoc = pnlVoc->cbVoc;
    lblSpd = pnlVoc->lblSpd;
    trkSpd = pnlVoc->trkSpd;
    lblPit = pnlVoc->lblPit;
    trkPit = pnlVoc->trkPit;
    lblVol = pnlVoc->lblVol;
    trkVol = pnlVoc->trkVol;
    bands->addWidget(pnlVoc);

    tbEdt = new TToolbar(clbrMain);
    tbEdt->setObjectName(u"tbEdt"_s);
    tbEdt->setContextMenuPolicy(Qt::CustomContextMenu);
    tbEdt->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    toolbars->addWidget(tbEdt);
    // The stretch after the two toolbars keeps them at the left of their row.
    toolbars->addStretch(1);

    // The layout strings name the actions each toolbar shows; the actions must already exist at
    // this point.
    tbSpk->SetActions(TbSpkLayout.toString());
    tbEdt->SetActions(TbEdtLayout.toString());
}

// Menus are built in two passes. The first creates every menu, so the second can nest a submenu
// whatever its place in the definitions.
void TfrmMain::CreateMenus()
{
    QHash<QString, QMenu *> menus;
    for (const TMenuDef &def : DeskMenuDefs()) {
        QMenu *menu = NewMenu(this, def.Name.toString(), def.Title.toString(), def.Hint.toString());
        this->*def.Field = menu;
        menus.insert(def.Name.toString(), menu);
    }
    QHash<QString, QAction *> actions;
    for (QAction *action : std::as_const(actsMain))
        actions.insert(action->objectName(), action);
    for (const TMenuDef &def : DeskMenuDefs()) {
        QMenu *menu = this->*def.Field;
        // Each item is a separator "-", the name of a menu (added as a submenu), or otherwise the
        // name of an action. For example, the list "a;-;b" adds item a, a separator, then item b.
        for (QStringView item : def.Items.split(u';', Qt::SkipEmptyParts)) {
            if (item == u"-")
                menu->addSeparator();
            else if (QMenu *sub = menus.value(item.toString()))
                menu->addMenu(sub);
            else
                menu->addAction(actions.value(item.toString()));
        }
    }
    // The menu bar shows these seven menus in this fixed order; the other menus appear only as
    // submenus or popups.
    for (QMenu *menu : { miFile, miEdit, miView, miSpeech, miVoc, miTools, miHelp })
        menuBar()->addMenu(menu);
    menuBar()->setObjectName(u"mmMain"_s);

    // The toolbars' menus show the customise commands under the shorter caption.
    const std::pair<QMenu *, QAction *> customized[] = { { pmTbSpk, actViewCustTbSpk },
                                                         { pmTbEdt, actViewCustTbEdt },
                                                         { pmMini, actViewCustMini } };
    // Each toolbar popup gets a proxy "Customize..." item. It copies the command's hint, follows
    // its enabled state through the changed signal, and triggers the command when chosen.
    for (const auto &[menu, target] : customized) {
        auto *item = new QAction(u"Customize..."_s, this);
        item->setStatusTip(target->statusTip());
        item->setEnabled(target->isEnabled());
        connect(target, &QAction::changed, item,
                [item, t = target] { item->setEnabled(t->isEnabled()); });
        connect(item, &QAction::triggered, target, &QAction::trigger);
        menu->addAction(item);
    }

    const std::pair<QWidget *, QMenu *> popups[]
        = { { tbSpk, pmTbSpk }, { tbEdt, pmTbEdt }, { pnlVoc, pmTbVoc }, { pcMain, pmTab } };
    // A right-click on each control opens its popup at the click, mapped to screen coordinates.
    for (const auto &[control, menu] : popups)
        connect(control, &QWidget::customContextMenuRequested, menu,
                [c = control, m = menu](QPoint Pos) { m->popup(c->mapToGlobal(Pos)); });
}

void TfrmMain::ConnectActions()
{
    // Only definitions that have an Execute handler are connected to the window. The file commands
    // below go to m_files instead.
    for (const TActionDef &def : DeskActionDefs())
        if (def.Execute)
            connect(this->*def.Field, &QAction::triggered, this, def.Execute);
    const std::pair<QAction *, void (TDocumentCommands::*)()> fileCommands[] = {
        { actFileNew, &TDocumentCommands::actFileNewExecute },
        { actFileOpen, &TDocumentCommands::actFileOpenExecute },
        { actFileSave, &TDocumentCommands::actFileSaveExecute },
        { actFileSaveAs, &TDocumentCommands::actFileSaveAsExecute },
        { actFileSaveAll, &TDocumentCommands::actFileSaveAllExecute },
        { actFileClose, &TDocumentCommands::actFileCloseExecute },
        { actFileCloseAll, &TDocumentCommands::actFileCloseAllExecute },
        { actFileCloseOthers, &TDocumentCommands::actFileCloseOthersExecute },
    };
    for (const auto &[action, exec] : fileCommands)
        connect(action, &QAction::triggered, m_files.get(), exec);
    // The control tags' actions in the order of their tag numbers.
    const QAction *const tags[]
        = { actSpchShortPause, actSpchLongPause, actSpchWhisper, actSpchMonotone, actSpchNormal,
            actSpchEmp,        actSpchVol,       actSpchSpd,     actSpchPit };
    // The tag number passed is the action's index in this array; for example, actSpchEmp inserts
    // tag 5.
    for (int n = 0; n < int(std::size(tags)); ++n)
        connect(tags[n], &QAction::triggered, this, [this, n] { InsertCtrlTag(n); });

    // The Edit commands act on EditTarget, meaning the widget focused before a menu took the
    // focus, and share m_search.
    for (const auto &[action, command] : EditCommands)
        connect(this->*action, &QAction::triggered, this,
                [this, c = command] { RunEditCommand(c, EditTarget(), m_search); });
    // Focus moves into the menu bar or a menu are ignored, so m_editFocus keeps the widget that an
    // Edit command chosen from a menu should act on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *Now) {
        if (Now && !qobject_cast<QMenuBar *>(Now) && !qobject_cast<QMenu *>(Now))
            m_editFocus = Now;
    });
    // However a menu is opened, it shows the states of this moment; its hints go with it.
    for (QMenu *menu : findChildren<QMenu *>()) {
        // AppEvntsIdle runs just before each menu shows, so its items' enabled states match this
        // moment.
        connect(menu, &QMenu::aboutToShow, this, &TfrmMain::AppEvntsIdle);
        // The menu bar puts the menu's own hint back once the menu has closed, so its hints
        // are cleared after that; what a command chosen from the menu reported stays.
        connect(
            menu, &QMenu::aboutToHide, this,
            [this, menu] {
                // The slot is queued so it runs after the menu bar has put the hint back. The hint
                // is cleared only when no other popup is still open and the panel still shows one
                // of this menu's hints.
                if (!QApplication::activePopupWidget() && IsMenuHint(*menu, staMain->PanelText(0)))
                    Status(QString());
            },
            Qt::QueuedConnection);
    }
    // TDeskViews is handed the whole window. It is created after the actions and menus it can
    // reach.
    m_views = new TDeskViews(*this);
    const std::pair<QAction *, QString> echoes[]
        = { { actToolKeyToSpeech, u"chkKeyToSpeech"_s },
            { actToolWordToSpeech, u"chkWordToSpeech"_s },
            { actToolSentenceToSpeech, u"chkSentenceToSpeech"_s } };
    // The three echo commands only store their option; m_echo reads the option from there.
    for (const auto &[action, option] : echoes)
        connect(action, &QAction::triggered, this,
                [o = option](bool Checked) { SetOptChk(o, Checked); });

    connect(tmrWord, &QTimer::timeout, this, &TfrmMain::tmrWordTimer);
    connect(tmrAR, &QTimer::timeout, this, &TfrmMain::tmrARTimer);
    connect(pnlVoc, &TVoicePanel::speedShown, this, &TfrmMain::StatusPlayback);
    connect(pnlVoc, &TVoicePanel::status, this, &TfrmMain::Status);
    connect(staMain, &TStatusBar::OnResize, this, &TfrmMain::staMainResize);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmMain::CommitData);
    // AppEvntsIdle runs each time the event loop is about to wait, so the enabled states follow
    // every change without being updated one by one.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TfrmMain::AppEvntsIdle);
}

void TfrmMain::FormCreate()
{
    // The default documents and the main-form setup come before anything that reads options or
    // icons.
    InitDefaultDocuments();
    InitMainForm(this);
    if (AppTray)
        AppTray->SetPopupMenu(pmTray);
    // Each action's ImageIndex is its position in actsMain, which is also the order in which the
    // icons are loaded into both lists.
    for (int i = 0; i < actsMain.size(); ++i)
        actsMain[i]->setProperty("ImageIndex", i);
    LoadActionIcons(*imgsActs, ImagesDir, actsMain);
    LoadActionIcons(*imgsActs32, ImagesDir, actsMain);
    VxLoadIcons(*imgsMisc, ImagesDir + u"misc.txt"_s);
    SetActionIcons(actsMain, *imgsActs, *imgsActs32);
    setWindowIcon(QIcon(ImagesDir + u"app.ico"_s));

    prgMain->setValue(0);
    // The window filters its own events, which is where hotkey and status-tip events are handled.
    installEventFilter(this);
    InitDefHotkeys(actsMain, mnDefHotkeys);

    tbSpk->InitCustomization(imgsActs32, imgsActs);
    tbSpk->SetIconOpt(TToolbar::ioLarge);
    tbSpk->SetTextOpt(TToolbar::toTop);
    tbEdt->InitCustomization(imgsActs32, imgsActs);
    tbEdt->SetIconOpt(TToolbar::ioSmall);
    tbEdt->SetTextOpt(TToolbar::toNone);

    pcMain->TabDragEnabled = true;
    connect(pcMain, &TPageControl::OnTabDrop, this, &TfrmMain::pcMainOnTabDrop);
    connect(pcMain, &TPageControl::OnTabMClick, this, &TfrmMain::pcMainOnTabMClick);

    // The tabs show the document list: its changes become tabs, the user's choice of a tab
    // the current document.
    connect(m_docs.get(), &TDeskDocuments::docAdded, this, &TfrmMain::DocAdded);
    connect(m_docs.get(), &TDeskDocuments::docRemoved, this, &TfrmMain::DocRemoved);
    connect(m_docs.get(), &TDeskDocuments::mdfChanged, this, &TfrmMain::UpdTabImage);
    connect(m_docs.get(), &TDeskDocuments::docRenamed, this, &TfrmMain::DocRenamed);
    // A change of current document selects its tab, refreshes through pcMainChange and moves the
    // keyboard focus into its editor.
    connect(m_docs.get(), &TDeskDocuments::docIdxChanged, this, [this](int i) {
        pcMain->setCurrentIndex(i);
        pcMainChange();
        // Typing goes to the document shown, never to the control next in line.
        if (TMemo *editor = CurEditor())
            editor->setFocus();
    });
    // The documents load before the tabs' currentChanged is connected. Tabs added and selected
    // while the first documents open therefore do not feed back into the document index, while the
    // documents still arriving in later slices do.
    m_files->LoadDocs();
    connect(pcMain, &TPageControl::currentChanged, m_docs.get(), &TDeskDocuments::SetDocIdx);
    // Brings the window up to date with whatever document is current after the first load.
    pcMainChange();

    AppConfig->ReadStrings(u"Reminders"_s, &mssRmds);

    // The reading session is created only after the documents are loaded, and the window serves as
    // its host.
    m_session = std::make_unique<TReadingSession>(*m_docs, static_cast<TReadingHost &>(*this),
                                                  m_soundCard);
    connect(m_session.get(), &TReadingSession::readStarted, this, &TfrmMain::ReadStarted);
    connect(m_session.get(), &TReadingSession::readEnded, this, &TfrmMain::ReadEnded);
    connect(m_session.get(), &TReadingSession::wordHeard, this, &TfrmMain::WordHeard);
    connect(m_session.get(), &TReadingSession::playbackChanged, this, &TfrmMain::StatusPlayback);
    connect(m_session.get(), &TReadingSession::converting, this, &TfrmMain::Converting);
    connect(m_session.get(), &TReadingSession::outputReady, this,
            [](const QString &Folder) { ShellOpen(Folder, u"Open"_s, SW_SHOWMAXIMIZED); });
    m_alarm = std::make_unique<TDeskAlarm>(*this);
    // The voice panel drives the three voice menus and the speed commands from the session's
    // voices.
    pnlVoc->Bind(m_session->Voices(), { miVoc, miVoc2, miVoc3 },
                 { actToolSpdUp, actToolSpdDown, actToolSpdMax, actToolSpdMin, miSpd });

    // The clipboard watcher holds references to the documents, the file commands and the session,
    // so it is created after all three.
    m_clipWatcher = std::make_unique<TClipboardWatcher>(
        *m_docs, *m_files, *m_session, *AppClipboard, [this](int i) { return GetEditor(i); });
    connect(m_clipWatcher.get(), &TClipboardWatcher::optionsChanged, this, &TfrmMain::UpdOptCtrls);

    // When the greeting option is set, its text is spoken once at start.
    if (GetOptChk(u"chkGreeting"_s, false))
        TextToX(GetOptStr(u"edtGreeting"_s, QString()), rtMisc, 0, false);

    // When the clipboard monitor fails to start, the failure is logged and the window runs without
    // it, with cmMain left null.
    try {
        cmMain = std::make_unique<TClipboardMonitor>(this);
        cmMain->SetActive(true);
        // Joined first, so what the clipboard held at start is not acted on.
        connect(cmMain.get(), &TClipboardMonitor::OnClipboardChange, this,
                &TfrmMain::cmMainClipboardChange);
    } catch (...) {
        LogCurrentException(this);
        cmMain.reset();
    }

    // The view commands run after LoadForm, so the bars and the status bar follow the checked
    // states of their actions as they stand at that point.
    LoadForm(*AppConfig, *this);
    actViewTbSpkExecute();
    actViewTbEdtExecute();
    actViewTbVocExecute();
    actViewSbExecute();
    // Word wrap is applied to every editor that exists now; editors made later are not covered by
    // this loop.
    for (TMemo *editor : findChildren<TMemo *>())
        editor->SetWordWrapEx(actEditWordWrap->isChecked());
    // Runs after the toolbars have their buttons, so the TTS button can receive its menu.
    SetDropDownBtns();
    LoadHotkeys(actsMain, *AppConfig, this);
    setAcceptDrops(true);
    StatusPlayback();
    Status(u"Welcome to Orvanta"_s);
    UpdOptCtrls();
    if (TMemo *editor = CurEditor())
        editor->setFocus();
}

bool TfrmMain::FormClose()
{
    // Skips no document (-1) and passes false for bDelete. It returns false when the user
    // cancelled or a save failed.
    return m_files->CloseDocs(-1, false);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (FormClose()) {
        // The close is accepted only when every document was settled; otherwise the event is
        // ignored and the window stays open.
        m_closed = true;
        event->accept();
        // The program ends: a later start no longer comes here, and a conversion under way
        // ends within milliseconds instead of holding the end up.
        BeginInstanceClose();
        m_files->CancelConversion();
        // Closing the main window ends the program, whatever other window a pending request
        // (another instance asking for the front) may show again before the loop ends.
        QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

void TfrmMain::FormDestroy()
{
    // The flag makes a second call a no-op and also stops AppEvntsIdle from touching parts that
    // are being torn down.
    if (m_destroyed)
        return;
    m_destroyed = true;
    try {
        UnregisterHotkeys(actsMain, this);
        mnDefHotkeys.Clear();
        // The open documents and the reminders are written before the session and the other parts
        // are released.
        m_files->StoreDocs();
        AppConfig->WriteStrings(u"Reminders"_s, mssRmds);
        tmrWord->stop();
        tmrAR->stop();
        m_alarm.reset();
        // The clipboard watcher holds a reference to the session, so it is reset before the
        // session.
        m_clipWatcher.reset();
        m_session.reset();
        cmMain.reset();
        setAcceptDrops(false);
        FreeMini();
        SaveForm(*AppConfig, *this);
    } catch (...) {
        // A failure skips the remaining steps, which is why the destructor calls FreeMini again.
        LogCurrentException(this);
    }
}

void TfrmMain::FormDblClick()
{
    actFileNew->trigger();
}

void TfrmMain::actFileExitExecute()
{
    // Turning off close-to-tray makes the close below end the program instead of hiding the
    // window.
    if (AppTray)
        AppTray->SetCloseToTray(false);
    close();
}

// When the session manager allows interaction, the documents are closed with the usual questions;
// a refusal cancels the session end.
void TfrmMain::CommitData(QSessionManager &Manager)
{
    if (Manager.allowsInteraction()) {
        const bool closing = FormClose();
        // The manager is released before a possible cancel, so the session is not held up waiting
        // for the window.
        Manager.release();
        if (!closing) {
            Manager.cancel();
            return;
        }
    }
    // When no interaction is allowed, nothing is asked, and only the configuration is written.
    if (!AppConfig->UpdateFile())
        WriteLog(u"Session end: the configuration could not be written"_s);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // While hints are switched off the window watches every event of the application.
    if (m_hideHints && event->type() == QEvent::ToolTip)
        return true;
    // Global hotkeys arrive as a custom event type and are dispatched to the matching action in
    // actsMain.
    if (watched == this && event->type() == THotkeyEvent::eventType()) {
        const auto *hotkey = static_cast<THotkeyEvent *>(event);
        WMHotKey(actsMain, hotkey->modifiers(), hotkey->virtualKey());
        return true;
    }
    // A hint is shown in panel 0. It is also spoken when it is not empty, nothing is being read,
    // and both the hint and read-hint options are on.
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
        // Coordinates are relative to the client area, which also holds the cool bar, so a
        // double-click inside a visible cool bar is passed on instead of creating a document.
        if (!clbrMain->isVisible() || !clbrMain->geometry().contains(at)) {
            FormDblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Returns the focused widget, or m_editFocus while the focus is in the menu bar or a menu.
QWidget *TfrmMain::EditTarget() const
{
    QWidget *focused = QApplication::focusWidget();
    if (qobject_cast<QMenuBar *>(focused) || qobject_cast<QMenu *>(focused))
        return m_editFocus;
    return focused;
}

void TfrmMain::AppEvntsIdle()
{
    // Does nothing before the session exists or once FormDestroy has started.
    if (m_destroyed || !m_session)
        return;
    try {
        const int docs = m_docs->DocCnt();
        const bool has = docs > 0;
        const int i = m_docs->DocIdx();
        TMemo *ed = CurEditor();
        const TVxSpeech &speech = m_session->Speech();
        const bool idle = m_session->ReadType() == rtNone;
        const bool busy = !idle;
        const bool notDocRead = !IsDocRead(m_session->ReadType());
        const bool clip = AppClipboard && AppClipboard->MayHaveText();
        const bool s4 = speech.CurEngineVer() == sapi4;
        const bool s5 = speech.CurEngineVer() == sapi5;
        const bool sel = has && idle && ed && ed->hasSelection();
        // Control tags are offered only for a SAPI4 engine, and only when the current document is
        // not the one being spoken. For example, with i equal to SpokenDoc, all nine tag actions
        // are disabled.
        const bool tags = has && s4 && i != m_session->SpokenDoc();

        pcMain->setVisible(has);
        // Tabs can be dragged only when no document is being read and there are at least two of
        // them.
        pcMain->TabDragEnabled = notDocRead && docs > 1;
        trkSpd->setEnabled(idle || s5);
        // With the speed track enabled, Speed Up stays available while the value is below MaxSpeed
        // and is disabled once it reaches it; Max follows Up and Min follows Down.
        actToolSpdUp->setEnabled(trkSpd->isEnabled() && trkSpd->value() < speech.MaxSpeed());
        actToolSpdDown->setEnabled(trkSpd->isEnabled() && trkSpd->value() > speech.MinSpeed());
        actToolSpdMax->setEnabled(actToolSpdUp->isEnabled());
        actToolSpdMin->setEnabled(actToolSpdDown->isEnabled());
        trkPit->setEnabled(idle && s4);
        cbVoc->setEnabled(idle);
        for (QMenu *menu : { miVoc, miVoc2, miVoc3 })
            menu->setEnabled(idle);
        if (has && ed) {
            // The caret position is zero-based, so a caret on the first line at the first column
            // shows "Ln 1, Col 1".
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
        actSpchPau->setEnabled(busy && !m_session->Converting());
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

        // Each Edit command is enabled according to the widget it would act on and whether the
        // clipboard may hold text.
        QWidget *focused = EditTarget();
        for (const auto &[action, command] : EditCommands)
            (this->*action)->setEnabled(EditCommandEnabled(command, focused, clip));
    } catch (...) {
        // A failed pass leaves the states set before the failure; the next pass tries again.
    }
}

void TfrmMain::UpdOptCtrls()
{
    try {
        // While hints are off, the window filters the whole application, so eventFilter swallows
        // every tooltip. The filter is removed again when hints are switched back on.
        m_hideHints = !GetOptChk(u"chkHint"_s, true);
        if (m_hideHints)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
        actToolKeyToSpeech->setChecked(GetOptChk(u"chkKeyToSpeech"_s, false));
        actToolWordToSpeech->setChecked(GetOptChk(u"chkWordToSpeech"_s, false));
        actToolSentenceToSpeech->setChecked(GetOptChk(u"chkSentenceToSpeech"_s, false));
        const TColor color = EditorColor();
        for (int i = 0; i < m_docs->DocCnt(); ++i) {
            // One editor's failure leaves the others to be refreshed.
            try {
                TMemo *editor = GetEditor(i);
                if (!editor)
                    continue;
                // The document being spoken keeps its colour; every other editor takes the current
                // editor colour.
                if (i != m_session->SpokenDoc())
                    SetEditorColor(editor, color);
                SetEditorFont(editor);
            } catch (...) {
                LogCurrentException(this);
            }
        }
        actToolWatchClipboard->setChecked(GetOptChk(u"chkWatchClipboard"_s, false));
        // Runs the watch command so that the clipboard watching follows the option just read.
        actToolWatchClipboardExecute();
        // The one-second timer runs only while the alarm or the reminder option is on.
        if (!GetOptChk(u"chkAlarm"_s, false) && !GetOptChk(u"chkRmd"_s, false))
            tmrAR->stop();
        else if (!tmrAR->isActive())
            tmrAR->start();
        m_session->Speech().SetSAPI5TagsEnabled(GetOptChk(u"chkTag5"_s, true));
        m_session->Speech().SetSAPI4TagsEnabled(GetOptChk(u"chkTag4"_s, true));
        pnlVoc->UpdSpdStatus();
        // Restoring the defaults stores a volume too.
        pnlVoc->LoadVolume();
        if (AppTray) {
            // The tray follows the three tray options, including whether closing and minimising
            // hide to the tray.
            AppTray->SetActive(GetOptChk(u"chkTray"_s, true));
            AppTray->SetMinimizeToTray(GetOptChk(u"chkMinToTray"_s, false));
            AppTray->SetCloseToTray(GetOptChk(u"chkCloseToTray"_s, false));
        }
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmMain::actToolOptionsExecute()
{
    try {
        // The options dialog is modal and lives on the stack; an exception is logged and the
        // window goes on.
        TfrmOptions form(*this, this);
        form.exec();
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmMain::SetDropDownBtns()
{
    // The mini form's toolbar is included only when the mini form exists.
    for (TToolbar *bar : { tbSpk, tbEdt, frmMini ? frmMini->Toolbar() : nullptr }) {
        if (!bar)
            continue;
        for (int i = 0; i < bar->actions().size(); ++i) {
            QToolButton *button = bar->Button(i);
            // Every button showing the TTS action becomes a split button whose arrow opens pmTTX.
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
    // The cool bar is hidden only when none of its three bands is shown.
    clbrMain->setVisible(actViewTbSpk->isChecked() || actViewTbVoc->isChecked()
                         || actViewTbEdt->isChecked());
}

void TfrmMain::actViewTbVocExecute()
{
    pnlVoc->setVisible(actViewTbVoc->isChecked());
    // Each band command ends here, so the cool bar's visibility is worked out in one place.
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
    // Does nothing without a tray.
    if (AppTray)
        AppTray->SwitchApp();
}
