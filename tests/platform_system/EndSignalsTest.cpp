/*
 * Checks that EndSignals turns SIGTERM, SIGINT and SIGHUP into endRequested, carrying the signal
 * number, only once the Qt event loop runs. It also checks that just one instance watches at a
 * time, and that the handler in place before the first watcher returns once that watcher is
 * destroyed.
 */
#include "EndSignals.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <csignal>
#include <gtest/gtest.h>

namespace {

// Written from inside a signal handler, hence volatile sig_atomic_t; stays 0 until recordSignal
// runs.
volatile std::sig_atomic_t g_caught = 0;

void recordSignal(int number)
{
    g_caught = number;
}

TEST(EndSignals, EachEndSignalArrivesOnceTheEventLoopRuns)
{
    orv::system::EndSignals endSignals;
    ASSERT_TRUE(endSignals.isWatching());
    QSignalSpy spy(&endSignals, &orv::system::EndSignals::endRequested);
    for (const int number : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(number);
        // Cleared per signal, so the count and the entry at index 0 belong to this signal and not
        // the one before.
        spy.clear();
        ASSERT_EQ(std::raise(number), 0);
        // The handler only wrote; nothing reaches Qt before the loop looks.
        EXPECT_EQ(spy.count(), 0);
        // wait runs the event loop until endRequested arrives or 5000 ms pass.
        ASSERT_TRUE(spy.wait(5000));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), number);
    }
}

TEST(EndSignals, OneWatcherAtATimeAndThePreviousHandlersComeBack)
{
    const auto previous = std::signal(SIGTERM, recordSignal);
    {
        orv::system::EndSignals first;
        ASSERT_TRUE(first.isWatching());
        {
            orv::system::EndSignals second;
            EXPECT_FALSE(second.isWatching());
        }
        // The refused one took nothing away from the first.
        QSignalSpy spy(&first, &orv::system::EndSignals::endRequested);
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_TRUE(spy.wait(5000));
        // Still 0: while first watches, recordSignal is not called.
        EXPECT_EQ(g_caught, 0);
    }
    // With first destroyed, recordSignal is back; raise returns only after the handler has run, so
    // g_caught is set at once.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(g_caught, SIGTERM);
    orv::system::EndSignals again;
    EXPECT_TRUE(again.isWatching());
    // Puts back whatever handler was there before the test.
    std::signal(SIGTERM, previous);
}

} // namespace
