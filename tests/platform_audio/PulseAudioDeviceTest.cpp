#include "AudioTestSupport.h"
#include "MarkedStream.h"
#include "NoSoundServer.h"
#include "SinkRecorder.h"

#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace orv::audio;
using namespace Qt::StringLiterals;

namespace {

const PcmFormat Engine { 22050, 1, 16 };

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
    ASSERT_TRUE(stream.write(tone.constData(), tone.size(), at));
    // Most of a second is still queued or playing when writing returns.
    const qint64 playedAfterWrite = device->playedFrames();
    ASSERT_TRUE(stream.finish());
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
    std::atomic<bool> ok = false;
    std::thread writer(
        [&] { ok = stream.write(tone.constData(), tone.size()) && stream.finish(); });
    while (device->playedFrames() < 4000)
        QThread::msleep(5);
    device->pause();
    const qint64 held = device->playedFrames();
    QThread::msleep(500);
    EXPECT_EQ(device->playedFrames(), held);
    EXPECT_LT(held, 33075);
    device->resume();
    writer.join();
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
    EXPECT_TRUE(stream.write(tone.constData(), tone.size()) && stream.finish());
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
    QThread::msleep(1000);
    ASSERT_EQ(device->writeSome(tone.constData(), tone.size()), tone.size());
    QThread::msleep(700);
    EXPECT_EQ(device->playedFrames(), 0);

    device->startPlaying();
    ASSERT_TRUE(SinkWaitUntil([&] { return device->playedFrames() == 11025; }, 10000));
    ASSERT_EQ(device->writeSome(tone.constData(), tone.size()), tone.size());
    QThread::msleep(700);
    EXPECT_EQ(device->playedFrames(), 11025);
    device->startPlaying();
    EXPECT_TRUE(SinkWaitUntil([&] { return device->playedFrames() == 22050; }, 10000));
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
        EXPECT_TRUE(stream.write(tone.constData(), tone.size()) && stream.finish());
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
