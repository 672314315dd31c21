#pragma once

#include <QTreeWidget>

#include <functional>
#include <set>

// A report list with persistent column widths and visibility (ColumnsInfo), sorting by a
// clicked column header (CustomSortType), a first column that can be kept from resizing,
// light-blue stripes on every second row, and row exchange and check counting.
class TListView final : public QTreeWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TListView)
    Q_PROPERTY(QString ColumnsInfo READ ColumnsInfo WRITE SetColumnsInfo)
    Q_PROPERTY(int CustomSortType READ CustomSortType WRITE SetCustomSortType)
    Q_PROPERTY(bool HideFirstColumn READ HideFirstColumn WRITE SetHideFirstColumn)
    Q_PROPERTY(bool ZebraCrossing READ ZebraCrossing WRITE SetZebraCrossing)

public:
    // Negative, zero or positive as Item1 sorts before, with or after Item2 under the code.
    using TCustomSortProc
        = std::function<int(QTreeWidgetItem *Item1, QTreeWidgetItem *Item2, int ACustomSortType)>;

    explicit TListView(QWidget *parent = nullptr);
    ~TListView() override;

    // Used instead of the default comparison when set.
    TCustomSortProc CustomSortProc;

    [[nodiscard]] QString ColumnsInfo() const { return m_columnsInfo; }
    void SetColumnsInfo(const QString &Value);
    [[nodiscard]] int CustomSortType() const { return m_customSortType; }
    void SetCustomSortType(int Value);
    [[nodiscard]] bool HideFirstColumn() const { return m_hideFirstColumn; }
    void SetHideFirstColumn(bool Value);
    [[nodiscard]] bool ZebraCrossing() const { return m_zebraCrossing; }
    void SetZebraCrossing(bool Value);

    // Sorts again with the current CustomSortType.
    void CustomSort();
    // Swaps two rows completely: texts, check marks, data, selection and focus.
    void Exchange(int AIndex1, int AIndex2);
    // The number of rows whose check box is ticked.
    [[nodiscard]] int ChkCount() const;

    // The default comparison: two numbers (digits with an optional leading "-" and group
    // separators ",") compare by value with their sign, anything else as text without regard
    // to case. 0 for the code -1.
    [[nodiscard]] static int DefaultCompare(QTreeWidgetItem *Item1, QTreeWidgetItem *Item2,
                                            int ACustomSortType);
    // The stripe colour, 0xF8E4D8 in the class library's byte order.
    [[nodiscard]] static QColor ZebraColor();

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void HeaderClicked(int Column);
    void ColumnResized(int Column);
    void ShowSortArrow(int Code);
    void SortItems(int Code);

    QString m_columnsInfo;
    int m_customSortType = -1;
    bool m_hideFirstColumn = false;
    bool m_zebraCrossing = true;
    bool m_tracking = false;
    bool m_shown = false;
    std::set<int> m_resizedWhileTracking;
};
