#include "SoundFilePlayer.h"

#include "AudioTestSupport.h"
#include "CaseName.h"
#include "NoSoundServer.h"
#include "SinkRecorder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>
#include <sndfile.h>

using namespace orv::audio;
using namespace Qt::StringLiterals;

namespace {

// Writes Ms of a loud tone into a sound file of the given libsndfile format.
bool writeTone(const QString &Path, int Format, int Rate, int Channels, int Ms)
{
    const PcmFormat pcm { Rate, Channels, 16 };
    const QByteArray tone = sineTone(pcm, Ms);
    SF_INFO info {};
    info.samplerate = Rate;
    info.channels = Channels;
    info.format = Format;
    SNDFILE *file = sf_open(QFile::encodeName(Path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const sf_count_t frames = tone.size() / pcm.bytesPerFrame();
    const bool written
        = sf_writef_short(file, reinterpret_cast<const short *>(tone.constData()), frames)
        == frames;
    return sf_close(file) == 0 && written;
}

// Each test plays into a null sink of its own, recorded from its monitor.
class SoundFilePlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!SinkRecorder::serverAvailable())
            GTEST_SKIP() << "No PulseAudio server; test.sh starts one.";
        m_sink.emplace();
        ASSERT_TRUE(m_sink->isValid()) << "The sound server refused a null sink.";
    }

    QString path(const QString &Name) const { return m_dir.filePath(Name); }
    QString monitor() const { return m_sink->monitor(); }

private:
    QTemporaryDir m_dir;
    std::optional<PrivateSink> m_sink;
};

struct TFileCase
{
    const char *name;
    int format;
    int rate;
    int channels;
};

class SoundFilePlayerFormatTest : public SoundFilePlayerTest,
                                  public testing::WithParamInterface<TFileCase>
{
};

// A WAVE file in any of its common encodings is heard whole on the sound server, and the
// player is done once it was heard.
TEST_P(SoundFilePlayerFormatTest, AWaveFileIsHeard)
{
    const TFileCase &c = GetParam();
    const QString file = path(u"alarm.wav"_s);
    ASSERT_TRUE(writeTone(file, c.format, c.rate, c.channels, 600));
    SinkRecorder recording(path(u"monitor.wav"_s), monitor());
    ASSERT_TRUE(recording.start());
    std::unique_ptr<SoundFilePlayer> player = createSoundFilePlayer();
    ASSERT_TRUE(player->play(file)) << player->errorString().toStdString();
    ASSERT_TRUE(SinkWaitUntil([&] { return !player->isPlaying(); }, 30000));
    recording.stop();
    const WaveSummary heard = readWave(recording.file());
    ASSERT_TRUE(heard.ok);
    // 0.6 s of tone, with room for what a lossy encoding and a busy machine take off.
    EXPECT_GE(heard.loudFrames, qint64(heard.sampleRate) * 45 / 100);
    EXPECT_LE(heard.loudFrames, qint64(heard.sampleRate) * 70 / 100);
    EXPECT_TRUE(player->errorString().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, SoundFilePlayerFormatTest,
    testing::Values(TFileCase { "Pcm16Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2 },
                    TFileCase { "Pcm8Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1 },
                    TFileCase { "ULawMono", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1 },
                    TFileCase { "ImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1 }),
    CaseName());

// A new sound takes the place of one still playing, and stop ends it: of a long tone little
// is heard.
TEST_F(SoundFilePlayerTest, ANewSoundOrStopEndsTheOneStillPlaying)
{
    const QString longTone = path(u"long.wav"_s);
    const QString shortTone = path(u"short.wav"_s);
    ASSERT_TRUE(writeTone(longTone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 20000));
    ASSERT_TRUE(writeTone(shortTone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 300));
    SinkRecorder recording(path(u"monitor.wav"_s), monitor());
    ASSERT_TRUE(recording.start());
    std::unique_ptr<SoundFilePlayer> player = createSoundFilePlayer();
    ASSERT_TRUE(player->play(longTone));
    ASSERT_TRUE(player->play(shortTone));
    ASSERT_TRUE(SinkWaitUntil([&] { return !player->isPlaying(); }, 30000));
    ASSERT_TRUE(player->play(longTone));
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    recording.stop();
    const WaveSummary heard = readWave(recording.file());
    ASSERT_TRUE(heard.ok);
    EXPECT_GE(heard.loudFrames, qint64(heard.sampleRate) * 2 / 10);
    EXPECT_LT(heard.loudFrames, qint64(heard.sampleRate) * 10);
}

// What cannot be played is refused at once, saying why and naming the file.
TEST_F(SoundFilePlayerTest, RefusesWhatIsNoSound)
{
    const QString text = path(u"notes.wav"_s);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("These are words, not sound.\n");
    file.close();
    std::unique_ptr<SoundFilePlayer> player = createSoundFilePlayer();
    for (const QString &name : { QString(), path(u"missing.wav"_s), text }) {
        EXPECT_FALSE(player->play(name)) << name.toStdString();
        EXPECT_FALSE(player->isPlaying());
        EXPECT_TRUE(player->errorString().contains(u'"' + name + u'"'))
            << player->errorString().toStdString();
    }
}

} // namespace

// Without a sound server a sound is refused with the device's reason.
TEST(SoundFilePlayerNoServer, RefusesWithTheReason)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"alarm.wav"_s);
    ASSERT_TRUE(writeTone(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 200));
    const NoSoundServer none;
    std::unique_ptr<SoundFilePlayer> player = createSoundFilePlayer();
    EXPECT_FALSE(player->play(file));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->errorString().isEmpty());
}
