#include "AudioTestSupport.h"
#include "MarkedStream.h"
#include "NoSoundServer.h"
#include "SinkRecorder.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace orv::audio;
using namespace Qt::StringLiterals;

namespace {

const PcmFormat Engine { 22050, 1, 16 };
// Far more than any tone here takes to play on a busy machine.
constexpr int PlayBoundMs = 30000;
// How long the played position is watched for a change that must not come, once what was
// awaited happened: well past the server's start-up latency, and thousands of frames of audio.
constexpr int NoMoreMs = 500;

// Runs Blocking, which waits on the sound server, on a thread of its own and waits for it up to
// PlayBoundMs; past that the stream is cancelled, so the call returns and the test goes on.
testing::AssertionResult EndsInTime(MarkedStream &Stream, const std::function<bool()> &Blocking,
                                    const char *What)
{
    std::atomic<bool> done = false;
    std::atomic<bool> ok = false;
    std::thread worker([&] {
        ok = Blocking();
        done = true;
    });
    const bool inTime = SinkWaitUntil([&] { return done.load(); }, PlayBoundMs);
    if (!inTime)
        Stream.cancel();
    worker.join();
    if (!inTime)
        return testing::AssertionFailure()
            << "waited " << PlayBoundMs / 1000 << " s in vain for " << What;
    if (!ok)
        return testing::AssertionFailure() << What << " failed";
    return testing::AssertionSuccess();
}

// Each test plays into a null sink of its own (the default sink of this process), so tests
// of other modules playing at the same time are not recorded with ours.
class PulseAudioDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!SinkRecorder::serverAvailable())
            GTEST_SKIP() << "No PulseAudio server; test.sh starts one.";
        m_sink.emplace();
        ASSERT_TRUE(m_sink->isValid()) << "The sound server refused a null sink.";
    }

    std::optional<PrivateSink> m_sink;
};

} // namespace

TEST_F(PulseAudioDeviceTest, WhatIsPlayedReachesTheSinkAndMarksFollowThePlayedPosition)
{
    QTemporaryDir dir;
    SinkRecorder recording(dir.filePath(u"monitor.wav"_s), m_sink->monitor());
    ASSERT_TRUE(recording.start());
    std::unique_ptr<AudioDevice> device = createSoundCardDevice();
    ASSERT_TRUE(device->open(Engine)) << device->errorString().toStdString();
    MarkedStream stream(*device);
    std::vector<std::pair<qint64, qint64>> marks;
    stream.setMarkHandler([&](qint64 tag) { marks.emplace_back(tag, device->playedFrames()); });
    const QByteArray tone = sineTone(Engine, 1000);
    const StreamMark at[] = { { 0, 1 }, { 11025, 2 }, { 22049, 3 } };
    ASSERT_TRUE(EndsInTime(
        stream, [&] { return stream.write(tone.constData(), tone.size(), at); },
        "the tone to be written"));
    // Most of a second is still queued or playing when writing returns.
    const qint64 playedAfterWrite = device->playedFrames();
    ASSERT_TRUE(EndsInTime(
        stream, [&] { return stream.finish(); }, "the tone to be played"));
    EXPECT_LT(playedAfterWrite, 22050);
    EXPECT_EQ(device->playedFrames(), 22050);
    ASSERT_EQ(marks.size(), 3U);
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].first, qint64(i + 1));
        EXPECT_GE(marks[i].second, at[i].frame + 1);
    }
    recording.stop();
    const WaveSummary heard = readWave(recording.file());
    ASSERT_TRUE(heard.ok);
    // A sine is above the threshold 94 % of the time; leave room for a busy machine.
    EXPECT_GE(heard.loudFrames, heard.sampleRate * 3 / 4);
}

TEST_F(PulseAudioDeviceTest, PauseHoldsThePositionAndResumeContinues)
{
    std::unique_ptr<AudioDevice> device = createSoundCardDevice();
    ASSERT_TRUE(device->open(Engine)) << device->errorString().toStdString();
    MarkedStream stream(*device);
    const QByteArray tone = sineTone(Engine, 1500);
    std::atomic<bool> done = false;
    std::atomic<bool> ok = false;
    std::thread writer([&] {
        ok = stream.write(tone.constData(), tone.size()) && stream.finish();
        done = true;
    });
    // A writer still waiting on the server when the test ends is cancelled, so it returns.
    const auto joinWriter = qScopeGuard([&] {
        if (!done)
            stream.cancel();
        writer.join();
    });
    ASSERT_TRUE(SinkWaitUntil([&] { return device->playedFrames() >= 4000; }, PlayBoundMs))
        << "waited in vain for the first 4000 frames to be played";
    device->pause();
    const qint64 held = device->playedFrames();
    QThread::msleep(NoMoreMs);
    EXPECT_EQ(device->playedFrames(), held);
    EXPECT_LT(held, 33075);
    device->resume();
    ASSERT_TRUE(SinkWaitUntil([&] { return done.load(); }, PlayBoundMs))
        << "waited in vain for the tone to be played after the resume";
    EXPECT_TRUE(ok);
    EXPECT_EQ(device->playedFrames(), 33075);
}

TEST_F(PulseAudioDeviceTest, ResetDropsQueuedAudioAndStartsOver)
{
    std::unique_ptr<AudioDevice> device = createSoundCardDevice();
    ASSERT_TRUE(device->open(Engine));
    const QByteArray tone = sineTone(Engine, 100);
    ASSERT_GT(device->writeSome(tone.constData(), tone.size()), 0);
    device->reset();
    EXPECT_EQ(device->writtenFrames(), 0);
    EXPECT_EQ(device->playedFrames(), 0);
    MarkedStream stream(*device);
    ASSERT_TRUE(EndsInTime(
        stream, [&] { return stream.write(tone.constData(), tone.size()) && stream.finish(); },
        "the tone to be played after the reset"));
    EXPECT_EQ(device->playedFrames(), 2205);
}

// Below its start threshold a stream is not played at all: it has played nothing after
// waiting idle, and after an underrun it holds at what was heard, however long it waits, until
// it is started again.
TEST_F(PulseAudioDeviceTest, AStreamWaitingToStartHasPlayedNothingMore)
{
    std::unique_ptr<AudioDevice> device = createSoundCardDevice();
    ASSERT_TRUE(device->open(Engine));
    const QByteArray tone = sineTone(Engine, 500);
    QThread::msleep(NoMoreMs);
    ASSERT_EQ(device->writeSome(tone.constData(), tone.size()), tone.size());
    QThread::msleep(NoMoreMs);
    EXPECT_EQ(device->playedFrames(), 0);

    device->startPlaying();
    ASSERT_TRUE(SinkWaitUntil([&] { return device->playedFrames() == 11025; }, PlayBoundMs))
        << "waited in vain for the started stream to play its half second";
    ASSERT_EQ(device->writeSome(tone.constData(), tone.size()), tone.size());
    QThread::msleep(NoMoreMs);
    EXPECT_EQ(device->playedFrames(), 11025);
    device->startPlaying();
    EXPECT_TRUE(SinkWaitUntil([&] { return device->playedFrames() == 22050; }, PlayBoundMs))
        << "waited in vain for the stream started again to play the next half second";
}

TEST(PulseAudioDevice, WithoutASoundServerOpenFailsWithAClearMessage)
{
    std::optional<NoSoundServer> noServer(std::in_place);
    std::unique_ptr<AudioDevice> device = createSoundCardDevice();
    const bool opened = device->open(Engine);
    const QString error = device->errorString();
    noServer.reset();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(error.startsWith(u"No sound server answered"_s)) << error.toStdString();
    const QByteArray tone = sineTone(Engine, 10);
    EXPECT_EQ(device->writeSome(tone.constData(), tone.size()), -1);
}

TEST_F(PulseAudioDeviceTest, WaveOutVolumeScalesWhatIsHeard)
{
    const auto playAndRecord = [this](const WaveOutVolume &volume) {
        setWaveOutVolume(volume);
        QTemporaryDir dir;
        SinkRecorder recording(dir.filePath(u"monitor.wav"_s), m_sink->monitor());
        EXPECT_TRUE(recording.start());
        std::unique_ptr<AudioDevice> device = createSoundCardDevice();
        EXPECT_TRUE(device->open(Engine));
        EXPECT_EQ(device->volume(), volume);
        MarkedStream stream(*device);
        const QByteArray tone = sineTone(Engine, 600);
        EXPECT_TRUE(EndsInTime(
            stream, [&] { return stream.write(tone.constData(), tone.size()) && stream.finish(); },
            "the tone to be played"));
        recording.stop();
        return readWave(recording.file());
    };
    const WaveSummary full = playAndRecord({ 0xFFFF, 0xFFFF });
    const WaveSummary half = playAndRecord({ 0x8000, 0x8000 });
    setWaveOutVolume({});
    ASSERT_GT(full.loudFrames, 0);
    ASSERT_GT(half.loudFrames, 0);
    // Compare the loudness of the tone itself, not of the silence around it.
    const double fullLevel = full.rms * std::sqrt(double(full.frames) / double(full.loudFrames));
    const double halfLevel = half.rms * std::sqrt(double(half.frames) / double(half.loudFrames));
    EXPECT_NEAR(halfLevel / fullLevel, 0.5, 0.08);
    EXPECT_EQ(waveOutVolume(), WaveOutVolume {});
}
