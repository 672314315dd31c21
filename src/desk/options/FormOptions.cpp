/*
 * Builds the preferences dialog: a tree whose nodes carry page indices, and a notebook of eleven
 * pages made by the page makers. Each page's Changed signal sets one of five change flags, and
 * HookOtherChange ties the named controls to the general flag. A pass each time the event loop is
 * about to block lets pages update themselves, then enables OK and Apply only when every page
 * allows saving and some flag is set. It also disables the host's locked controls again.
 * SaveOptions first takes over any restored defaults, then saves each flagged list, the system
 * integration boxes and the form values, and finally writes the file.
 */
#include "FormOptions.h"

#include "AlarmPage.h"
#include "CaptionCheckBox.h"
#include "DefaultDocuments.h"
#include "HotkeysPage.h"
#include "Notebook.h"
#include "OptionPages.h"
#include "OptionsHost.h"
#include "PronPage.h"
#include "RemindersPage.h"
#include "SystemIntegration.h"
#include "VoicesPage.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxDirEdit.h"
#include "VxFormLayout.h"
#include "VxLog.h"
#include "VxMsgBox.h"
#include "VxSpinEdit.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Serves both as the dialog's object name and as the config section the shown page index is
// written to.
const QString OptionsSection = u"frmOptions"_s;

// Text labels the tree node; Caption becomes the window title of the page's holder widget.
struct TPageNode
{
    QStringView Text;
    // The node it hangs under, -1 for a top node.
    int Parent;
    QStringView Caption;
};

// The tree's nodes in page order: a node's position in the expanded tree is its page.
constexpr std::array<TPageNode, OptionsPageCount> PageNodes { {
    { u"General Options", -1, u"General Options" },
    { u"Audio Output", 0, u"Audio Output" },
    { u"Clipboard", 0, u"Clipboard" },
    { u"Voices", 0, u"Voices" },
    { u"Hotkeys", 0, u"Hotkeys" },
    { u"Speech Control", -1, u"Speech Control" },
    { u"Pronunciation Editor", 5, u"Pronunciation" },
    { u"Control Tags", 5, u"Control Tags" },
    { u"Misc", -1, u"Misc" },
    { u"Talking Alarm Clock", 8, u"Alarm" },
    { u"Talking Reminders", 8, u"Reminders" },
} };

// The list sections the defaults never replace: they hold what the user made.
bool IsUserList(const QString &Section)
{
    // Section names are compared without regard to case.
    return Section.compare(u"PronunciationCorrections"_s, Qt::CaseInsensitive) == 0
        || Section.compare(u"Reminders"_s, Qt::CaseInsensitive) == 0;
}

// Every key of Defaults takes its value in Store, and in the file at the next write even where
// another program changed it meanwhile; keys Defaults lacks stay as they are.
void TakeOverDefaults(const TVxConfig &Defaults, TVxConfig &Store)
{
    QStringList sections;
    Defaults.ReadSections(&sections);
    for (const QString &section : std::as_const(sections)) {
        if (IsUserList(section))
            continue;
        QStringList keys;
        Defaults.ReadSection(section, &keys);
        for (const QString &key : std::as_const(keys)) {
            Store.WriteString(section, key, Defaults.ReadString(section, key, QString()));
            Store.MarkChanged(section, key);
        }
    }
}

// Rethrows the exception in flight to read its message, so it must be called only inside a catch
// handler; with none active, throw; calls std::terminate.
QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QObject::tr("Unknown error.");
    }
}

} // namespace

// The order must match PageNodes and the fixed indices used by CreatePages and SaveOptions: 3
// voices, 4 hotkeys, 6 pronunciation, 10 reminders.
const TOptionsPageMakers OptionsPageMakers {
    MakeGeneralPage,    MakeAudioPage,    MakeClipboardPage, MakeVoicesPage,
    THotkeysPage::Make, MakeSpchCtrlPage, MakePronPage,      MakeCtrlTagsPage,
    MakeMiscPage,       MakeAlarmPage,    MakeRemindersPage,
};

TfrmOptions::TfrmOptions(TOptionsHost &Host, QWidget *parent, const TOptionsPageMakers &Makers)
    : QDialog(parent)
    , m_host(Host)
{
    setObjectName(OptionsSection);
    setWindowTitle(u"Preferences"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    tvMain = new QTreeWidget(this);
    tvMain->setObjectName(u"tvMain"_s);
    tvMain->setHeaderHidden(true);
    tvMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvMain->setSelectionMode(QAbstractItemView::SingleSelection);
    QList<QTreeWidgetItem *> nodes;
    // A child's parent is looked up in nodes by its page index, so every parent must come earlier
    // in PageNodes. For example, "Talking Alarm Clock" (9) hangs under node 8, "Misc".
    for (int i = 0; i < OptionsPageCount; ++i) {
        const TPageNode &n = PageNodes[i];
        auto *node
            = n.Parent < 0 ? new QTreeWidgetItem(tvMain) : new QTreeWidgetItem(nodes[n.Parent]);
        node->setText(0, n.Text.toString());
        // The page index kept under Qt::UserRole is what tvMainChange and LoadOptions read to map
        // a node to its page.
        node->setData(0, Qt::UserRole, i);
        nodes.append(node);
    }
    tvMain->setFixedWidth(185);

    nbMain = new TNotebook(this);
    nbMain->setObjectName(u"nbMain"_s);
    CreatePages(Makers);

    btnDef = new QPushButton(u"Restore Default Settings..."_s, this);
    btnDef->setObjectName(u"btnDef"_s);
    btnOK = new QPushButton(u"&Ok"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    Button3 = new QPushButton(u"&Cancel"_s, this);
    Button3->setObjectName(u"Button3"_s);
    btnApply = new QPushButton(u"&Apply"_s, this);
    btnApply->setObjectName(u"btnApply"_s);
    btnApply->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(tvMain, 0, 0);
    grid->addWidget(nbMain, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(Button3);
    buttons->addWidget(btnApply);
    grid->addWidget(btnDef, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(645, 400);

    connect(tvMain, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Node) { tvMainChange(Node); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    connect(btnApply, &QPushButton::clicked, this, [this] { btnOKClick(btnApply); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDef, &QPushButton::clicked, this, &TfrmOptions::btnDefClick);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TfrmOptions::AppEvntsIdle);
    // The pages must exist before this search, since the caption boxes and the locked controls
    // live inside them.
    const QList<TCaptionCheckBox *> captionBoxes = findChildren<TCaptionCheckBox *>();
    for (const QString &name : Host.OptLockedControls()) {
        // A name that matches no widget is logged and skipped, and the rest of the list is still
        // processed.
        auto *locked = qobject_cast<QWidget *>(FindDesignedComponent(*this, name));
        if (!locked) {
            WriteLogFmt(u"Preferences: no control %s to disable"_s, name);
            continue;
        }
        m_locked.append(locked);
        // A box in a locked group's caption line goes with the group, as the user sees it.
        for (TCaptionCheckBox *box : captionBoxes)
            if (box->Group() == locked || locked->isAncestorOf(box->Group()))
                m_locked.append(box);
    }

    // FormCreate runs last so that loading sees every page, and the controls are hooked only after
    // their values are set.
    FormCreate();
}

TfrmOptions::~TfrmOptions()
{
    FormDestroy();
}

void TfrmOptions::CreatePages(const TOptionsPageMakers &Makers)
{
    for (int i = 0; i < OptionsPageCount; ++i) {
        auto *holder = new QWidget(nbMain);
        holder->setWindowTitle(PageNodes[i].Caption.toString());
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        // The page goes into a holder with zero margins, and the notebook gets the holder, not the
        // page. m_pages keeps the page itself.
        TOptionsPage *page = Makers[i](m_host, holder);
        layout->addWidget(page);
        nbMain->addWidget(holder);
        m_pages[i] = page;
        // Picks which flag this page's Changed signal sets. For example, page 4 sets
        // mbHotkeyChanged and page 2 sets mbOtherChanged.
        bool TfrmOptions::*flag = i == 3 ? &TfrmOptions::mbVocChanged
            : i == 4                     ? &TfrmOptions::mbHotkeyChanged
            : i == 6                     ? &TfrmOptions::mbPronChanged
            : i == 10                    ? &TfrmOptions::mbRmdChanged
                                         : &TfrmOptions::mbOtherChanged;
        connect(page, &TOptionsPage::Changed, this, [this, flag] { this->*flag = true; });
    }
}

TOptionsPage *TfrmOptions::Page(int Index) const
{
    // at() throws std::out_of_range for an index outside 0 to 10.
    return m_pages.at(static_cast<size_t>(Index));
}

void TfrmOptions::FormCreate()
{
    // Order matters here. Values are loaded before HookOtherChange, so filling the controls does
    // not mark them changed. ClearChangeFlags then drops any flags the pages' Changed signals set
    // while loading.
    InitDefaultDocuments();
    tvMain->expandAll();
    LoadOptions(*AppConfig);
    HookOtherChange();
    ClearChangeFlags();
}

void TfrmOptions::LoadOptions(TVxConfig &Store)
{
    // Pages load their own lists before LoadForm fills the named controls from Store.
    for (TOptionsPage *page : m_pages)
        page->LoadPage();
    LoadForm(Store, *this);
    // The boxes show what is installed, whatever the store says.
    if (QCheckBox *autoRun = findChild<QCheckBox *>(u"chkAutoRun"_s)) {
        autoRun->setChecked(IsAutoRunInstalled());
        mbAutoRunOld = autoRun->isChecked();
    }
    if (QCheckBox *context = findChild<QCheckBox *>(u"chkContext"_s)) {
        context->setChecked(IsTxtContextMenuInstalled());
        mbContextOld = context->isChecked();
    }
    // Finds the tree node carrying the notebook's current index after LoadForm. If no node
    // matches, the first top node (page 0) is selected.
    const int shown = nbMain->currentIndex();
    QTreeWidgetItem *first = tvMain->topLevelItem(0);
    QTreeWidgetItem *node = first;
    for (QTreeWidgetItemIterator it(tvMain); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == shown)
            node = *it;
    tvMain->setCurrentItem(node);
    tvMainChange(node);
    // Recorded so that FormDestroy writes the page index only when the user moved to another page.
    m_shownPage = nbMain->currentIndex();
    ClearChangeFlags();
}

void TfrmOptions::FormDestroy()
{
    // FormDestroy is public as well as run by the destructor, so only its first call acts; the
    // flag also stops later idle passes.
    if (m_destroyed)
        return;
    m_destroyed = true;
    try {
        // The page the dialog opened on, in place of a stored one it does not have, is no
        // choice of the user's.
        if (nbMain->currentIndex() != m_shownPage)
            AppConfig->SetInt(u"nbMain.PageIndex"_s, nbMain->currentIndex(), OptionsSection);
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmOptions::HookOtherChange()
{
    for (QObject *comp : findChildren<QObject *>()) {
        // Controls without an object name, and cboAlarmStyle, are not tied to the general change
        // flag.
        if (comp->objectName().isEmpty() || comp->objectName() == u"cboAlarmStyle"_s)
            continue;
        // The first matching type wins, so each control gets at most one connection here. Objects
        // of other types are left unhooked.
        if (auto *check = qobject_cast<QCheckBox *>(comp))
            connect(check, &QCheckBox::toggled, this, &TfrmOptions::OtherChange);
        else if (auto *edit = qobject_cast<QLineEdit *>(comp))
            connect(edit, &QLineEdit::textChanged, this, &TfrmOptions::OtherChange);
        else if (auto *combo = qobject_cast<TComboBox *>(comp))
            connect(combo, &QComboBox::currentIndexChanged, this, &TfrmOptions::OtherChange);
        else if (auto *dir = qobject_cast<TVxDirEdit *>(comp))
            connect(dir, &TVxDirEdit::OnChange, this, &TfrmOptions::OtherChange);
        else if (auto *spin = qobject_cast<TVxSpinEdit *>(comp))
            connect(spin, &TVxSpinEdit::OnChange, this, &TfrmOptions::OtherChange);
    }
}

void TfrmOptions::OtherChange()
{
    mbOtherChanged = true;
}

void TfrmOptions::tvMainChange(QTreeWidgetItem *Node)
{
    // A null node, given when the tree has no current item, leaves the notebook as it is.
    if (Node)
        nbMain->SetPageIndex(Node->data(0, Qt::UserRole).toInt());
}

void TfrmOptions::AppEvntsIdle()
{
    if (m_destroyed)
        return;
    try {
        bool allowed = true;
        // UpdatePage runs only on pages the host enables rules for, but every page's AllowsSave
        // counts. One refusing page disables OK and Apply even when changes exist.
        for (int i = 0; i < OptionsPageCount; ++i) {
            if (m_host.OptRunsPageRules(i))
                m_pages[i]->UpdatePage();
            allowed = allowed && m_pages[i]->AllowsSave();
        }
        const bool canSave = allowed && AnyChangeFlag();
        btnOK->setEnabled(canSave);
        btnApply->setEnabled(canSave);
        // The locked controls are disabled after the pages update, so a page that enabled one in
        // this pass is overridden.
        for (QWidget *locked : std::as_const(m_locked))
            locked->setEnabled(false);
    } catch (...) {
        // A failed pass leaves the states set before the failure; the next pass tries again.
    }
}

// Sender tells OK, which closes the dialog on success, from Apply, which leaves it open.
void TfrmOptions::btnOKClick(const QPushButton *Sender)
{
    try {
        SaveOptions();
    } catch (...) {
        LogCurrentException(this);
        // The values stay in the controls; OK and Apply stay available to try again.
        mbOtherChanged = true;
        MsgError(tr("The preferences could not be saved.\n%1").arg(CurrentExceptionText()));
        return;
    }
    if (Sender == btnOK)
        accept();
}

void TfrmOptions::SaveOptions()
{
    // Cleared first. If a later step throws, btnOKClick sets it again so OK and Apply stay
    // enabled.
    mbOtherChanged = false;
    // Defaults are copied into AppConfig before the lists and SaveForm run, so the controls'
    // current values are written over them.
    if (m_defaults) {
        TakeOverDefaults(*m_defaults, *AppConfig);
        m_defaults.reset();
    }
    // Each list's flag is cleared once it is saved, so a failed list is saved again next time.
    if (mbVocChanged) {
        m_pages[3]->SavePage();
        mbVocChanged = false;
        // The host's voice controls are refreshed only after the voices list is saved.
        m_host.InitVocCtrls();
    }
    if (mbHotkeyChanged) {
        m_pages[4]->SavePage();
        mbHotkeyChanged = false;
    }
    if (mbPronChanged) {
        m_pages[6]->SavePage();
        mbPronChanged = false;
    }
    // Without reminders on the host, the reminders flag stays set and that page is not saved.
    if (mbRmdChanged && m_host.OptHasReminders()) {
        m_pages[10]->SavePage();
        mbRmdChanged = false;
    }
    // Acts only when the box differs from its state at load and the host allows it. The old state
    // is updated afterwards, so a second Apply does not repeat the call.
    if (const QCheckBox *autoRun = findChild<QCheckBox *>(u"chkAutoRun"_s);
        autoRun && autoRun->isChecked() != mbAutoRunOld && MayIntegrate()) {
        SetAutoRun(autoRun->isChecked());
        mbAutoRunOld = autoRun->isChecked();
    }
    if (const QCheckBox *context = findChild<QCheckBox *>(u"chkContext"_s);
        context && context->isChecked() != mbContextOld && MayIntegrate()) {
        SetTxtContextMenu(context->isChecked());
        mbContextOld = context->isChecked();
    }
    SaveForm(*AppConfig, *this);
    // A failed write throws with the store's write error, which btnOKClick shows; UpdOptCtrls is
    // then skipped.
    if (!AppConfig->UpdateFile())
        throw std::runtime_error(AppConfig->WriteError().toStdString());
    m_host.UpdOptCtrls();
}

bool TfrmOptions::MayIntegrate() const
{
    if (m_host.OptMayIntegrate())
        return true;
    WriteLog(u"Preferences: start at log-in and the text-file commands are left as they are: "
             u"they cannot be changed from inside another program."_s);
    return false;
}

void TfrmOptions::btnDefClick()
{
    try {
        if (!MsgConfirm(u"Are you sure you want to restore the default settings?"_s))
            return;
        const QString defFile = AppDir + u"config.def"_s;
        auto defaults = std::make_unique<TVxConfig>(defFile);
        // A missing file or a load error aborts before m_defaults or any control changes.
        if (!QFileInfo(defFile).isFile() || !defaults->LoadError().isEmpty()) {
            MsgError(
                tr("The default settings cannot be restored: %1 cannot be read.").arg(defFile));
            return;
        }
        m_defaults = std::move(defaults);
        // LoadOptions fills the controls from the defaults store and clears every flag. The pages
        // then reset their lists, and the general flag is set afterwards so OK and Apply become
        // available.
        LoadOptions(*m_defaults);
        for (TOptionsPage *page : m_pages)
            page->ResetPage();
        // The defaults are taken over by the next OK or Apply.
        mbOtherChanged = true;
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmOptions::ClearChangeFlags()
{
    mbOtherChanged = false;
    mbVocChanged = false;
    mbHotkeyChanged = false;
    mbPronChanged = false;
    mbRmdChanged = false;
}

// True when any of the five change flags is set; this gates OK and Apply in the idle pass.
bool TfrmOptions::AnyChangeFlag() const
{
    return mbOtherChanged || mbVocChanged || mbHotkeyChanged || mbPronChanged || mbRmdChanged;
}
