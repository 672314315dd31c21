#include "AudioTestSupport.h"
#include "MarkedStream.h"
#include "NoSoundServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <signal.h>
#include <thread>

using namespace orv::audio;
using namespace Qt::StringLiterals;

namespace {

const PcmFormat Engine { 22050, 1, 16 };

QString pactl(const QStringList &arguments, bool *ok = nullptr)
{
    QProcess process;
    process.start(u"pactl"_s, arguments);
    const bool done = process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool soundServerRuns()
{
    QProcess pactl;
    pactl.start(u"pactl"_s, { u"info"_s });
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit
        && pactl.exitCode() == 0;
}

// Records the null sink's monitor, as a listener at the sound card would hear it.
class MonitorRecording
{
public:
    MonitorRecording(const QString &sink, const QString &path)
        : m_path(path)
    {
        m_parec.start(u"parec"_s,
                      { u"-d"_s, sink + u".monitor"_s, u"--latency-msec=20"_s,
                        u"--file-format=wav"_s, path });
        m_parec.waitForStarted();
        // parec is ready once the file header exists.
        for (int i = 0; i < 200 && QFileInfo(path).size() == 0; ++i)
            QThread::msleep(10);
    }

    WaveSummary stop()
    {
        // What was played last still has to pass the monitor's small buffer.
        QThread::msleep(300);
        ::kill(pid_t(m_parec.processId()), SIGINT);
        m_parec.waitForFinished(5000);
        return readWave(m_path);
    }

private:
    QString m_path;
    QProcess m_parec;
};

// Each test plays into a null sink of its own (the default sink of this process), so tests
// of other modules playing at the same time are not recorded with ours.
class PulseAudioDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!soundServerRuns())
            GTEST_SKIP() << "No PulseAudio server; test.sh starts one.";
        m_sink = u"orv_audio_test_%1"_s.arg(QCoreApplication::applicationPid());
        bool ok = false;
        m_module
            = pactl({ u"load-module"_s, u"module-null-sink"_s, u"sink_name="_s + m_sink }, &ok);
        ASSERT_TRUE(ok) << "The sound server refused a null sink.";
        qputenv("PULSE_SINK", m_sink.toUtf8());
    }

    void TearDown() override
    {
        qunsetenv("PULSE_SINK");
        if (!m_module.isEmpty())
            pactl({ u"unload-module"_s, m_module });
    }

    QString m_sink;
    QString m_module;
};

} // namespace

TEST_F(PulseAudioDeviceTest, WhatIsPlayedReachesTheSinkAndMarksFollowThePlayedPosition)
{
    QTemporaryDir dir;
    MonitorRecording recording(m_sink, dir.filePath(u"monitor.wav"_s));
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
    const WaveSummary heard = recording.stop();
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
        MonitorRecording recording(m_sink, dir.filePath(u"monitor.wav"_s));
        std::unique_ptr<AudioDevice> device = createSoundCardDevice();
        EXPECT_TRUE(device->open(Engine));
        EXPECT_EQ(device->volume(), volume);
        MarkedStream stream(*device);
        const QByteArray tone = sineTone(Engine, 600);
        EXPECT_TRUE(stream.write(tone.constData(), tone.size()) && stream.finish());
        return recording.stop();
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
