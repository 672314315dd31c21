#include "VxClipMon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 10000;

// Lets queued notifications arrive; a change never takes this long to be told.
void Settle()
{
    QTest::qWait(300);
}

void Copy(const QString &Text, QClipboard::Mode Mode = QClipboard::Clipboard)
{
    QGuiApplication::clipboard()->setText(Text, Mode);
}

} // namespace

TEST(ClipboardX11, OneEventPerChangeOnlyWhileActiveAndEnabled)
{
    QClipboard *cb = QGuiApplication::clipboard();
    Copy(u"already there"_s);
    ASSERT_TRUE(QTest::qWaitFor([cb] { return cb->text() == u"already there"_s; }, WaitMs));
    Settle();

    TClipboardMonitor mon;
    QSignalSpy events(&mon, &TClipboardMonitor::OnClipboardChange);
    mon.SetActive(true);
    Settle();
    EXPECT_EQ(events.count(), 0);

    bool inside = false;
    bool raisedInsideNotification = false;
    QObject::connect(cb, &QClipboard::dataChanged, &mon, [&] { inside = true; });
    QObject::connect(&mon, &TClipboardMonitor::OnClipboardChange, &mon,
                     [&] { raisedInsideNotification = raisedInsideNotification || !inside; });

    for (int i = 1; i <= 3; ++i) {
        inside = false;
        Copy(u"change %1"_s.arg(i));
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.count() >= i; }, WaitMs));
    }
    Settle();
    EXPECT_EQ(events.count(), 3);
    EXPECT_FALSE(raisedInsideNotification);

    Copy(u"primary only"_s, QClipboard::Selection);
    Settle();
    EXPECT_EQ(events.count(), 3);

    mon.SetEnabled(false);
    Copy(u"while disabled"_s);
    Settle();
    EXPECT_EQ(events.count(), 3);

    mon.SetEnabled(true);
    mon.SetActive(false);
    Copy(u"while inactive"_s);
    Settle();
    EXPECT_EQ(events.count(), 3);

    mon.SetActive(true);
    Copy(u"back again"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.count() >= 4; }, WaitMs));
    Settle();
    EXPECT_EQ(events.count(), 4);
}
