#include "VxClipMon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 10000;
// Once the clipboard has told of a change, how long a notification that must not follow is
// given to show: the monitor raises its own from the next rounds of the event loop.
constexpr int NoMoreMs = 100;

// Copies Text and waits until the clipboard tells this process of the change, then briefly for
// what must not follow it.
void Copy(const QString &Text, QClipboard::Mode Mode = QClipboard::Clipboard)
{
    QClipboard *cb = QGuiApplication::clipboard();
    QSignalSpy told(cb, &QClipboard::changed);
    cb->setText(Text, Mode);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty() && cb->text(Mode) == Text; }, WaitMs))
        << "waited in vain for the clipboard to tell of \"" << Text.toStdString() << '"';
    QTest::qWait(NoMoreMs);
}

// Waits until the monitor has raised Count events, then briefly for no more.
void ExpectEvents(const QSignalSpy &Events, int Count)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events.count() >= Count; }, WaitMs))
        << "waited in vain for clipboard change event " << Count;
    QTest::qWait(NoMoreMs);
    EXPECT_EQ(Events.count(), Count);
}

} // namespace

TEST(ClipboardX11, OneEventPerChangeOnlyWhileActiveAndEnabled)
{
    QClipboard *cb = QGuiApplication::clipboard();
    Copy(u"already there"_s);

    TClipboardMonitor mon;
    QSignalSpy events(&mon, &TClipboardMonitor::OnClipboardChange);
    mon.SetActive(true);
    ExpectEvents(events, 0);

    bool inside = false;
    bool raisedInsideNotification = false;
    QObject::connect(cb, &QClipboard::dataChanged, &mon, [&] { inside = true; });
    QObject::connect(&mon, &TClipboardMonitor::OnClipboardChange, &mon,
                     [&] { raisedInsideNotification = raisedInsideNotification || !inside; });

    for (int i = 1; i <= 3; ++i) {
        inside = false;
        Copy(u"change %1"_s.arg(i));
        ExpectEvents(events, i);
    }
    EXPECT_FALSE(raisedInsideNotification);

    Copy(u"primary only"_s, QClipboard::Selection);
    ExpectEvents(events, 3);

    mon.SetEnabled(false);
    Copy(u"while disabled"_s);
    ExpectEvents(events, 3);

    mon.SetEnabled(true);
    mon.SetActive(false);
    Copy(u"while inactive"_s);
    ExpectEvents(events, 3);

    mon.SetActive(true);
    Copy(u"back again"_s);
    ExpectEvents(events, 4);
}
