/*
 * Tests TVxTray on a platform with no system tray, where the window must stay reachable however
 * the tray options are set. Further tests cover several behaviours. A double click must toggle the
 * window once, whichever signals report it. A short balloon message gets a pending hide, and the
 * tooltip is cut. Deactivating must bring back a hidden window. The tests drive the tray icon by
 * emitting its activated signal directly.
 */
#include "VxTray.h"

#include <QApplication>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The offscreen platform has no notification area: nothing may hide the window there.
TEST(TrayWithoutHost, NeverHidesTheWindow)
{
    // The checks below only mean something when no tray is present.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QMainWindow w;
    TVxTray tray(&w);
    w.show();
    tray.SetActive(true);
    tray.SetMinimizeToTray(true);
    tray.SetCloseToTray(true);
    EXPECT_FALSE(tray.CanHideToTray());

    // Unable to hide to the tray, SwitchApp minimises instead, and a second call restores.
    tray.SwitchApp();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMinimized());
    tray.SwitchApp();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());

    w.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible());

    // Close-to-tray cannot keep the program reachable, so a close is a close.
    w.showNormal();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
}

TEST(TrayWithoutHost, DoubleClickTogglesOnce)
{
    QMainWindow w;
    TVxTray tray(&w);
    w.show();
    tray.SetActive(true);
    QSystemTrayIcon *icon = tray.TrayIcon();
    ASSERT_NE(icon, nullptr);
    // Platforms report a double click as Trigger then DoubleClick, or as two Triggers.
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(w.isMinimized());
    // Waiting past the interval, with 50 ms to spare, makes the next Trigger a fresh toggle.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(w.isMinimized());
}

TEST(Tray, ShortBalloonTimerNeverOutlivesItsBalloon)
{
    QMainWindow w;
    TVxTray tray(&w);
    tray.SetActive(true);
    // An empty message sets no pending hide, a short one with 5 does, and a new balloon with 15
    // leaves none pending.
    tray.ShowBalloonHint(u"Title"_s, QString(), TVxTray::bhiInfo, 5);
    EXPECT_FALSE(tray.BalloonHidePending());
    tray.ShowBalloonHint(u"Title"_s, u"Short"_s, TVxTray::bhiInfo, 5);
    EXPECT_TRUE(tray.BalloonHidePending());
    tray.ShowBalloonHint(u"Title"_s, u"Long"_s, TVxTray::bhiWarning, 15);
    EXPECT_FALSE(tray.BalloonHidePending());
}

TEST(Tray, HintIsCutAndDeactivatingShowsHiddenWindow)
{
    QMainWindow w;
    TVxTray tray(&w);
    tray.SetActive(true);
    tray.SetHint(QString(200, u'x'));
    // The tooltip is cut to 127 characters while Hint() keeps all 200.
    EXPECT_EQ(tray.TrayIcon()->toolTip().size(), 127);
    EXPECT_EQ(tray.Hint().size(), 200);
    w.hide();
    // Deactivating shows the hidden window and removes the tray icon.
    tray.SetActive(false);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(tray.TrayIcon(), nullptr);
}
