#include "NullAudioDevice.h"

#include "AudioTestSupport.h"
#include "MarkedStream.h"

#include <QDeadlineTimer>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace orv::audio;

namespace {

// 1 kHz mono keeps the arithmetic readable: one frame per millisecond.
const PcmFormat KiloHertz { 1000, 1, 16 };

} // namespace

TEST(NullAudioDevice, PlaysAtClockPaceAndHoldsWhilePaused)
{
    ManualAudioClock clock;
    NullAudioDevice device(clock, 200);
    ASSERT_TRUE(device.open(KiloHertz));
    const QByteArray pcm = sineTone(KiloHertz, 500);

    // The buffer takes 200 ms; nothing is played before the clock moves.
    EXPECT_EQ(device.writeSome(pcm.constData(), pcm.size()), 400);
    EXPECT_EQ(device.writeSome(pcm.constData(), pcm.size()), 0);
    EXPECT_EQ(device.playedFrames(), 0);

    clock.advance(50000);
    EXPECT_EQ(device.playedFrames(), 50);
    EXPECT_EQ(device.writeSome(pcm.constData(), pcm.size()), 100);

    device.pause();
    clock.advance(1000000);
    EXPECT_EQ(device.playedFrames(), 50);
    device.resume();
    clock.advance(30000);
    EXPECT_EQ(device.playedFrames(), 80);

    // Never more than was written; after an underrun new audio starts from "now".
    clock.advance(10000000);
    EXPECT_EQ(device.playedFrames(), 250);
    EXPECT_EQ(device.writeSome(pcm.constData(), 20), 20);
    EXPECT_EQ(device.playedFrames(), 250);
    clock.advance(5000);
    EXPECT_EQ(device.playedFrames(), 255);

    device.reset();
    EXPECT_EQ(device.playedFrames(), 0);
    EXPECT_EQ(device.writtenFrames(), 0);
}

namespace {

struct RaisedMark
{
    qint64 tag = 0;
    qint64 playedAtRaise = 0;
};

// Runs `body` on a writer thread while the test moves the clock in 10 ms steps, each once
// the writer waits for time. A writer that does not finish within a minute of the clock's time,
// or half a minute of real time, fails the test and is cancelled.
class PacedWriter
{
public:
    PacedWriter(ManualAudioClock &clock, NullAudioDevice &device)
        : m_clock(clock)
        , m_device(device)
        , m_stream(device)
    {
        m_stream.setMarkHandler([this](qint64 tag) {
            std::lock_guard lock(m_mutex);
            m_marks.push_back({ tag, m_device.playedFrames() });
        });
    }

    MarkedStream &stream() { return m_stream; }

    std::vector<RaisedMark> marks()
    {
        std::lock_guard lock(m_mutex);
        return m_marks;
    }

    template<typename Body>
    void run(Body body, const std::function<void(qint64 nowMs)> &onTick = {})
    {
        std::atomic<bool> done = false;
        std::thread writer([&] {
            body(m_stream);
            done = true;
            m_clock.wake();
        });
        const QDeadlineTimer deadline(30000);
        qint64 nowMs = 0;
        while (!done) {
            if (nowMs >= 60000 || deadline.hasExpired()) {
                ADD_FAILURE() << "waited in vain for the writer to finish, at " << nowMs
                              << " ms of the clock";
                m_stream.cancel();
                m_clock.wake();
                break;
            }
            m_clock.advance(10000);
            nowMs += 10;
            while (!done && !m_clock.hasIdleSleeper() && !deadline.hasExpired())
                std::this_thread::yield();
            if (onTick)
                onTick(nowMs);
        }
        writer.join();
    }

private:
    ManualAudioClock &m_clock;
    NullAudioDevice &m_device;
    MarkedStream m_stream;
    std::mutex m_mutex;
    std::vector<RaisedMark> m_marks;
};

} // namespace

TEST(MarkedStream, RaisesEachMarkWhenItsSampleHasBeenPlayed)
{
    ManualAudioClock clock;
    NullAudioDevice device(clock, 100);
    ASSERT_TRUE(device.open(KiloHertz));
    PacedWriter writer(clock, device);
    const QByteArray first = sineTone(KiloHertz, 600);
    const QByteArray second = sineTone(KiloHertz, 400);
    const StreamMark firstMarks[] = { { 0, 1 }, { 250, 2 }, { 599, 3 } };
    const StreamMark secondMarks[] = { { 100, 4 }, { 400, 5 } };
    bool ok = false;
    writer.run([&](MarkedStream &stream) {
        ok = stream.write(first.constData(), first.size(), firstMarks)
            && stream.write(second.constData(), second.size(), secondMarks) && stream.finish();
    });
    EXPECT_TRUE(ok);

    // Absolute frames of the marks: the second chunk starts at frame 600.
    const std::vector<std::pair<qint64, qint64>> expected
        = { { 1, 0 }, { 2, 250 }, { 3, 599 }, { 4, 700 }, { 5, 1000 } };
    const std::vector<RaisedMark> marks = writer.marks();
    ASSERT_EQ(marks.size(), expected.size());
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].tag, expected[i].first);
        // Raised once the sample was heard, and not much later (one 10 ms clock step).
        EXPECT_GE(marks[i].playedAtRaise, std::min<qint64>(expected[i].second + 1, 1000)) << i;
        EXPECT_LE(marks[i].playedAtRaise, expected[i].second + 11) << i;
    }
}

TEST(MarkedStream, PauseHoldsMarksAndCancelEndsPromptly)
{
    ManualAudioClock clock;
    NullAudioDevice device(clock, 100);
    ASSERT_TRUE(device.open(KiloHertz));
    PacedWriter writer(clock, device);
    const QByteArray pcm = sineTone(KiloHertz, 2000);
    const StreamMark marks[] = { { 100, 1 }, { 400, 2 }, { 1500, 3 } };
    qint64 playedWhenPaused = -1;
    qint64 playedBeforeResume = -1;
    bool ok = true;
    writer.run(
        [&](MarkedStream &stream) {
            ok = stream.write(pcm.constData(), pcm.size(), marks) && stream.finish();
        },
        [&](qint64 nowMs) {
            if (nowMs == 200) {
                device.pause();
                playedWhenPaused = device.playedFrames();
            } else if (nowMs == 1200) {
                playedBeforeResume = device.playedFrames();
                device.resume();
            } else if (nowMs == 1700) {
                writer.stream().cancel();
            }
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(playedWhenPaused, playedBeforeResume);
    // One second paused: mark 2 (frame 400) comes only after the resume; mark 3 never.
    const std::vector<RaisedMark> raised = writer.marks();
    ASSERT_EQ(raised.size(), 2U);
    EXPECT_EQ(raised[1].tag, 2);
    EXPECT_GE(raised[1].playedAtRaise, 401);
}
