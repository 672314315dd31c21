#include "AudioClock.h"
#include "NoSoundServer.h"
#include "NullAudioDevice.h"
#include "SpeechTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct TextCase
{
    QStringList lines;
    QStringList expected;
};

class TextWriterTest : public testing::TestWithParam<TextCase>
{
};

TEST_P(TextWriterTest, CopiesLowerCasedWithASpaceForNothing)
{
    TempRegistry registry;
    TVxSpeech speech;
    speech.SetText(GetParam().lines);
    EXPECT_EQ(speech.Text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TextWriterTest,
                         testing::Values(TextCase { {}, { u" "_s } },
                                         TextCase { { u"Hello World"_s, u"ÄBC"_s },
                                                    { u"hello world"_s, u"äbc"_s } },
                                         TextCase { { QString() }, { QString() } }));

// Properties and requests without the sound card.
class ComponentTest : public testing::Test
{
protected:
    TempRegistry registry;
    TVxSpeech speech;
    SpeechEvents events { speech };
};

TEST_F(ComponentTest, DoesNothingWithoutAnEngine)
{
    speech.Pause();
    EXPECT_FALSE(speech.Paused());
    speech.Speak(u"Hello"_s);
    speech.Stop();
    speech.Forward(1);
    pumpFor(200);
    EXPECT_TRUE(events.log.isEmpty());
    EXPECT_EQ(speech.CurEngineVer(), sapiError);
    EXPECT_EQ(speech.Speed(), 0u);
    EXPECT_EQ(speech.Volume(), 0u);
    // No "SAPI 4" engine was ever selected: no dialog to show.
    EXPECT_FALSE(speech.ShowDialog(sdLexicon, 0, u"Lexicon"_s));
}

TEST_F(ComponentTest, Sapi4PropertiesGoToTheEngine)
{
    ASSERT_TRUE(speech.SelectEngine(FirstSapi4Voice(speech)));
    const quint32 speed = quint32(speech.MinSpeed() + speech.MaxSpeed()) / 2;
    speech.SetSpeed(speed);
    EXPECT_EQ(speech.Speed(), speed);
    const quint16 pitch = quint16((speech.MinPitch() + speech.MaxPitch()) / 2);
    speech.SetPitch(pitch);
    EXPECT_EQ(speech.Pitch(), pitch);
    // 50 % is 32767 of 65535, which reads back as 49 %.
    speech.SetVolume(50);
    EXPECT_EQ(speech.Volume(), 49u);
    speech.SetVolume(100);
    EXPECT_EQ(speech.Volume(), 100u);
    // Real time reaches a file destination only.
    const quint32 realTime = speech.RealTime();
    speech.SetRealTime(2048);
    EXPECT_EQ(speech.RealTime(), realTime);
    EXPECT_TRUE(events.log.isEmpty());
}

TEST_F(ComponentTest, Sapi5HasNoPitchAndClampsRateAndVolume)
{
    ASSERT_TRUE(speech.SelectEngine(EnglishSapi5Voice(speech)));
    speech.SetPitch(120);
    EXPECT_EQ(speech.Pitch(), 0u);
    speech.SetSpeed(5);
    EXPECT_EQ(speech.Speed(), 5u);
    speech.SetSpeed(quint32(-3));
    EXPECT_EQ(qint32(speech.Speed()), -3);
    speech.SetVolume(150);
    EXPECT_EQ(speech.Volume(), 100u);
    EXPECT_EQ(speech.RealTime(), 0u);
}

// A file request for an engine that was selected for the sound card is refused rather than
// spoken aloud or into an old file.
TEST_F(ComponentTest, OutputChangedSinceSelectionIsRefused)
{
    ASSERT_TRUE(speech.SelectEngine(FirstSapi4Voice(speech)));
    speech.SetOutput(soFile);
    speech.SetFileName(u"/nonexistent/never.wav"_s);
    speech.Speak(u"Hello"_s);
    pumpFor(300);
    EXPECT_EQ(events.log, QStringList({ u"stop"_s, u"error"_s }));
    EXPECT_TRUE(speech.Stopped());
}

// A voice that could not be selected leaves none current; Stop still ends the speech of the
// voice before it.
TEST(FailedSelectionTest, StopStillEndsTheRunningSpeech)
{
    TempRegistry registry;
    // Time stands still, so the speech can only end by being stopped.
    orv::audio::ManualAudioClock clock;
    // One playback stream opens: the espeak-ng voice takes it, and a flite voice then finds
    // none to be selected for.
    int opened = 0;
    TVxSpeech speech(nullptr, [&]() -> std::unique_ptr<orv::audio::AudioDevice> {
        if (opened++ > 0)
            return nullptr;
        return std::make_unique<orv::audio::NullAudioDevice>(clock);
    });
    SpeechEvents events(speech);
    ASSERT_TRUE(speech.SelectEngine(EnglishSapi5Voice(speech)));
    speech.Speak(u"Hello world. Second sentence."_s);
    EXPECT_FALSE(speech.SelectEngine(FirstSapi4Voice(speech)));
    ASSERT_EQ(speech.CurEngineVer(), sapiError);
    ASSERT_EQ(events.count(u"error"_s), 1) << events.describe();
    speech.Stop();
    ASSERT_TRUE(events.waitForStop(10000)) << events.describe();
    pumpFor(200);
    EXPECT_EQ(events.count(u"stop"_s), 1) << events.describe();
    EXPECT_TRUE(speech.Stopped());
}

class NoSoundServerTest : public testing::TestWithParam<TSAPIVersion>
{
};

// Speaking to the sound card says why it cannot; writing a file still works.
TEST_P(NoSoundServerTest, SoundCardFailsClearlyAndFilesStillWork)
{
    TempRegistry registry;
    const NoSoundServer noServer;
    TVxSpeech speech;
    SpeechEvents events(speech);
    const int voice = GetParam() == sapi4 ? FirstSapi4Voice(speech) : EnglishSapi5Voice(speech);
    ASSERT_TRUE(speech.SelectEngine(voice));
    speech.Speak(u"Hello world."_s);
    ASSERT_TRUE(events.waitForStop()) << events.describe();
    pumpFor(300);
    EXPECT_EQ(events.count(u"stop"_s), 1) << events.describe();
    EXPECT_EQ(events.count(u"error"_s), 1) << events.describe();
    EXPECT_EQ(events.count(u"start"_s), 0) << events.describe();
    EXPECT_TRUE(speech.Stopped());

    QTemporaryDir dir;
    events.log.clear();
    speech.SetOutput(soFile);
    ASSERT_TRUE(speech.SelectEngine(voice));
    speech.SetFileName(dir.filePath(u"out.wav"_s));
    speech.Speak(u"Hello world."_s);
    ASSERT_TRUE(events.waitForStop()) << events.describe();
    EXPECT_EQ(events.log, QStringList({ u"start"_s, u"stop"_s })) << events.describe();
    EXPECT_GT(QFileInfo(dir.filePath(u"out.wav"_s)).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Families, NoSoundServerTest, testing::Values(sapi4, sapi5),
                         [](const testing::TestParamInfo<TSAPIVersion> &p) {
                             return FamilyName(p.param);
                         });

} // namespace
