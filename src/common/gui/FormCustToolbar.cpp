/*
 * A dialog that edits which actions a TToolbar shows and in what order, with two lists: lvAll
 * holds the actions on offer and lvCur the toolbar's entries. Each row keeps its QAction in
 * Qt::UserRole, and a null one stands for a separator. Init must come first: it fills lvCur from
 * the toolbar and collects the offered actions in m_acts, from which FilterCategory rebuilds lvAll
 * without those already current. Buttons, double clicks, the Delete key and drags move rows
 * through TakeFromAll, DropOnCur and DropOnAll, and OK writes the entries' names and both option
 * boxes back to the toolbar.
 */
#include "FormCustToolbar.h"

#include "VxHotkeyText.h"
#include "VxImageList.h"
#include "VxListView.h"
#include "VxLists.h"
#include "VxLog.h"
#include "VxNumbers.h"
#include "VxToolbar.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Rows are told apart by their stored action, never by SeparatorCaption; AllCategories is always
// item 0 of the combo, and FilterCategory tests that index, not this text.
const QString SeparatorCaption = u"[Separator]"_s;
const QString AllCategories = u"(All)"_s;
const QString NoCategory = u"(None)"_s;
// A drag this close to the top or bottom of the current list scrolls it by a line.
constexpr int ScrollZone = 15;

TListView *NewList(QWidget *Owner, const QString &Name)
{
    auto *list = new TListView(Owner);
    list->setObjectName(Name);
    list->setColumnCount(1);
    list->setHeaderHidden(true);
    // The one column takes the list's width, so captions are not cut short.
    list->header()->setStretchLastSection(true);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A separator's row has no picture: rows take their own heights.
    list->setUniformRowHeights(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    // The dialog moves entries itself; a copy keeps the source view from removing anything.
    list->setDefaultDropAction(Qt::CopyAction);
    return list;
}

// The button triggers Action and follows its enabled state through QAction::changed; its caption
// is copied once, so a later change of the action's text is not shown.
QPushButton *NewButton(QWidget *Owner, const QString &Name, QAction *Action)
{
    auto *button = new QPushButton(Action ? Action->text() : QString(), Owner);
    button->setObjectName(Name);
    if (Action) {
        QObject::connect(button, &QPushButton::clicked, Action, &QAction::trigger);
        QObject::connect(Action, &QAction::changed, button,
                         [button, Action] { button->setEnabled(Action->isEnabled()); });
    }
    return button;
}

} // namespace

TfrmCustToolbar::TfrmCustToolbar(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmCustToolbar"_s);
    setWindowTitle(u"Customize Toolbar"_s);
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPointSize(8);
    setFont(tahoma);

    // Each action is added to the dialog, so its shortcut, such as Ctrl+Up, works while the dialog
    // is active and not only through its button.
    const auto newAction
        = [this](const QString &Name, const QString &Caption, void (TfrmCustToolbar::*Execute)()) {
              auto *action = new QAction(Caption, this);
              action->setObjectName(Name);
              connect(action, &QAction::triggered, this, Execute);
              addAction(action);
              return action;
          };
    actAdd = newAction(u"actAdd"_s, u"&Add ->"_s, &TfrmCustToolbar::actAddExecute);
    actDel = newAction(u"actDel"_s, u"<- &Remove"_s, &TfrmCustToolbar::actDelExecute);
    actUp = newAction(u"actUp"_s, u"Move &Up"_s, &TfrmCustToolbar::actUpExecute);
    actUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    actDown = newAction(u"actDown"_s, u"Move &Down"_s, &TfrmCustToolbar::actDownExecute);
    actDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    actOk = newAction(u"actOk"_s, u"&Ok"_s, &TfrmCustToolbar::actOkExecute);
    actRst = newAction(u"actRst"_s, u"R&eset"_s, &TfrmCustToolbar::actRstExecute);
    actClr = newAction(u"actClr"_s, u"C&lear"_s, &TfrmCustToolbar::actClrExecute);

    Label3 = new QLabel(u"A&vailable toolbar buttons:"_s, this);
    Label3->setObjectName(u"Label3"_s);
    cboCategories = new QComboBox(this);
    cboCategories->setObjectName(u"cboCategories"_s);
    Label3->setBuddy(cboCategories);
    lvAll = NewList(this, u"lvAll"_s);
    Label4 = new QLabel(u"Current &toolbar buttons:"_s, this);
    Label4->setObjectName(u"Label4"_s);
    lvCur = NewList(this, u"lvCur"_s);
    Label4->setBuddy(lvCur);
    btnAdd = NewButton(this, u"btnAdd"_s, actAdd);
    btnDel = NewButton(this, u"btnDel"_s, actDel);
    btnOk = NewButton(this, u"btnOk"_s, actOk);
    btnOk->setDefault(true);
    Button1 = NewButton(this, u"Button1"_s, nullptr);
    Button1->setText(u"&Cancel"_s);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    Button2 = NewButton(this, u"Button2"_s, actRst);
    Button5 = NewButton(this, u"Button5"_s, actClr);
    Button3 = NewButton(this, u"Button3"_s, actUp);
    Button4 = NewButton(this, u"Button4"_s, actDown);
    Label1 = new QLabel(u"Te&xt options:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    cboTextOpts = new QComboBox(this);
    cboTextOpts->setObjectName(u"cboTextOpts"_s);
    cboTextOpts->addItems(
        { u"Display text labels"_s, u"Selective text on right"_s, u"No text labels"_s });
    Label1->setBuddy(cboTextOpts);
    Label2 = new QLabel(u"Ico&n options:"_s, this);
    Label2->setObjectName(u"Label2"_s);
    cboIconOpts = new QComboBox(this);
    cboIconOpts->setObjectName(u"cboIconOpts"_s);
    cboIconOpts->addItems({ u"Large icons"_s, u"Small icons"_s });
    Label2->setBuddy(cboIconOpts);

    // Column 0 holds the available list, 1 Add and Remove, 2 the current list, 3 the other
    // buttons, and row 5 both option boxes across all four columns; only the two list columns
    // stretch.
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(cboCategories, 1, 0);
    grid->addWidget(lvAll, 2, 0, 3, 1);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(btnAdd);
    middle->addWidget(btnDel);
    middle->addStretch(1);
    grid->addLayout(middle, 2, 1, 3, 1);
    grid->addWidget(Label4, 0, 2, 2, 1, Qt::AlignBottom);
    grid->addWidget(lvCur, 2, 2, 3, 1);
    auto *right = new QVBoxLayout;
    for (QPushButton *button : { btnOk, Button1, Button2, Button5, Button3, Button4 })
        right->addWidget(button);
    right->addStretch(1);
    grid->addLayout(right, 0, 3, 5, 1);
    auto *options = new QHBoxLayout;
    options->addWidget(Label1);
    options->addWidget(cboTextOpts, 1);
    options->addWidget(Label2);
    options->addWidget(cboIconOpts, 1);
    grid->addLayout(options, 5, 0, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    resize(700, 300);

    // activated fires only on the user's choice, so Init calls FilterCategory itself after setting
    // the index.
    connect(cboCategories, &QComboBox::activated, this, &TfrmCustToolbar::FilterCategory);
    connect(lvAll, &QTreeWidget::itemDoubleClicked, this, &TfrmCustToolbar::actAddExecute);
    connect(lvCur, &QTreeWidget::itemDoubleClicked, this, &TfrmCustToolbar::actDelExecute);
    // Key presses reach the list itself, while mouse and drag events reach its viewport, so both
    // are watched.
    for (TListView *list : { lvAll, lvCur }) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
    // actsUpdate runs each time the event loop is about to wait, so the enabled states follow
    // every change of the lists without each handler updating them; the direct call sets them
    // before the first wait.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TfrmCustToolbar::actsUpdate);
    actsUpdate();
}

TfrmCustToolbar::~TfrmCustToolbar() = default;

QAction *TfrmCustToolbar::EntryAction(const QTreeWidgetItem *Item)
{
    return Item ? Item->data(0, Qt::UserRole).value<QAction *>() : nullptr;
}

QString TfrmCustToolbar::CategoryOf(const QAction *Action)
{
    // An action without a Category property, or with only blanks in it, falls under (None).
    const QString category = Action->property("Category").toString().trimmed();
    return category.isEmpty() ? NoCategory : category;
}

void TfrmCustToolbar::Init(TToolbar *tb)
{
    // A null toolbar returns before the combo and lvAll are refilled, so they keep their earlier
    // contents.
    m_tb = tb;
    m_acts.clear();
    lvCur->clear();
    if (!tb)
        return;
    cboTextOpts->setCurrentIndex(tb->TextOpt());
    cboIconOpts->setCurrentIndex(tb->IconOpt());
    if (const TImageList *images = tb->Images())
        for (TListView *list : { lvAll, lvCur })
            list->setIconSize(QSize(images->Width(), images->Height()));
    const QList<QAction *> entries = tb->actions();
    for (int i = 0; i < entries.size(); ++i) {
        // Entry i of the toolbar's actions is taken to match Button(i), and a separator has no
        // button; an entry whose button has no default action is left out of lvCur.
        const QToolButton *button = entries[i]->isSeparator() ? nullptr : tb->Button(i);
        QAction *action = button ? button->defaultAction() : nullptr;
        // Only the first button action with a widget parent fixes the offer: every action of that
        // widget, in its order, becomes m_acts.
        if (action && m_acts.isEmpty())
            if (const auto *owner = qobject_cast<const QWidget *>(action->parent()))
                for (QAction *offered : owner->actions())
                    m_acts.append(offered);
        if (action || entries[i]->isSeparator())
            InsertEntry(lvCur, lvCur->topLevelItemCount(), action);
    }
    // A toolbar none of whose buttons has an action offers only separators.
    QStringList categories { AllCategories };
    // After (All) at index 0, each category keeps the spelling of its first action; a later
    // spelling that differs only in case adds nothing.
    for (const QPointer<QAction> &action : std::as_const(m_acts)) {
        const QString category = CategoryOf(action);
        if (!categories.contains(category, Qt::CaseInsensitive))
            categories.append(category);
    }
    cboCategories->clear();
    cboCategories->addItems(categories);
    cboCategories->setCurrentIndex(0);
    FilterCategory();
}

QTreeWidgetItem *TfrmCustToolbar::InsertEntry(TListView *List, int Index, QAction *Action)
{
    auto *item = new QTreeWidgetItem;
    // An action without text shows its object name and no icon, so its row still has a caption.
    if (!Action) {
        item->setText(0, SeparatorCaption);
    } else if (Action->text().isEmpty()) {
        item->setText(0, Action->objectName());
    } else {
        item->setText(0, StripHotkey(Action->text()));
        item->setIcon(0, Action->icon());
    }
    item->setData(0, Qt::UserRole, QVariant::fromValue(Action));
    // The index is clamped: -1 inserts at the top, and a number past the end appends.
    List->insertTopLevelItem(std::clamp(Index, 0, List->topLevelItemCount()), item);
    return item;
}

void TfrmCustToolbar::SelectClamped(TListView *List, int Index)
{
    // Called with the row a deleted entry had, so the selection stays at that place in the list.
    const int at = ClampInt(Index, 0, List->topLevelItemCount() - 1);
    if (at < 0)
        return;
    List->setCurrentItem(List->topLevelItem(at));
}

bool TfrmCustToolbar::InCurrent(const QAction *Action) const
{
    for (int i = 0; i < lvCur->topLevelItemCount(); ++i)
        if (EntryAction(lvCur->topLevelItem(i)) == Action)
            return true;
    return false;
}

void TfrmCustToolbar::FilterCategory()
{
    const QString chosen = cboCategories->currentText();
    // lvAll is rebuilt from scratch each time. The separator row is always first and is never
    // taken away, so separators can be added any number of times.
    lvAll->clear();
    InsertEntry(lvAll, 0, nullptr);
    for (const QPointer<QAction> &action : std::as_const(m_acts)) {
        // Skips actions deleted since Init (the QPointer is null), actions without an object name,
        // which OK could not save, hidden actions and those already current.
        if (!action || action->objectName().isEmpty() || !action->isVisible() || InCurrent(action))
            continue;
        if (cboCategories->currentIndex() > 0
            && CategoryOf(action).compare(chosen, Qt::CaseInsensitive) != 0)
            continue;
        InsertEntry(lvAll, lvAll->topLevelItemCount(), action);
    }
    lvAll->setCurrentItem(lvAll->topLevelItem(0));
}

void TfrmCustToolbar::actAddExecute()
{
    QTreeWidgetItem *chosen = lvAll->currentItem();
    if (!chosen)
        return;
    // The current entry stays chosen, so the next Add lands after this one, before it.
    QTreeWidgetItem *before = lvCur->currentItem();
    (void)TakeFromAll(chosen,
                      before ? lvCur->indexOfTopLevelItem(before) : lvCur->topLevelItemCount());
}

void TfrmCustToolbar::actDelExecute()
{
    // DropOnAll's refilter puts the removed action back among the available ones.
    if (QTreeWidgetItem *chosen = lvCur->currentItem())
        DropOnAll(chosen);
}

void TfrmCustToolbar::actUpExecute()
{
    // indexOfTopLevelItem gives -1 with no current row, which the i > 0 test also turns away.
    const int i = lvCur->indexOfTopLevelItem(lvCur->currentItem());
    if (i > 0)
        lvCur->Exchange(i, i - 1);
}

void TfrmCustToolbar::actDownExecute()
{
    const int i = lvCur->indexOfTopLevelItem(lvCur->currentItem());
    if (i >= 0 && i < lvCur->topLevelItemCount() - 1)
        lvCur->Exchange(i, i + 1);
}

void TfrmCustToolbar::actClrExecute()
{
    lvCur->clear();
    FilterCategory();
}

void TfrmCustToolbar::actRstExecute()
{
    lvCur->clear();
    // Without a toolbar the list stays empty and lvAll is not refilled.
    if (!m_tb)
        return;
    // DefaultActions holds names separated by ';', with "-" for a separator: the form actOkExecute
    // writes.
    QStringList pieces;
    SplitStr(m_tb->DefaultActions, &pieces, u';');
    for (const QString &piece : std::as_const(pieces))
        InsertEntry(lvCur, lvCur->topLevelItemCount(),
                    piece == u"-"_s ? nullptr : m_tb->ActionByName(piece));
    FilterCategory();
}

void TfrmCustToolbar::actOkExecute()
{
    // Follows actOk's enabled state, which actsUpdate clears while lvCur holds only separators.
    if (!actOk->isEnabled())
        return;
    if (m_tb) {
        QStringList names;
        for (int i = 0; i < lvCur->topLevelItemCount(); ++i) {
            const QAction *action = EntryAction(lvCur->topLevelItem(i));
            // A separator is saved as "-" and the entries are joined by ';', the form
            // actRstExecute reads.
            names.append(action ? action->objectName() : u"-"_s);
        }
        // std::max turns a combo with no choice (-1) into the first option.
        m_tb->SetIconOpt(TToolbar::TIconOpt(std::max(0, cboIconOpts->currentIndex())));
        m_tb->SetTextOpt(TToolbar::TTextOpt(std::max(0, cboTextOpts->currentIndex())));
        m_tb->SetActions(names.join(u';'));
    }
    accept();
}

void TfrmCustToolbar::actsUpdate()
{
    // cur is -1 with no current row, which disables Remove, Up and Down together.
    const int cur = lvCur->indexOfTopLevelItem(lvCur->currentItem());
    actAdd->setEnabled(lvAll->currentItem() != nullptr);
    actDel->setEnabled(cur >= 0);
    actUp->setEnabled(actDel->isEnabled() && cur > 0);
    actDown->setEnabled(actDel->isEnabled() && cur < lvCur->topLevelItemCount() - 1);
    // OK needs at least one entry that is not a separator.
    bool anyAction = false;
    for (int i = 0; i < lvCur->topLevelItemCount() && !anyAction; ++i)
        anyAction = EntryAction(lvCur->topLevelItem(i)) != nullptr;
    actOk->setEnabled(anyAction);
}

void TfrmCustToolbar::DropOnCur(QTreeWidgetItem *Dragged, int Target)
{
    if (!Dragged)
        return;
    QTreeWidgetItem *added = nullptr;
    // A row from lvAll moves over through TakeFromAll; a row of lvCur is moved by inserting a copy
    // and then deleting the original.
    if (Dragged->treeWidget() == lvAll) {
        added = TakeFromAll(Dragged, Target);
    } else if (Dragged->treeWidget() == lvCur) {
        const int from = lvCur->indexOfTopLevelItem(Dragged);
        // Dropped on its lower neighbour, an entry lands after it; elsewhere before the target.
        const int at = Target == from + 1 ? Target + 1 : Target;
        // The copy goes in before the original is deleted, so from and at stay valid: moving A of
        // A, B, C onto B inserts at 2, giving A, B, A, C, and the deletion leaves B, A, C.
        added = InsertEntry(lvCur, at, EntryAction(Dragged));
        delete Dragged;
    }
    if (added) {
        lvCur->setCurrentItem(added);
        lvCur->scrollToItem(added);
    }
}

QTreeWidgetItem *TfrmCustToolbar::TakeFromAll(QTreeWidgetItem *Chosen, int Target)
{
    QAction *action = EntryAction(Chosen);
    const int from = lvAll->indexOfTopLevelItem(Chosen);
    QTreeWidgetItem *added = InsertEntry(lvCur, Target, action);
    // A separator row stays in lvAll so it can be added again; any other row leaves lvAll, and the
    // selection moves to its place.
    if (action) {
        delete Chosen;
        SelectClamped(lvAll, from);
    }
    return added;
}

void TfrmCustToolbar::DropOnAll(QTreeWidgetItem *Dragged)
{
    // Only rows of lvCur can be dropped on lvAll; the refilter shows the action again if it fits
    // the chosen category.
    if (!Dragged || Dragged->treeWidget() != lvCur)
        return;
    const int from = lvCur->indexOfTopLevelItem(Dragged);
    delete Dragged;
    SelectClamped(lvCur, from);
    FilterCategory();
}

bool TfrmCustToolbar::DragEvent(TListView *Target, QEvent *event)
{
    // DragEnter, DragMove and Drop events all derive from QDropEvent, so the cast holds for every
    // event the filter sends here.
    auto *drag = static_cast<QDropEvent *>(event);
    auto *source = qobject_cast<TListView *>(drag->source());
    // Entries come from the available list to the current one, and back; the current list
    // also reorders its own.
    const bool accepted = (source == lvCur) || (source == lvAll && Target == lvCur);
    // Returning true after ignoring keeps the list's own handling from taking the drag, so drops
    // from any other source are refused.
    if (!accepted) {
        event->ignore();
        return true;
    }
    // A move within ScrollZone pixels of the viewport's top or bottom scrolls one step: with a
    // 200-pixel viewport, y below 15 or above 185.
    if (event->type() == QEvent::DragMove && Target == lvCur) {
        const int y = drag->position().toPoint().y();
        QScrollBar *bar = lvCur->verticalScrollBar();
        if (y < ScrollZone)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (y > lvCur->viewport()->height() - ScrollZone)
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    if (event->type() == QEvent::Drop) {
        try {
            // The dragged row is the one recorded at the mouse press in eventFilter, not one read
            // from the drag's data. A press on empty space recorded -1, for which topLevelItem
            // gives null, and the drop then changes nothing.
            const int row = source == lvAll ? m_pressedAll : m_pressedCur;
            QTreeWidgetItem *dragged = source->topLevelItem(row);
            if (Target == lvAll) {
                DropOnAll(dragged);
            } else {
                QTreeWidgetItem *under = lvCur->itemAt(drag->position().toPoint());
                DropOnCur(dragged,
                          under ? lvCur->indexOfTopLevelItem(under) : lvCur->topLevelItemCount());
            }
        } catch (...) {
            LogCurrentException(this);
        }
    }
    // The event is consumed here, and reporting a copy keeps the source view from removing its row
    // itself after the drag.
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    return true;
}

bool TfrmCustToolbar::eventFilter(QObject *watched, QEvent *event)
{
    for (TListView *list : { lvAll, lvCur }) {
        // Delete removes the current entry only in lvCur, and the key never reaches the list.
        if (watched == list && event->type() == QEvent::KeyPress && list == lvCur
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            actDelExecute();
            return true;
        }
        if (watched != list->viewport())
            continue;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            QTreeWidgetItem *item
                = list->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            (list == lvAll ? m_pressedAll : m_pressedCur) = list->indexOfTopLevelItem(item);
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return DragEvent(list, event);
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
