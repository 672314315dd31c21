#include "Lame.h"

#include "FileBytes.h"
#include "ProcessRunner.h"
#include "ScopedEnv.h"
#include "ScopedValue.h"
#include "VxApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray soxi(const QString &Option, const QString &File)
{
    TRunOptions options;
    options.output = TRunOutput::Capture;
    const TRunResult r = RunProgram(u"soxi"_s, { Option, File }, options);
    return r.succeeded() ? r.output.trimmed() : QByteArray("soxi failed");
}

// A program folder without lame, the real lame on PATH, and a short recording.
class WavToMp3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programDir.isValid() && m_work.isValid());
        m_wav = m_work.filePath(u"speak-temp.wav"_s);
        ASSERT_EQ(RunAndWait(u"sox"_s,
                             { u"-n"_s, u"-r"_s, u"22050"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s,
                               m_wav, u"synth"_s, u"3"_s, u"sine"_s, u"440"_s },
                             QString()),
                  0);
        m_audio = readFileBytes(m_wav);
        ASSERT_FALSE(m_audio.isEmpty());
    }

    void expectKeptBeside(const TMp3Result &R, const QString &Expected)
    {
        EXPECT_FALSE(R.ok);
        EXPECT_EQ(R.keptWave, Expected);
        EXPECT_EQ(readFileBytes(R.keptWave), m_audio)
            << "the audio must survive a failed conversion";
        EXPECT_TRUE(R.error.contains(QDir::toNativeSeparators(Expected))) << R.error.toStdString();
    }

    QTemporaryDir m_programDir;
    QTemporaryDir m_work;
    ScopedValue<QString> m_appDir { AppDir, m_programDir.path() + u'/' };
    ScopedEnv m_path { "PATH" };
    QString m_wav;
    QByteArray m_audio;
};

TEST(Mp3Tables, ArgumentOrderAndIndexes)
{
    EXPECT_EQ(LameArguments(u"/a b/in.wav"_s, u"/a b/out.mp3"_s, Mp3SampleRate(7), Mp3BitRate(14),
                            Mp3Mode.toString(), Mp3Quality.toString()),
              (QStringList { u"--resample"_s, u"44.1"_s, u"-b"_s, u"192"_s, u"-m"_s, u"s"_s,
                             u"-q"_s, u"5"_s, u"/a b/in.wav"_s, u"/a b/out.mp3"_s }));
    EXPECT_EQ(Mp3SampleRate(4), u"22.05"_s);
    EXPECT_EQ(Mp3BitRate(11), u"128"_s);
    EXPECT_EQ(Mp3SampleRate(8), u"48"_s);
    EXPECT_EQ(Mp3BitRate(17), u"320"_s);
    for (const int bad : { -1, 9, 1000 })
        EXPECT_EQ(Mp3SampleRate(bad), u"8"_s) << bad;
    for (const int bad : { -1, 18, 1000 })
        EXPECT_EQ(Mp3BitRate(bad), u"8"_s) << bad;
}

struct RateCase
{
    int rateIndex;
    int bitIndex;
    const char *hertz;
    const char *bitRate;
};

class WavToMp3Rates : public WavToMp3Test, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P(WavToMp3Rates, MakesAPlayableMp3WithTheChosenRates)
{
    const RateCase &c = GetParam();
    // A name a shell would split or expand reaches lame intact.
    const QString mp3 = m_work.filePath(u"my \"talk\" $HOME; `x`.mp3"_s);
    const TMp3Result r = WavToMp3(m_wav, mp3, Mp3SampleRate(c.rateIndex), Mp3BitRate(c.bitIndex),
                                  Mp3Mode.toString(), Mp3Quality.toString());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_TRUE(r.keptWave.isEmpty());
    EXPECT_EQ(soxi(u"-r"_s, mp3), QByteArray(c.hertz));
    EXPECT_EQ(soxi(u"-B"_s, mp3), QByteArray(c.bitRate));
    EXPECT_NEAR(soxi(u"-D"_s, mp3).toDouble(), 3.0, 0.2);
    EXPECT_EQ(readFileBytes(m_wav), m_audio)
        << "the caller deletes the temporary file, not WavToMp3";
}

INSTANTIATE_TEST_SUITE_P(Tables, WavToMp3Rates,
                         ::testing::Values(RateCase { 7, 14, "44100", "192k" },
                                           RateCase { 4, 11, "22050", "128k" },
                                           RateCase { 0, 0, "8000", "8.00k" },
                                           RateCase { 8, 17, "48000", "320k" }));

TEST_F(WavToMp3Test, FindsLameInTheProgramFolderFirst)
{
    QFile::link(u"/usr/bin/lame"_s, AppDir + u"lame"_s);
    qputenv("PATH", "");
    const TMp3Result r
        = WavToMp3(m_wav, m_work.filePath(u"out.mp3"_s), u"22.05"_s, u"64"_s, u"s"_s, u"5"_s);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
}

TEST_F(WavToMp3Test, MissingLameKeepsTheWaveBesideTheMp3)
{
    qputenv("PATH", "");
    const QString mp3 = m_work.filePath(u"out.mp3"_s);
    const TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"128"_s, u"s"_s, u"5"_s);
    expectKeptBeside(r, m_work.filePath(u"out.wav"_s));
    EXPECT_FALSE(QFile::exists(mp3));
    EXPECT_FALSE(QFile::exists(m_wav)) << "moved, not copied";
}

TEST_F(WavToMp3Test, KeptWaveNeverReplacesAnExistingFile)
{
    qputenv("PATH", "");
    QFile user(m_work.filePath(u"out.wav"_s));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("the user's own file");
    user.close();
    const TMp3Result r
        = WavToMp3(m_wav, m_work.filePath(u"out.mp3"_s), u"22.05"_s, u"128"_s, u"s"_s, u"5"_s);
    expectKeptBeside(r, m_work.filePath(u"out (2).wav"_s));
    EXPECT_EQ(readFileBytes(user.fileName()), QByteArray("the user's own file"));
}

TEST_F(WavToMp3Test, WaveAlreadyBesideTheMp3StaysWhereItIs)
{
    qputenv("PATH", "");
    const QString wav = m_work.filePath(u"talk.wav"_s);
    ASSERT_TRUE(QFile::rename(m_wav, wav));
    const TMp3Result r
        = WavToMp3(wav, m_work.filePath(u"talk.mp3"_s), u"22.05"_s, u"128"_s, u"s"_s, u"5"_s);
    expectKeptBeside(r, wav);
}

TEST_F(WavToMp3Test, FailingLameIsReportedAndTheWaveKept)
{
    // lame cannot write into a folder that does not exist; neither can the WAVE go there.
    const QString mp3 = m_work.filePath(u"no such folder/out.mp3"_s);
    const TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"128"_s, u"s"_s, u"5"_s);
    expectKeptBeside(r, m_wav);
    EXPECT_TRUE(r.error.contains(u"exit code"_s)) << r.error.toStdString();
}

TEST_F(WavToMp3Test, MissingInputIsReported)
{
    ASSERT_TRUE(QFile::remove(m_wav));
    const QString mp3 = m_work.filePath(u"out.mp3"_s);
    const TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"128"_s, u"s"_s, u"5"_s);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(r.keptWave.isEmpty());
    EXPECT_FALSE(QFile::exists(mp3));
}

} // namespace
