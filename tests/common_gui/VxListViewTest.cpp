/*
 * Drives a TListView through its header, the mouse and its API to check stored column layout,
 * header-click sorting, the default row comparison, row exchange and zebra painting. TList builds
 * a shown three-column list whose rows carry unchecked check boxes, so clicks and grabs have real
 * geometry; Column reads the row order back and ClickHeader clicks one header section. Sort types
 * are numbered so that type / 2 is the column and an odd type means descending, and ColumnsInfo
 * strings hold one width=flag pair per column, flag 0 meaning hidden.
 */
#include "VxListView.h"

#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A shown three-column list with the given rows ("caption|sub1|sub2").
struct TList
{
    TListView lv;

    // Each row string is split at '|' into the texts of its columns.
    explicit TList(const QStringList &Rows = {})
    {
        lv.setColumnCount(3);
        lv.setHeaderLabels({ u"Name"_s, u"Value"_s, u"Note"_s });
        for (const QString &row : Rows) {
            auto *item = new QTreeWidgetItem(&lv, row.split(u'|'));
            item->setCheckState(0, Qt::Unchecked);
        }
        lv.resize(500, 300);
        lv.show();
    }

    // Joins one column's texts in current row order, so a sort shows as e.g. "-7,9,10".
    [[nodiscard]] QString Column(int Col) const
    {
        QStringList s;
        for (int i = 0; i < lv.topLevelItemCount(); ++i)
            s << lv.topLevelItem(i)->text(Col);
        return s.join(u',');
    }

    // The click lands in the middle of the section, found from its viewport position and size,
    // whatever widths come before it.
    void ClickHeader(int Col)
    {
        QHeaderView *h = lv.header();
        const int x = h->sectionViewportPosition(Col) + h->sectionSize(Col) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
};

struct TColumnsCase
{
    const char *value;
    int widths[3];
    const char *readBack;
};

class ColumnsInfo : public ::testing::TestWithParam<TColumnsCase>
{
};

} // namespace

// Widths are preset to 60, 70, 80 so a rejected string shows as unchanged widths.
TEST_P(ColumnsInfo, WritesWidthsAndReadsBack)
{
    const TColumnsCase &c = GetParam();
    TList t;
    t.lv.setColumnWidth(0, 60);
    t.lv.setColumnWidth(1, 70);
    t.lv.setColumnWidth(2, 80);
    t.lv.SetColumnsInfo(QString::fromUtf8(c.value));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.lv.columnWidth(i), c.widths[i]) << i;
    EXPECT_EQ(t.lv.ColumnsInfo(), QString::fromUtf8(c.readBack));
}

// A string is applied only with one pair per column; with fewer pairs or none the widths stay and
// ColumnsInfo reads back empty. Flag 0 gives width 1; widths 0 and -5 end at 1 and "x" at 50; a
// pair without '=' or with an empty or other flag keeps its width. An applied string reads back
// exactly as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnsInfo,
    ::testing::Values(TColumnsCase { "200=1;80=0;119=1", { 200, 1, 119 }, "200=1;80=0;119=1" },
                      TColumnsCase { "200=1;80=0", { 60, 70, 80 }, "" },
                      TColumnsCase { "", { 60, 70, 80 }, "" },
                      TColumnsCase { "0=1;-5=1;x=y", { 1, 1, 50 }, "0=1;-5=1;x=y" },
                      TColumnsCase { "90;91=;92=2", { 90, 91, 92 }, "90;91=;92=2" }));

TEST(ListView, ResizeKeepsWidthOfHiddenColumnUntilRelease)
{
    TList t;
    t.lv.SetColumnsInfo(u"100=1;120=1;140=1"_s);
    QHeaderView *h = t.lv.header();
    // A drag of the divider: every step resizes, the release books it.
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    t.lv.setColumnWidth(1, 60);
    t.lv.setColumnWidth(1, 1);
    // Until the release, ColumnsInfo still reports the layout from before the drag.
    EXPECT_EQ(t.lv.ColumnsInfo(), u"100=1;120=1;140=1"_s);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Dropping at width 1 records the column as hidden while keeping its last width 120.
    EXPECT_EQ(t.lv.ColumnsInfo(), u"100=1;120=0;140=1"_s);

    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    t.lv.setColumnWidth(1, 75);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // A later drag to 75 stores the new width and marks the column shown again.
    EXPECT_EQ(t.lv.ColumnsInfo(), u"100=1;75=1;140=1"_s);
}

// Clicking column 2 gives type 2*2 = 4, clicking again 5 for descending; column 0 gives 0. Column
// 2 sorts by number, so -7 comes before 9 and 10.
TEST(ListView, HeaderClicksSortAndToggle)
{
    TList t({ u"b|2|10"_s, u"a|1|9"_s, u"c|3|-7"_s });
    t.ClickHeader(2);
    EXPECT_EQ(t.lv.CustomSortType(), 4);
    EXPECT_EQ(t.Column(2), u"-7,9,10"_s);
    EXPECT_TRUE(t.lv.header()->isSortIndicatorShown());
    EXPECT_EQ(t.lv.header()->sortIndicatorSection(), 2);
    EXPECT_EQ(t.lv.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    t.ClickHeader(2);
    EXPECT_EQ(t.lv.CustomSortType(), 5);
    EXPECT_EQ(t.Column(2), u"10,9,-7"_s);
    EXPECT_EQ(t.lv.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    t.ClickHeader(0);
    EXPECT_EQ(t.lv.CustomSortType(), 0);
    EXPECT_EQ(t.Column(0), u"a,b,c"_s);
    EXPECT_EQ(t.lv.header()->sortIndicatorSection(), 0);
}

// Code 0 compares column 0 ascending, code 1 the same with the sign flipped, and -1 always gives
// 0. Numbers compare by value, commas as thousands separators included, so "1,000" equals "1000";
// "10a" and "999 a" compare as text, and text ignores case.
TEST(ListView, DefaultComparison)
{
    struct TCase
    {
        const char *a;
        const char *b;
        int sign;
    };
    const TCase cases[] = {
        { "10", "9", 1 },          { "10a", "9a", -1 },      { "-7", "5", -1 },
        { "-7", "-10", 1 },        { "abc", "ABD", -1 },     { "Same", "same", 0 },
        { "1,000", "999", 1 },     { "-1,000", "-999", -1 }, { "1,000", "1000", 0 },
        { "12,345", "9,999", 1 },  { "1.5", "10", -1 },      { "+3", "10", -1 },
        { "99999999999", "9", 1 }, { "1,000", "999 a", -1 },
    };
    for (const TCase &c : cases) {
        QTreeWidgetItem a(QStringList { QString::fromUtf8(c.a) });
        QTreeWidgetItem b(QStringList { QString::fromUtf8(c.b) });
        EXPECT_EQ(TListView::DefaultCompare(&a, &b, 0), c.sign) << c.a << " " << c.b;
        EXPECT_EQ(TListView::DefaultCompare(&a, &b, 1), -c.sign) << c.a << " " << c.b;
        EXPECT_EQ(TListView::DefaultCompare(&a, &b, -1), 0);
    }
}

TEST(ListView, CustomSortProcAndStoredSortType)
{
    TList t({ u"x|1|"_s, u"yyy|2|"_s, u"zz|3|"_s });
    // The proc receives the sort type as its code; for type 1 the odd code flips the length
    // difference, so the longest caption comes first.
    t.lv.CustomSortProc = [](QTreeWidgetItem *a, QTreeWidgetItem *b, int Code) {
        const auto d = a->text(0).size() - b->text(0).size();
        return static_cast<int>(Code % 2 ? -d : d);
    };
    t.lv.SetCustomSortType(1);
    EXPECT_EQ(t.Column(0), u"yyy,zz,x"_s);
}

// Type 3, column 1 descending, is set before any row exists; the order must appear once the list
// is shown.
TEST(ListView, SortTypeLoadedBeforeRowsSortsWhenShown)
{
    TListView lv;
    lv.setColumnCount(2);
    lv.SetCustomSortType(3);
    for (const char *v : { "1", "30", "-4", "200" })
        new QTreeWidgetItem(&lv, { QString(), QString::fromLatin1(v) });
    lv.show();
    QStringList order;
    for (int i = 0; i < lv.topLevelItemCount(); ++i)
        order << lv.topLevelItem(i)->text(1);
    EXPECT_EQ(order.join(u','), u"200,30,1,-4"_s);
}

TEST(ListView, ExchangeSwapsWholeRows)
{
    TList t({ u"a|1|"_s, u"b|2|"_s, u"c|3|"_s });
    t.lv.topLevelItem(0)->setCheckState(0, Qt::Checked);
    t.lv.topLevelItem(0)->setData(0, Qt::UserRole, 11);
    t.lv.setCurrentItem(t.lv.topLevelItem(2));
    QTreeWidgetItem *c = t.lv.topLevelItem(2);
    // Equal or out-of-range indices are ignored, so the rows are unchanged here.
    t.lv.Exchange(1, 1);
    t.lv.Exchange(0, 3);
    t.lv.Exchange(-1, 0);
    EXPECT_EQ(t.Column(0), u"a,b,c"_s);
    // A real swap moves check state and item data with the text, and the current item stays
    // current and selected though it moved from row 2 to row 0.
    t.lv.Exchange(0, 2);
    EXPECT_EQ(t.Column(0), u"c,b,a"_s);
    EXPECT_EQ(t.lv.topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(t.lv.topLevelItem(2)->data(0, Qt::UserRole).toInt(), 11);
    EXPECT_EQ(t.lv.currentItem(), c);
    EXPECT_TRUE(c->isSelected());
    // ChkCount counts checked rows, and it follows later check changes.
    EXPECT_EQ(t.lv.ChkCount(), 1);
    t.lv.topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(t.lv.ChkCount(), 2);
}

TEST(ListView, ZebraRowsAreLightBlue)
{
    TList t({ u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s });
    // Selection and current item are cleared so no row shows the highlight colour; pixels are
    // sampled near each row's right edge at its middle.
    t.lv.clearSelection();
    t.lv.setCurrentItem(nullptr);
    const QImage img = t.lv.viewport()->grab().toImage();
    for (int row = 0; row < 6; ++row) {
        const QRect r = t.lv.visualItemRect(t.lv.topLevelItem(row));
        const QColor px = img.pixelColor(r.right() - 2, r.center().y());
        // Odd rows, 1, 3 and 5, carry 0xD8E4F8; even rows do not.
        if (row % 2)
            EXPECT_EQ(px, QColor(0xD8, 0xE4, 0xF8)) << row;
        else
            EXPECT_NE(px, QColor(0xD8, 0xE4, 0xF8)) << row;
    }
    t.lv.SetZebraCrossing(false);
    const QImage plain = t.lv.viewport()->grab().toImage();
    const QRect r1 = t.lv.visualItemRect(t.lv.topLevelItem(1));
    EXPECT_NE(plain.pixelColor(r1.right() - 2, r1.center().y()), QColor(0xD8, 0xE4, 0xF8));
}

// Hiding the first column fixes its section size; showing it again makes it interactive.
TEST(ListView, HideFirstColumnBlocksItsResize)
{
    TList t;
    t.lv.SetHideFirstColumn(true);
    EXPECT_EQ(t.lv.header()->sectionResizeMode(0), QHeaderView::Fixed);
    t.lv.SetHideFirstColumn(false);
    EXPECT_EQ(t.lv.header()->sectionResizeMode(0), QHeaderView::Interactive);
}
