/*
 * Drives the tabbed page control, status bar, track bar, memo, combo box and group box with
 * simulated mouse, keyboard and accessibility calls, and checks the signals they emit and the
 * geometry they lay out. TTabs builds a shown page control whose pages are named by their starting
 * index, so Order() reads the current arrangement as a digit string such as "01234". Drag()
 * presses, moves and releases on its bar. Signal spies and connected lambdas record what is
 * reported and in which order, including the page order at the moment a drop signal fires.
 */
#include "VxComboBox.h"
#include "VxGroupBox.h"
#include "VxMemo.h"
#include "VxPageControl.h"
#include "VxStatusBar.h"
#include "VxTabStrip.h"
#include "VxTrackBar.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Five tabs, shown, with tab dragging on.
struct TTabs
{
    TPageControl pc;

    explicit TTabs(int Count = 5)
    {
        for (int i = 0; i < Count; ++i) {
            // Each page is named by its starting index, and the name stays with the page through
            // every move, so Order() shows where each page went.
            auto *page = new QWidget;
            page->setObjectName(QString::number(i));
            pc.addTab(page, u"Document %1"_s.arg(i));
        }
        // The drop and marker tests need dragging, which is turned on here.
        pc.TabDragEnabled = true;
        pc.resize(900, 300);
        pc.show();
    }

    [[nodiscard]] TTabStrip *Bar() const { return pc.tabBar(); }
    [[nodiscard]] QString Order() const
    {
        QString s;
        for (int i = 0; i < pc.count(); ++i)
            s += pc.widget(i)->objectName();
        return s;
    }

    void Drag(int From, QPoint To)
    {
        const QPoint start = Bar()->tabRect(From).center();
        QTest::mousePress(Bar(), Qt::LeftButton, {}, start);
        // A first move of 20 pixels along the bar comes before the move to To, so the press has
        // turned into a drag when the pointer reaches its target.
        QTest::mouseMove(Bar(), start + QPoint(20, 0));
        QTest::mouseMove(Bar(), To);
        QTest::mouseRelease(Bar(), Qt::LeftButton, {}, To);
    }
};

// One row of the drop table: drag tab from onto the left or right half of tab target, then expect
// it at newIndex with the pages in the given order.
struct TDropCase
{
    int from;
    int target;
    bool rightHalf;
    int newIndex; // -1: refused
    const char *order;
};

class TabDrop : public ::testing::TestWithParam<TDropCase>
{
};

} // namespace

TEST_P(TabDrop, PlacesDraggedTabByTable)
{
    const TDropCase &c = GetParam();
    TTabs t;
    QSignalSpy drops(&t.pc, &TPageControl::OnTabDrop);
    t.pc.setCurrentIndex(c.from);
    QString orderAtDrop;
    // Connected after the spy, this lambda records the page order when OnTabDrop fires. The test
    // expects "01234" there, so the signal comes before the tabs move.
    QObject::connect(&t.pc, &TPageControl::OnTabDrop, &t.pc, [&] { orderAtDrop = t.Order(); });
    const QRect r = t.Bar()->tabRect(c.target);
    // Three pixels inside the target's left or right edge chooses which half of the tab the drop
    // lands on.
    t.Drag(c.from, QPoint(c.rightHalf ? r.right() - 3 : r.left() + 3, r.center().y()));
    if (c.newIndex < 0) {
        EXPECT_EQ(drops.count(), 0);
    } else {
        ASSERT_EQ(drops.count(), 1);
        EXPECT_EQ(drops[0][0].toInt(), c.from);
        EXPECT_EQ(drops[0][1].toInt(), c.newIndex);
        EXPECT_EQ(orderAtDrop, u"01234"_s);
        // The dragged tab was made current first, and after the move it is current at its new
        // index.
        EXPECT_EQ(t.pc.currentIndex(), c.newIndex);
    }
    EXPECT_EQ(t.Order(), QString::fromUtf8(c.order));
}

// Traced: dragging tab 3 onto the left half of tab 1 puts it at index 1, giving "03124". Dragging
// tab 0 onto the right half of tab 2 gives index 1 and "10234". A drop on the left half of the
// next tab to the right puts the dragged tab after that tab, and a drop onto the tab itself emits
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabDrop,
    ::testing::Values(TDropCase { 3, 1, false, 1, "03124" }, // before a tab on the left
                      TDropCase { 1, 2, false, 2, "02134" }, // the next tab: after it
                      TDropCase { 0, 2, true, 1, "10234" }, // further right: just before it
                      TDropCase { 1, 4, false, 3, "02314" }, // last tab, left half
                      TDropCase { 1, 4, true, 4, "02341" }, // last tab, right half
                      TDropCase { 3, 4, false, 4, "01243" }, // second-to-last onto the last
                      TDropCase { 2, 2, false, -1, "01234" })); // onto itself

// While tab 1 is dragged, a visible 9-by-5 child of the bar marks where the tab would land, its x
// being the boundary less 4. It sits at tab 0's left edge over tab 0, and at tab 2's right edge
// over tab 2, the right-hand neighbour. Over tab 4 it sits at the edge of whichever half holds the
// pointer. Over the dragged tab itself, and after release, no marker shows.
TEST(PageControl, MarkerShowsWhereTheTabLands)
{
    TTabs t;
    t.pc.setCurrentIndex(1);
    auto marker = [&t]() -> QWidget * {
        for (QWidget *w : t.Bar()->findChildren<QWidget *>())
            if (w->isVisible() && w->width() == 9 && w->height() == 5)
                return w;
        return nullptr;
    };
    const QPoint start = t.Bar()->tabRect(1).center();
    QTest::mousePress(t.Bar(), Qt::LeftButton, {}, start);
    QTest::mouseMove(t.Bar(), start + QPoint(20, 0));
    const QRect r0 = t.Bar()->tabRect(0);
    QTest::mouseMove(t.Bar(), r0.center());
    ASSERT_NE(marker(), nullptr);
    EXPECT_EQ(marker()->x(), r0.left() - 4);
    const QRect r2 = t.Bar()->tabRect(2);
    QTest::mouseMove(t.Bar(), r2.center());
    EXPECT_EQ(marker()->x(), r2.right() + 1 - 4);
    const QRect r4 = t.Bar()->tabRect(4);
    QTest::mouseMove(t.Bar(), QPoint(r4.left() + 3, r4.center().y()));
    EXPECT_EQ(marker()->x(), r4.left() - 4);
    QTest::mouseMove(t.Bar(), QPoint(r4.right() - 3, r4.center().y()));
    EXPECT_EQ(marker()->x(), r4.right() + 1 - 4);
    QTest::mouseMove(t.Bar(), t.Bar()->tabRect(1).center());
    EXPECT_EQ(marker(), nullptr);
    QTest::mouseRelease(t.Bar(), Qt::LeftButton, {}, t.Bar()->tabRect(1).center());
    EXPECT_EQ(marker(), nullptr);
}

// Tabs added before the control shows, or while it shows, each take their own size.
TEST(PageControl, TabsAddedGetTheirOwnSizes)
{
    // Tabs are added to a hidden control and then to one already shown. In both, the long-named
    // tab must come out more than twice as wide as the one named "a".
    for (const bool shownFirst : { false, true }) {
        TPageControl pc;
        pc.resize(2000, 200);
        if (shownFirst)
            pc.show();
        pc.addTab(new QWidget, u"a"_s);
        pc.addTab(new QWidget, u"a much longer name of a document"_s);
        pc.show();
        // Lets pending layout events run before the widths are read.
        QCoreApplication::processEvents();
        EXPECT_GT(pc.tabBar()->tabRect(1).width(), pc.tabBar()->tabRect(0).width() * 2)
            << shownFirst;
    }
}

// Each tab is as wide as its own text and icon say, also after they change and after the
// bar's font changes.
TEST(PageControl, TabSizesFollowTextIconAndFont)
{
    TPageControl pc;
    pc.resize(2000, 200);
    pc.addTab(new QWidget, u"a"_s);
    pc.addTab(new QWidget, u"a"_s);
    pc.show();
    TTabStrip *bar = pc.tabBar();
    // Both tabs read "a", so they start equally wide, and this width is the reference for every
    // later check.
    const int narrow = bar->tabRect(1).width();
    EXPECT_EQ(bar->tabRect(0).width(), narrow);
    pc.setTabText(1, u"a much longer name of a document"_s);
    EXPECT_GT(bar->tabRect(1).width(), narrow * 2);
    pc.setTabText(1, u"a"_s);
    EXPECT_EQ(bar->tabRect(1).width(), narrow);
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    pc.setTabIcon(1, QIcon(icon));
    // A 16-pixel icon widens only the tab that carries it, while tab 0 keeps the reference width.
    EXPECT_GT(bar->tabRect(1).width(), narrow);
    EXPECT_EQ(bar->tabRect(0).width(), narrow);
    QFont large = bar->font();
    // Tripling the bar's point size must widen tabs whose text did not change.
    large.setPointSizeF(large.pointSizeF() * 3);
    bar->setFont(large);
    EXPECT_GT(bar->tabRect(0).width(), narrow);
}

// Tabs added to a shown control in a window, its bar having the focus: the control stays
// shown and focused, laid out with every tab, its page below the tabs.
TEST(PageControl, TabsAddedToAShownControlKeepItShownAndFocused)
{
    QWidget window;
    auto *pc = new TPageControl(&window);
    pc->setGeometry(0, 0, 900, 300);
    pc->addTab(new QWidget, u"Document 0"_s);
    window.resize(900, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    TTabStrip *bar = pc->tabBar();
    bar->setFocus();
    ASSERT_TRUE(bar->hasFocus());
    // Adding tabs while the bar has the focus must neither hide the control nor move the focus.
    pc->addTab(new QWidget, u"Document 1"_s);
    pc->addTab(new QWidget, u"Document 2"_s);
    EXPECT_TRUE(pc->isVisible());
    EXPECT_TRUE(bar->hasFocus());
    QCoreApplication::processEvents();
    // Tab 2 follows tab 1 with no gap, and its text is as long as tab 0's, so it is as wide.
    EXPECT_EQ(bar->tabRect(2).left(), bar->tabRect(1).right() + 1);
    EXPECT_EQ(bar->tabRect(2).width(), bar->tabRect(0).width());
    EXPECT_GT(pc->currentWidget()->mapTo(pc, QPoint()).y(), bar->geometry().bottom());
}

TEST(PageControl, DropBesideTabsChangesNothing)
{
    TTabs t(3);
    QSignalSpy drops(&t.pc, &TPageControl::OnTabDrop);
    // The drop point is 5 pixels right of the last tab, on the bar but on no tab.
    t.Drag(0, QPoint(t.Bar()->tabRect(2).right() + 5, t.Bar()->tabRect(2).center().y()));
    EXPECT_EQ(drops.count(), 0);
    EXPECT_EQ(t.Order(), u"012"_s);
}

TEST(PageControl, MiddleClickNeedsSameTab)
{
    TTabs t;
    QSignalSpy clicks(&t.pc, &TPageControl::OnTabMClick);
    const QPoint p1 = t.Bar()->tabRect(1).center();
    const QPoint p3 = t.Bar()->tabRect(3).center();
    // A press on tab 1 with the release on tab 3 must not count as a middle click on either tab.
    QTest::mousePress(t.Bar(), Qt::MiddleButton, {}, p1);
    QTest::mouseRelease(t.Bar(), Qt::MiddleButton, {}, p3);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(t.Bar(), Qt::MiddleButton, {}, p3);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 3);
}

TEST(PageControl, DoubleClickReportsTabOrMinusOne)
{
    TTabs onTab(2);
    QSignalSpy dblTab(&onTab.pc, &TPageControl::OnTabLButtonDblClk);
    QTest::mouseDClick(onTab.Bar(), Qt::LeftButton, {}, onTab.Bar()->tabRect(1).center());
    ASSERT_EQ(dblTab.count(), 1);
    EXPECT_EQ(dblTab[0][0].toInt(), 1);

    TTabs beside(2);
    QSignalSpy dblBeside(&beside.pc, &TPageControl::OnTabLButtonDblClk);
    const QRect last = beside.Bar()->tabRect(1);
    // The double-click goes to the control itself, 40 pixels right of the last tab; the assertion
    // checks that this point still lies within the control's width.
    const QPoint p = beside.Bar()->mapTo(&beside.pc, QPoint(last.right() + 40, last.center().y()));
    ASSERT_LT(p.x(), beside.pc.width());
    QTest::mouseDClick(&beside.pc, Qt::LeftButton, {}, p);
    ASSERT_EQ(dblBeside.count(), 1);
    // -1 reports a double-click that hit no tab.
    EXPECT_EQ(dblBeside[0][0].toInt(), -1);
}

// Which tab is current after tabs come, go and move, and what is reported: the documents
// list follows these reports, so they must agree with what the strip shows.
TEST(PageControl, CurrentTabFollowsInsertsRemovalsAndMoves)
{
    TTabs t;
    QSignalSpy changes(&t.pc, &TPageControl::currentChanged);
    // Page "2" is made current, and the later checks follow that page by name while its index
    // shifts.
    t.pc.setCurrentIndex(2);
    // Inserting a tab before it moves page "2" from index 2 to 3 but keeps it current.
    t.pc.insertTab(0, new QWidget, u"new"_s);
    EXPECT_EQ(t.pc.currentIndex(), 3);
    EXPECT_EQ(t.pc.currentWidget()->objectName(), u"2"_s);
    t.pc.removeTab(0);
    EXPECT_EQ(t.pc.currentIndex(), 2);
    // Moving the current tab carries the current index with it: 2 becomes 4 and the order becomes
    // "01342".
    t.pc.tabBar()->moveTab(2, 4);
    EXPECT_EQ(t.pc.currentIndex(), 4);
    EXPECT_EQ(t.pc.currentWidget()->objectName(), u"2"_s);
    EXPECT_EQ(t.Order(), u"01342"_s);
    // Removing the current tab, which is last, makes its left neighbour, page "4" at index 3,
    // current.
    t.pc.removeTab(4);
    EXPECT_EQ(t.pc.currentIndex(), 3);
    EXPECT_EQ(t.pc.currentWidget()->objectName(), u"4"_s);
    t.pc.setCurrentIndex(1);
    // Removing current tab 1 from "0134" makes the next page, "3", current at the same index 1.
    t.pc.removeTab(1);
    EXPECT_EQ(t.pc.currentWidget()->objectName(), u"3"_s);
    QList<int> reported;
    for (const QList<QVariant> &change : changes)
        reported.append(change.at(0).toInt());
    // The reports are 2 from setCurrentIndex, 2 after removing tab 0, 3 after removing the last
    // tab, then 1 and 1. The shifts to 3 by insertTab and to 4 by moveTab are not among them.
    EXPECT_EQ(reported, (QList<int> { 2, 2, 3, 1, 1 }));
    // Emptying the control must leave index -1, with -1 as the last report.
    while (t.pc.count() > 0)
        t.pc.removeTab(0);
    EXPECT_EQ(t.pc.currentIndex(), -1);
    EXPECT_EQ(changes.last().at(0).toInt(), -1);
}

// The page shown fills the space below the tabs and the others are hidden; the focus on the
// page going goes to the page coming, to the widget that last had it there.
TEST(PageControl, PageShownFillsTheControlAndTakesTheFocus)
{
    QWidget window;
    auto *pc = new TPageControl(&window);
    std::vector<QLineEdit *> edits;
    for (int i = 0; i < 3; ++i) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(u"Page %1"_s.arg(i)));
        edits.push_back(new QLineEdit);
        layout->addWidget(edits.back());
        pc->addTab(page, u"Document %1"_s.arg(i));
    }
    pc->setGeometry(0, 0, 600, 300);
    window.resize(600, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    edits[0]->setFocus();
    ASSERT_TRUE(edits[0]->hasFocus());
    // The focus was on page 0's edit, so switching to page 2 hands it to page 2's edit.
    pc->setCurrentIndex(2);
    EXPECT_TRUE(edits[2]->hasFocus());
    EXPECT_FALSE(pc->widget(0)->isVisible());
    EXPECT_TRUE(pc->widget(2)->isVisible());
    // After a resize, the shown page must still reach the bottom of its parent's contents
    // rectangle, fill its width and start below the bar.
    pc->resize(500, 250);
    QCoreApplication::processEvents();
    const QRect page = pc->widget(2)->geometry();
    EXPECT_EQ(page.bottom(), pc->widget(2)->parentWidget()->contentsRect().bottom());
    EXPECT_EQ(page.width(), pc->widget(2)->parentWidget()->contentsRect().width());
    EXPECT_GT(pc->widget(2)->mapTo(pc, QPoint()).y(), pc->tabBar()->geometry().bottom());
    // The focus stays where it is when it was not on the page going.
    pc->tabBar()->setFocus();
    pc->setCurrentIndex(1);
    EXPECT_TRUE(pc->tabBar()->hasFocus());
    // Page 1's edit takes the focus here. Leaving page 1 for page 0 then restores page 0's edit,
    // the widget that last had the focus there.
    edits[1]->setFocus();
    pc->setCurrentIndex(0);
    EXPECT_TRUE(edits[0]->hasFocus());
}

// With more tabs than fit, the current tab is scrolled into sight, the scroll buttons hold
// no tab, and Ctrl+Tab goes round the pages.
TEST(PageControl, ManyTabsScrollToTheCurrentOne)
{
    // 300 tabs cannot all fit in a 400-pixel control, so the bar has to scroll.
    TTabs t(300);
    t.pc.resize(400, 200);
    TTabStrip *bar = t.Bar();
    // For tabs near the end, at the end, near the start and at the start, each tab must lie wholly
    // inside the bar and be found by tabAt at its centre.
    for (const int current : { 250, 299, 3, 0 }) {
        t.pc.setCurrentIndex(current);
        QCoreApplication::processEvents();
        const QRect r = bar->tabRect(current);
        EXPECT_GE(r.left(), 0) << current;
        EXPECT_LE(r.right(), bar->width() - 1) << current;
        EXPECT_EQ(bar->tabAt(r.center()), current);
    }
    // Two pixels from the right edge lie the scroll buttons, where tabAt must find no tab.
    EXPECT_EQ(bar->tabAt(QPoint(bar->width() - 2, bar->height() / 2)), -1);
    // The loop ended on tab 0. Ctrl+Shift+Tab wraps back to tab 299, and Ctrl+Tab then wraps
    // forward to 0.
    QTest::keyClick(&t.pc, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(t.pc.currentIndex(), 299);
    QTest::keyClick(&t.pc, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(t.pc.currentIndex(), 0);
}

// Screen readers see the tabs as Qt's own tab bar shows them, and can press one.
TEST(PageControl, TabsAreShownToScreenReaders)
{
    TTabs t(3);
    // The doubled ampersand is an escaped one, so the accessible name must read "Q&A".
    t.pc.setTabText(2, u"Q&&A"_s);
    t.pc.setCurrentIndex(1);
    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(t.Bar());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->role(), QAccessible::PageTabList);
    ASSERT_EQ(strip->childCount(), 3);
    // The strip's own name is the current tab's text.
    EXPECT_EQ(strip->text(QAccessible::Name), u"Document 1"_s);
    QAccessibleInterface *tab = strip->child(2);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), u"Q&A"_s);
    EXPECT_EQ(strip->indexOfChild(tab), 2);
    EXPECT_FALSE(tab->state().selected);
    EXPECT_TRUE(strip->child(1)->state().selected);
    const QRect r = t.Bar()->tabRect(2);
    // The accessible rectangle is the tab rectangle moved into global screen coordinates.
    EXPECT_EQ(tab->rect(), QRect(t.Bar()->mapToGlobal(r.topLeft()), r.size()));
    const QPoint middle = tab->rect().center();
    EXPECT_EQ(strip->childAt(middle.x(), middle.y()), tab);
    // Pressing through the action interface works like a click: the tab becomes current and
    // reports itself selected.
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(t.pc.currentIndex(), 2);
    EXPECT_TRUE(tab->state().selected);
}

// With two panels, fewer than three, each keeps the width it was given. With four panels of 400,
// 100, 100 and 100 in a 900-pixel bar, the first takes what the other three leave: 900 - 300 =
// 600, so the fourth starts at 800. The bar is also at least as tall as a panel asks, and it emits
// OnResize at least once.
TEST(StatusBar, FirstPanelTakesTheRestFromThreePanels)
{
    TStatusBar two;
    two.AddPanel(400);
    two.AddPanel(100);
    two.resize(800, 20);
    two.show();
    EXPECT_EQ(two.PanelWidth(0), 400);
    EXPECT_EQ(two.PanelWidth(1), 100);

    TStatusBar four;
    for (int w : { 400, 100, 100, 100 })
        four.AddPanel(w);
    QSignalSpy resized(&four, &TStatusBar::OnResize);
    four.resize(900, 20);
    four.show();
    EXPECT_EQ(four.PanelWidth(0), 600);
    EXPECT_EQ(four.Panel(3)->x(), 800);
    EXPECT_GE(four.height(), four.Panel(0)->sizeHint().height());
    EXPECT_GE(resized.count(), 1);
}

struct TTrackCase
{
    int min;
    int max;
    double at; // fraction of the channel
};

class TrackBarClick : public ::testing::TestWithParam<TTrackCase>
{
};

// The thumb starts at the end away from the click, so every click moves it. A click at x = at *
// (width - 1) lands at 54 for 0.25 (0.25 * 219, truncated). It must jump straight to PositionAt(x)
// within the range, emit valueChanged before a single OnEndTrack, and leave the focus where it
// was.
TEST_P(TrackBarClick, JumpsToMinPlusScaledOffset)
{
    const TTrackCase &c = GetParam();
    TTrackBar bar;
    bar.setRange(c.min, c.max);
    bar.setValue(c.at < 0.5 ? c.max : c.min); // thumb at the far end from the click
    bar.resize(220, 30);
    bar.show();
    QSignalSpy changed(&bar, &QSlider::valueChanged);
    QSignalSpy ended(&bar, &TTrackBar::OnEndTrack);
    QStringList order;
    QObject::connect(&bar, &QSlider::valueChanged, &bar, [&] { order << u"change"_s; });
    QObject::connect(&bar, &TTrackBar::OnEndTrack, &bar, [&] { order << u"end"_s; });

    const int x = static_cast<int>(c.at * (bar.width() - 1));
    const int expected = bar.PositionAt(x);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(x, bar.height() / 2));
    EXPECT_EQ(bar.value(), expected);
    EXPECT_GE(expected, c.min);
    EXPECT_LE(expected, c.max);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(order, (QStringList { u"change"_s, u"end"_s }));
    // At the two ends, the mapped value must be exactly the minimum or the maximum.
    if (c.at == 0.0) {
        EXPECT_EQ(bar.value(), c.min);
    } else if (c.at == 1.0) {
        EXPECT_EQ(bar.value(), c.max);
    }
    EXPECT_EQ(bar.hasFocus(), false);
}

INSTANTIATE_TEST_SUITE_P(Ranges, TrackBarClick,
                         ::testing::Values(TTrackCase { -10, 10, 0.0 },
                                           TTrackCase { -10, 10, 0.25 },
                                           TTrackCase { -10, 10, 1.0 }, TTrackCase { 50, 250, 0.0 },
                                           TTrackCase { 50, 250, 0.75 },
                                           TTrackCase { 50, 400, 1.0 },
                                           TTrackCase { 0, 100, 0.3 }));

TEST(TrackBar, MappingIsLinearFromMin)
{
    TTrackBar bar;
    bar.setRange(-10, 10);
    bar.resize(220, 30);
    bar.show();
    // PositionAt(0) gives the minimum -10 and PositionAt at the full width gives the maximum 10,
    // so the mapping starts from Min rather than from zero.
    const int left = bar.PositionAt(0);
    const int right = bar.PositionAt(bar.width());
    EXPECT_EQ(left, -10);
    EXPECT_EQ(right, 10);
    // Halfway along the bar lies the middle of the range, not Max / 2.
    EXPECT_NEAR(bar.PositionAt(bar.width() / 2), 0, 1);
}

TEST(TrackBar, EmptyRangeClickDoesNothingHarmful)
{
    TTrackBar bar;
    // The range 5 to 5 leaves nothing to scale, and a click must keep the value at 5.
    bar.setRange(5, 5);
    bar.resize(220, 30);
    bar.show();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(200, 15));
    EXPECT_EQ(bar.value(), 5);
    TTrackBar narrow;
    narrow.setRange(0, 10);
    // A bar of zero width still maps a point to 0, which here is also its minimum.
    narrow.resize(0, 0);
    EXPECT_EQ(narrow.PositionAt(3), 0);
}

// With wrapping off, both scroll bars are always shown. With wrapping on, the horizontal one is
// hidden and the vertical one stays. WordWrapEx reads the setting back.
TEST(Memo, WordWrapExPicksScrollBars)
{
    TMemo memo;
    memo.SetWordWrapEx(false);
    EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(memo.WordWrapEx());
    memo.SetWordWrapEx(true);
    EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(memo.WordWrapEx());
}

TEST(ComboBox, ListIsAsWideAsWidestItem)
{
    TComboBox cbo;
    cbo.resize(120, 24);
    cbo.show();
    EXPECT_EQ(cbo.DroppedWidth(), 0);
    cbo.addItems({ u"a"_s, u"b"_s });
    QSignalSpy dropped(&cbo, &TComboBox::OnDropDown);
    // With only short items, the list is at least the box's 120 pixels wide and under 200, and
    // OnDropDown fires once per opening.
    cbo.showPopup();
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_GE(cbo.view()->window()->width(), 120);
    EXPECT_LT(cbo.view()->window()->width(), 200);
    cbo.hidePopup();

    const QString wide = u"A very long voice name that is much wider than the box itself"_s;
    cbo.addItem(wide);
    cbo.showPopup();
    // A long item widens the list to at least that item's text advance in the view's font.
    EXPECT_GE(cbo.view()->window()->width(), cbo.view()->fontMetrics().horizontalAdvance(wide));
    cbo.hidePopup();
}

TEST(GroupBox, EnablingEnablesEveryChild)
{
    TGroupBox grp;
    auto *inner = new QWidget(&grp);
    auto *chk = new QCheckBox(inner);
    auto *lbl = new QLabel(&grp);
    // The check box is disabled on its own before the group is. Enabling the group must enable it
    // again, unlike plain Qt, where a widget disabled on its own stays disabled when its parent is
    // enabled.
    chk->setEnabled(false);
    grp.setEnabled(false);
    EXPECT_FALSE(lbl->isEnabled());
    grp.setEnabled(true);
    EXPECT_TRUE(chk->isEnabled());
    EXPECT_TRUE(lbl->isEnabled());
}
