/*
 * Builds the hotkeys page: one list row per host action, in the host's order, so row i always
 * stands for action i and for default i. A row's check box marks its hotkey as global, and
 * CheckedRole records the last state the page accepted. The edit field shows the selected row's
 * shortcut; Set copies a typed one into the row after a duplicate check. ResetHotkeys restores
 * defaults, SaveHotkeys writes each row and throws listing the shortcuts that were refused, and
 * every user change emits Changed.
 */
#include "HotkeysPage.h"

#include "ActionHotkeys.h"
#include "OptionsHost.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxHotkey.h"
#include "VxListView.h"
#include "VxLog.h"
#include "VxMsgBox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Column indices of the list: the command with its check box, the shortcut text, and the
// description.
enum TColumn { colCommand, colHotkey, colHint };

// The check state the page last knew of, so a change of the row's text is not taken for one
// of its check box.
constexpr int CheckedRole = Qt::UserRole;

bool IsChecked(const QTreeWidgetItem *Item)
{
    return Item->checkState(colCommand) == Qt::Checked;
}

// Captures one key combination: each one typed replaces the last at once, where Qt's editor
// would wait a second for more and record up to four.
class THotkeyEdit final : public QKeySequenceEdit
{
public:
    using QKeySequenceEdit::QKeySequenceEdit;

protected:
    // Lets the base editor handle the key, then keeps only the first combination of the sequence
    // it holds. The clear runs under a signal blocker, so keySequenceChanged reports only the
    // final sequence.
    void keyPressEvent(QKeyEvent *e) override
    {
        QKeySequenceEdit::keyPressEvent(e);
        const QKeySequence keys = keySequence();
        if (keys.isEmpty())
            return;
        const QKeySequence first(keys[0]);
        {
            const QSignalBlocker blocker(this);
            clear();
        }
        setKeySequence(first);
    }
};

} // namespace

// The page is registered under the group name "grp04Hotkeys" with the caption " Hotkeys ".
THotkeysPage::THotkeysPage(TOptionsHost &Host, QWidget *parent)
    : TOptionsPage(u"grp04Hotkeys"_s, u" Hotkeys "_s, parent)
    , m_host(Host)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(u"To set a global hotkey, select its check box. To turn a global "
                             u"hotkey off, clear its check box."_s,
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);

    lvHotkey = new TListView(this);
    lvHotkey->setObjectName(u"lvHotkey"_s);
    lvHotkey->setHeaderLabels({ u"Command"_s, u"Hotkey"_s, u"Description"_s });
    lvHotkey->setColumnWidth(colCommand, 200);
    lvHotkey->setColumnWidth(colHotkey, 80);
    lvHotkey->setColumnWidth(colHint, 119);
    lvHotkey->setRootIsDecorated(false);
    lvHotkey->setSelectionMode(QAbstractItemView::SingleSelection);
    lvHotkey->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvHotkey->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvHotkey->header()->setSectionsClickable(false);
    layout->addWidget(lvHotkey, 1);

    auto *row = new QHBoxLayout;
    auto *hotkeyLabel = new QLabel(u"Hotkey:"_s, this);
    row->addWidget(hotkeyLabel);
    hkMain = new THotkeyEdit(this);
    hkMain->setObjectName(u"hkMain"_s);
    hotkeyLabel->setBuddy(hkMain);
    row->addWidget(hkMain, 1);
    btnHotkey = new QPushButton(u"&Set"_s, this);
    btnHotkey->setObjectName(u"btnHotkey"_s);
    btnHotkey->setEnabled(false);
    row->addWidget(btnHotkey);
    btnHotkeyDefault = new QPushButton(u"Reset..."_s, this);
    btnHotkeyDefault->setObjectName(u"btnHotkeyDefault"_s);
    row->addWidget(btnHotkeyDefault);
    layout->addLayout(row);

    connect(lvHotkey, &QTreeWidget::itemSelectionChanged, this, &THotkeysPage::lvHotkeySelectItem);
    // itemChanged fires for every change to a row's data; lvHotkeyItemChecked filters out anything
    // that is not a change to the check box.
    connect(lvHotkey, &QTreeWidget::itemChanged, this, &THotkeysPage::lvHotkeyItemChecked);
    connect(hkMain, &QKeySequenceEdit::keySequenceChanged, this, &THotkeysPage::hkMainChange);
    connect(btnHotkey, &QPushButton::clicked, this, &THotkeysPage::btnHotkeyClick);
    connect(btnHotkeyDefault, &QPushButton::clicked, this, &THotkeysPage::btnHotkeyDefaultClick);
}

THotkeysPage::~THotkeysPage() = default;

TOptionsPage *THotkeysPage::Make(TOptionsHost &Host, QWidget *Parent)
{
    return new THotkeysPage(Host, Parent);
}

// Blocks the list's signals so a programmatic check never reaches lvHotkeyItemChecked, and records
// the new state under CheckedRole.
void THotkeysPage::SetChecked(QTreeWidgetItem *Item, bool Checked)
{
    const QSignalBlocker blocker(lvHotkey);
    Item->setCheckState(colCommand, Checked ? Qt::Checked : Qt::Unchecked);
    Item->setData(colCommand, CheckedRole, Checked);
}

// Rebuilds every row under a signal blocker, so building raises no itemChanged. It ends by
// refreshing the edit field from the selection.
void THotkeysPage::LoadHotkeyList()
{
    const QSignalBlocker blocker(lvHotkey);
    lvHotkey->setUpdatesEnabled(false);
    lvHotkey->clear();
    for (const QAction *action : m_host.OptActions()) {
        auto *item = new QTreeWidgetItem(lvHotkey);
        item->setText(colCommand,
                      action->property("Category").toString() + u": "_s + action->text());
        item->setText(colHotkey, KeySequenceToText(action->shortcut()));
        item->setText(colHint, action->statusTip());
        // Rows are checkable but not editable in place; shortcuts change only through the Set
        // button.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        SetChecked(item, ActionHasHotkey(action));
    }
    // The descriptions are read whole, the list scrolling sideways where they are long.
    lvHotkey->setColumnWidth(
        colHint,
        std::max(lvHotkey->columnWidth(colHint),
                 static_cast<const QAbstractItemView *>(lvHotkey)->sizeHintForColumn(colHint)));
    lvHotkey->setUpdatesEnabled(true);
    lvHotkeySelectItem();
}

void THotkeysPage::ResetHotkeys()
{
    // A host without actions (the band) has no hotkeys to reset: nothing changes.
    if (m_host.OptActions().isEmpty())
        return;
    const TIntList defaults = m_host.OptDefHotkeys();
    // Only the first min(rows, defaults) rows are reset. For example, with five rows and three
    // defaults, rows 3 and 4 keep their shortcuts.
    for (int i = 0; i < lvHotkey->topLevelItemCount() && i < defaults.Count(); ++i) {
        QTreeWidgetItem *item = lvHotkey->topLevelItem(i);
        const QString text = ShortCutToText(TShortCut(defaults[i]));
        {
            const QSignalBlocker blocker(lvHotkey);
            item->setText(colHotkey, text);
        }
        // A row without a shortcut cannot stay system-wide; any other row the user checked
        // keeps its check.
        if (IsCtrlAltShortcut(text))
            SetChecked(item, true);
        else if (text.isEmpty())
            SetChecked(item, false);
    }
    // The field follows the reset only when the current row is also selected.
    if (lvHotkey->currentItem() && lvHotkey->currentItem()->isSelected())
        hkMain->setKeySequence(TextToKeySequence(lvHotkey->currentItem()->text(colHotkey)));
    // Changed is emitted even when no shortcut differed from its default.
    Q_EMIT Changed();
}

void THotkeysPage::SaveHotkeys()
{
    const QList<QAction *> actions = m_host.OptActions();
    QStringList refused;
    // Each row is saved on its own. An exception is logged against its action and the loop goes
    // on. A refused global hotkey is unchecked and collected, and one error naming them all is
    // thrown after every row has been tried.
    for (int i = 0; i < lvHotkey->topLevelItemCount() && i < actions.size(); ++i) {
        QTreeWidgetItem *item = lvHotkey->topLevelItem(i);
        try {
            const TShortCut keys = TextToShortCut(item->text(colHotkey));
            if (!SaveActionHotkey(actions[i], keys, IsChecked(item), *AppConfig,
                                  m_host.OptHotkeyWindow())) {
                refused.append(ShortCutToText(keys));
                SetChecked(item, false);
            }
        } catch (...) {
            LogCurrentException(actions[i]);
        }
    }
    if (!refused.isEmpty())
        throw std::runtime_error(
            tr("Another program holds %1, so it works only inside this program's window.")
                .arg(refused.join(u", "_s))
                .toStdString());
}

// With no selection, the field is emptied and Set disabled; otherwise the field shows the selected
// row's shortcut.
void THotkeysPage::lvHotkeySelectItem()
{
    try {
        const QList<QTreeWidgetItem *> selected = lvHotkey->selectedItems();
        if (selected.isEmpty()) {
            hkMain->clear();
            btnHotkey->setEnabled(false);
        } else {
            hkMain->setKeySequence(TextToKeySequence(selected.first()->text(colHotkey)));
        }
    } catch (...) {
        // The field keeps what it showed.
    }
}

void THotkeysPage::lvHotkeyItemChecked(QTreeWidgetItem *Item)
{
    const bool checked = IsChecked(Item);
    // An equal stored state means the signal came from a text change, not the check box, so it is
    // ignored.
    if (checked == Item->data(colCommand, CheckedRole).toBool())
        return;
    // A row with no shortcut cannot be made global: the check is undone without a change signal
    // and an error is shown.
    if (checked && Item->text(colHotkey).isEmpty()) {
        SetChecked(Item, false);
        MsgError(u"Can not set global hotkey for empty shortcut!"_s);
        return;
    }
    Item->setData(colCommand, CheckedRole, checked);
    Q_EMIT Changed();
}

void THotkeysPage::hkMainChange()
{
    // Backspace alone empties the field, as in a hotkey field; keys the class library has no
    // name for are none.
    const QKeySequence keys = hkMain->keySequence();
    const TShortCut typed = KeySequenceToShortCut(keys);
    if (!keys.isEmpty() && (typed == scNone || typed == TextToShortCut(u"BkSp"_s))) {
        hkMain->clear();
        return;
    }
    const QList<QTreeWidgetItem *> selected = lvHotkey->selectedItems();
    // Set is enabled only when a row is selected and the typed shortcut differs from the row's;
    // nothing here disables it again.
    if (!selected.isEmpty() && TextToShortCut(selected.first()->text(colHotkey)) != typed)
        btnHotkey->setEnabled(true);
}

void THotkeysPage::btnHotkeyClick()
{
    try {
        // Disabled first, so every exit, including the duplicate error, leaves Set off until the
        // next differing key.
        btnHotkey->setEnabled(false);
        const QList<QTreeWidgetItem *> selected = lvHotkey->selectedItems();
        if (selected.isEmpty())
            return;
        QTreeWidgetItem *row = selected.first();
        const TShortCut keys = KeySequenceToShortCut(hkMain->keySequence());
        // A non-empty shortcut already used by any row is refused. An empty one skips that check,
        // and the row's check is cleared because an empty shortcut cannot stay global.
        if (keys != scNone) {
            for (int i = 0; i < lvHotkey->topLevelItemCount(); ++i) {
                if (TextToShortCut(lvHotkey->topLevelItem(i)->text(colHotkey)) == keys) {
                    MsgError(u"This Hotkey already exists!"_s);
                    return;
                }
            }
        } else if (IsChecked(row)) {
            SetChecked(row, false);
        }
        {
            const QSignalBlocker blocker(lvHotkey);
            // The new text is set under a signal blocker so itemChanged does not reach
            // lvHotkeyItemChecked.
            row->setText(colHotkey, ShortCutToText(keys));
        }
        Q_EMIT Changed();
    } catch (...) {
        // The row keeps its shortcut.
    }
}

void THotkeysPage::btnHotkeyDefaultClick()
{
    // The defaults are restored only after the user confirms.
    if (MsgConfirm(u"Are you sure you want to restore default hotkeys?"_s))
        ResetHotkeys();
}
