/*
 * Checks that a TWindowHook reports a mouse press on any widget below its window to the callback
 * as one WM_PARENTNOTIFY message addressed to that window, and that nothing is reported once the
 * hook or its window is gone. It also checks that the InsertMenuW, DispatchMessageW and
 * TranslateMessage shims return 0 for requests they do not carry out.
 */
#include "WindowHook.h"

#include "WindowMessages.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace orv::com;

// A press anywhere below the window is one message, however deep the child and however far
// the press travels up; the window's own background and windows of their own are not its
// children. Ending the hook, or the window, ends the messages.
TEST(WindowHookTest, ReportsOnePressPerClickOnAnyChild)
{
    QWidget window;
    window.resize(200, 100);
    auto *panel = new QWidget(&window);
    panel->setGeometry(0, 0, 100, 50);
    auto *inner = new QWidget(panel);
    inner->setGeometry(10, 10, 40, 20);
    // The popup has the window as its parent but is a window of its own, so a press on it must not
    // be reported.
    QMenu popup(&window);
    window.show();

    std::vector<MSG> seen;
    auto hook = std::make_unique<TWindowHook>(&window, [&seen](MSG &m) { seen.push_back(m); });
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(5, 6));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, &window);
    EXPECT_EQ(seen[0].message, WM_PARENTNOTIFY);
    EXPECT_EQ(seen[0].wParam, WM_LBUTTONDOWN);
    // The press at (5, 6) in inner lands at (15, 16) in the window: inner sits at (10, 10) in
    // panel, and panel sits at the window's origin. The x coordinate goes in the low word and y in
    // the high word.
    EXPECT_EQ(seen[0].lParam, (16 << 16) | 15);

    QTest::mouseClick(panel, Qt::RightButton, {}, QPoint(80, 40));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].wParam, WM_RBUTTONDOWN);
    // The point (150, 80) lies outside panel, on the window's own background.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 80));
    QTest::mouseClick(&popup, Qt::LeftButton);
    EXPECT_EQ(seen.size(), 2u);

    hook.reset();
    QTest::mouseClick(inner, Qt::LeftButton);
    EXPECT_EQ(seen.size(), 2u);

    auto *other = new QWidget;
    TWindowHook orphan(other, [&seen](MSG &m) { seen.push_back(m); });
    delete other;
    QTest::mouseClick(inner, Qt::LeftButton);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(WindowMessagesTest, RefusesWhatItCannotDo)
{
    QMenu menu;
    EXPECT_EQ(InsertMenuW(&menu, 0, MF_STRING, 1, u"By command"), 0);
    EXPECT_EQ(InsertMenuW(nullptr, 0, MF_BYPOSITION, 1, u"No menu"), 0);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(InsertMenuW(&menu, 9, MF_BYPOSITION, 7, u"Past the end"), 1);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->data().toULongLong(), 7u);

    MSG nowhere { nullptr, WM_KEYDOWN, VK_BACK, 0 };
    EXPECT_EQ(DispatchMessageW(&nowhere), 0);
    EXPECT_EQ(DispatchMessageW(nullptr), 0);
    EXPECT_EQ(TranslateMessage(&nowhere), 1);
    MSG character { nullptr, WM_CHAR, 'a', 0 };
    EXPECT_EQ(TranslateMessage(&character), 0);
}
