/*
 * Sorts top-level rows by a single sort code: -1 for none, otherwise column*2 for ascending and
 * column*2+1 for descending, so 5 is column 2 descending. A header click reverses the current
 * column or starts another column ascending. Sorting takes every row out, stable-sorts the rows
 * with CustomSortProc or DefaultCompare, and re-adds them with the focus and selection restored.
 * ColumnsInfo keeps widths as ";"-separated "width=flag" pieces, where flag 0 marks a column
 * shrunk to 1 pixel. Header drags update it once, on mouse release.
 */
#include "VxListView.h"

#include "VxNumbers.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

int SortColumn(int Code)
{
    // Code 7 gives column 3; any negative code gives -1.
    return Code < 0 ? -1 : Code / 2;
}

// The value of a number shown with group separators ("-1,234"); nothing for other text.
std::optional<qlonglong> NumberOf(const QString &Text)
{
    QString number = Text.trimmed();
    if (!IsNumberText(number))
        return std::nullopt;
    bool ok = false;
    // Separators are removed before converting, so "-1,234" gives -1234; a value too large for
    // qlonglong fails toLongLong and yields nothing.
    const qlonglong value = number.remove(u',').toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

int SortDirection(int Code)
{
    if (Code < 0)
        return 0;
    // Even codes ascend (1), odd codes descend (-1), and no sort gives 0.
    return Code % 2 == 0 ? 1 : -1;
}

int ComposeSortType(int Column, int Direction)
{
    if (Column < 0 || Direction == 0)
        return -1;
    // The inverse of SortColumn and SortDirection: column 2 descending gives 5.
    return Direction > 0 ? Column * 2 : Column * 2 + 1;
}

int ToIntDef(const QString &S, int Default)
{
    bool ok = false;
    const int v = S.trimmed().toInt(&ok);
    return ok ? v : Default;
}

} // namespace

TListView::TListView(QWidget *parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    header()->setMinimumSectionSize(1);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionClicked, this, &TListView::HeaderClicked);
    connect(header(), &QHeaderView::sectionResized, this, [this](int Column, int, int) {
        if (m_tracking)
            m_resizedWhileTracking.insert(Column);
    });
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, &TListView::ColumnResized);
}

TListView::~TListView() = default;

QColor TListView::ZebraColor()
{
    return QColor(0xD8, 0xE4, 0xF8);
}

void TListView::SetColumnsInfo(const QString &Value)
{
    // Empty text, or a piece count unlike the column count, is ignored and keeps the previous
    // ColumnsInfo.
    if (Value.isEmpty())
        return;
    const QStringList pieces = Value.split(u';');
    if (pieces.size() != columnCount())
        return;
    m_columnsInfo = Value;
    for (int i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        const qsizetype eq = piece.indexOf(u'=');
        // A piece without "=" counts as visible, and an unparsable width falls back to 50;
        // "120=1;80=0" sets the widths to 120 and 1.
        const int flag = ToIntDef(eq < 0 ? QString() : piece.mid(eq + 1), 1);
        int width = ToIntDef(eq < 0 ? piece : piece.left(eq), 50);
        // A hidden or non-positive column is shrunk to 1 pixel rather than hidden, so it stays in
        // the header.
        if (flag == 0 || width <= 0)
            width = 1;
        setColumnWidth(i, width);
    }
}

void TListView::SetCustomSortType(int Value)
{
    // With a negative code or fewer than two rows, only the arrow and the stored code change.
    ShowSortArrow(Value);
    m_customSortType = Value;
    SortItems(Value);
}

void TListView::SetHideFirstColumn(bool Value)
{
    m_hideFirstColumn = Value;
    // Fixed mode stops the user from dragging the first column's edge. The call is skipped until
    // columns exist, and showEvent repeats it.
    if (columnCount() > 0)
        header()->setSectionResizeMode(0, Value ? QHeaderView::Fixed : QHeaderView::Interactive);
}

void TListView::SetZebraCrossing(bool Value)
{
    m_zebraCrossing = Value;
    viewport()->update();
}

void TListView::CustomSort()
{
    SetCustomSortType(m_customSortType);
}

void TListView::ShowSortArrow(int Code)
{
    const int column = SortColumn(Code);
    if (column < 0 || column >= columnCount()) {
        header()->setSortIndicatorShown(false);
        return;
    }
    header()->setSortIndicator(column,
                               SortDirection(Code) > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    header()->setSortIndicatorShown(true);
}

int TListView::DefaultCompare(QTreeWidgetItem *Item1, QTreeWidgetItem *Item2, int ACustomSortType)
{
    const int column = SortColumn(ACustomSortType);
    if (column < 0 || !Item1 || !Item2)
        return 0;
    const int direction = SortDirection(ACustomSortType);
    const QString t1 = Item1->text(column);
    const QString t2 = Item2->text(column);
    const std::optional<qlonglong> n1 = NumberOf(t1);
    const std::optional<qlonglong> n2 = NumberOf(t2);
    // Two numbers compare by value, so "9" sorts before "10". If either text is not a number, both
    // compare as text ignoring case. Each path yields -1, 0 or 1 before the direction is applied.
    if (n1 && n2)
        return direction * ((*n1 > *n2) - (*n1 < *n2));
    const int c = QString::compare(t1, t2, Qt::CaseInsensitive);
    return direction * ((c > 0) - (c < 0));
}

void TListView::SortItems(int Code)
{
    if (Code < 0 || topLevelItemCount() < 2)
        return;
    // The current item and selection are saved before every row is taken out, because taken rows
    // lose their place in the view.
    QTreeWidgetItem *current = currentItem();
    const QList<QTreeWidgetItem *> selected = selectedItems();
    QList<QTreeWidgetItem *> items;
    while (topLevelItemCount() > 0)
        items.append(takeTopLevelItem(0));
    // A stable sort keeps equal rows in their former order, so ties keep the order of the previous
    // sort.
    std::stable_sort(items.begin(), items.end(), [this, Code](auto *a, auto *b) {
        return (CustomSortProc ? CustomSortProc(a, b, Code) : DefaultCompare(a, b, Code)) < 0;
    });
    addTopLevelItems(items);
    // NoUpdate restores the focus without touching the selection, which the loop then reapplies.
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem *item : selected)
        item->setSelected(true);
}

void TListView::HeaderClicked(int Column)
{
    const int sortColumn = SortColumn(m_customSortType);
    // Clicking the sorted column reverses it, as 4 to 5 to 4. Another column starts ascending.
    // With no sort set, the sort column is -1, so any click starts ascending.
    const int code = Column == sortColumn
        ? ComposeSortType(Column, -SortDirection(m_customSortType))
        : ComposeSortType(Column, 1);
    m_customSortType = code;
    ShowSortArrow(code);
    SortItems(code);
}

void TListView::ColumnResized(int Column)
{
    if (Column < 0 || Column >= columnCount())
        return;
    // Without stored info, it is first seeded from the current widths, with every column marked
    // visible.
    if (m_columnsInfo.isEmpty()) {
        QStringList entries;
        for (int i = 0; i < columnCount(); ++i)
            entries.append(QString::number(columnWidth(i)) + u"=1"_s);
        m_columnsInfo = entries.join(u';');
    }
    QStringList entries = m_columnsInfo.split(u';');
    if (Column >= entries.size())
        return;
    const int width = columnWidth(Column);
    // A width of 0 or 1 marks the column hidden but keeps its earlier stored width, so "120=1"
    // becomes "120=0".
    if (width != 0 && width != 1) {
        entries[Column] = QString::number(width) + u"=1"_s;
    } else {
        const qsizetype eq = entries[Column].indexOf(u'=');
        entries[Column] = (eq < 0 ? entries[Column] : entries[Column].left(eq)) + u"=0"_s;
    }
    m_columnsInfo = entries.join(u';');
    if (Column == SortColumn(m_customSortType))
        ShowSortArrow(m_customSortType);
}

bool TListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header()->viewport()) {
        // A divider drag resizes on every step; its width is booked when the button is released.
        if (event->type() == QEvent::MouseButtonPress) {
            // A press starts a session in which sectionResized collects the columns; the release
            // books each one once.
            m_tracking = true;
            m_resizedWhileTracking.clear();
        } else if (event->type() == QEvent::MouseButtonRelease && m_tracking) {
            m_tracking = false;
            // Moved out and then cleared, so the set starts empty for the next press whatever the
            // moved-from state.
            const std::set<int> resized = std::move(m_resizedWhileTracking);
            m_resizedWhileTracking.clear();
            for (int column : resized)
                ColumnResized(column);
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void TListView::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    // A column narrower than its caption shows it whole.
    for (int i = m_hideFirstColumn ? 1 : 0; i < columnCount(); ++i)
        if (!isColumnHidden(i))
            setColumnWidth(i, std::max(columnWidth(i), header()->sectionSizeHint(i)));
    // The widening runs at every show; the sort and the first-column setup run only the first
    // time.
    if (m_shown)
        return;
    // The layout is usually applied before the rows and columns exist: sort and fix the first
    // column again when the list first appears.
    m_shown = true;
    SetHideFirstColumn(m_hideFirstColumn);
    if (m_customSortType != -1)
        CustomSort();
}

void TListView::Exchange(int AIndex1, int AIndex2)
{
    const int n = topLevelItemCount();
    // Equal or out-of-range indexes do nothing.
    if (AIndex1 == AIndex2 || AIndex1 < 0 || AIndex2 < 0 || AIndex1 >= n || AIndex2 >= n)
        return;
    const int lo = std::min(AIndex1, AIndex2);
    const int hi = std::max(AIndex1, AIndex2);
    QTreeWidgetItem *current = currentItem();
    // Selection is read while both rows are still in place. The higher row is taken first so the
    // lower index still points at its row, and inserting at lo and then at hi puts each row in the
    // other's place.
    const bool selHi = topLevelItem(hi)->isSelected();
    const bool selLo = topLevelItem(lo)->isSelected();
    QTreeWidgetItem *itemHi = takeTopLevelItem(hi);
    QTreeWidgetItem *itemLo = takeTopLevelItem(lo);
    insertTopLevelItem(lo, itemHi);
    insertTopLevelItem(hi, itemLo);
    itemHi->setSelected(selHi);
    itemLo->setSelected(selLo);
    // Focus is restored only if it was on one of the two moved rows.
    if (current == itemHi || current == itemLo)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

int TListView::ChkCount() const
{
    int n = 0;
    // Counts only top-level rows and only the check state of column 0.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->checkState(0) == Qt::Checked)
            ++n;
    return n;
}

void TListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    // Only odd top-level rows get the stripe, filled before the base class paints the row's
    // content over it.
    if (m_zebraCrossing && !index.parent().isValid() && index.row() % 2 == 1)
        painter->fillRect(option.rect, ZebraColor());
    QTreeWidget::drawRow(painter, option, index);
}
