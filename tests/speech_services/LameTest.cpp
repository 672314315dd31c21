#include "Lame.h"

#include "CaseName.h"
#include "EventPump.h"
#include "FileBytes.h"
#include "Mp3Step.h"
#include "ProcessRunner.h"
#include "ScopedEnv.h"
#include "ScopedValue.h"
#include "StandInEncoder.h"
#include "VxApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A file's owner, group and other permissions (Qt adds the running user's on reading).
QFile::Permissions modeOf(const QString &File)
{
    const QFile::Permissions user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    // Masking the user bits leaves only the owner, group and other bits, which come from the
    // file's own mode, so two files compare by their stored modes.
    return QFile::permissions(File) & ~user;
}

// The permissions a new output file gets here (the process's file mode creation mask applied).
QFile::Permissions newFilePermissions(const QString &Folder)
{
    QFile probe(QDir(Folder).filePath(u"probe"_s));
    // NewOnly fails if probe already exists, so a leftover file is never mistaken for a new one.
    // The empty set returned then makes the caller's comparison fail.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    const QFile::Permissions permissions = modeOf(probe.fileName());
    // Removed so that the probe never shows up in the exact file lists the tests compare.
    probe.remove();
    return permissions;
}

QStringList filesIn(const QString &Folder)
{
    // Includes hidden files and sorts by name, so exact-list comparisons also catch a leftover dot
    // file.
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray soxi(const QString &Option, const QString &File)
{
    TRunOptions options;
    options.output = TRunOutput::Capture;
    const TRunResult r = RunProgram(u"soxi"_s, { Option, File }, options);
    // Trimmed output compares directly with strings such as 22050. A failed run gives a fixed
    // string that matches no expected value.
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
        // sox makes the tone from no input (-n): 3 seconds of a 440 Hz sine at 22050 Hz, mono,
        // 16-bit.
        ASSERT_EQ(RunAndWait(u"sox"_s,
                             { u"-n"_s, u"-r"_s, u"22050"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s,
                               m_wav, u"synth"_s, u"3"_s, u"sine"_s, u"440"_s },
                             QString()),
                  0);
        // Snapshot used by expectKeptBeside to prove a failure kept the audio byte for byte.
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
    // AppDir ends in a slash because tests append names directly, as in AppDir + lame.
    ScopedValue<QString> m_appDir { AppDir, m_programDir.path() + u'/' };
    ScopedEnv m_path { "PATH" };
    QString m_wav;
    QByteArray m_audio;
};

TEST(Mp3Tables, ArgumentOrderAndIndexes)
{
    // Indexes 7 and 14 give 44.1 and 192. The options come first, in a fixed order, and the two
    // file names come last.
    EXPECT_EQ(LameArguments(u"/a b/in.wav"_s, u"/a b/out.mp3"_s, Mp3SampleRate(7), Mp3BitRate(14),
                            Mp3Mode.toString(), Mp3Quality.toString()),
              (QStringList { u"--resample"_s, u"44.1"_s, u"-b"_s, u"192"_s, u"-m"_s, u"s"_s,
                             u"-q"_s, u"5"_s, u"/a b/in.wav"_s, u"/a b/out.mp3"_s }));
    // lame takes any name starting with "-" for an option, and "-" for the standard input.
    const QStringList relative
        = LameArguments(u"-in.wav"_s, u"-"_s, u"8"_s, u"8"_s, u"s"_s, u"5"_s);
    // The eight option arguments come first. Relative names are made absolute, so -in.wav and a
    // lone dash reach lame as files rather than an option or the standard input.
    EXPECT_EQ(relative.mid(8),
              (QStringList { QDir::current().absoluteFilePath(u"-in.wav"_s),
                             QDir::current().absoluteFilePath(u"-"_s) }));
    EXPECT_EQ(Mp3SampleRate(4), u"22.05"_s);
    EXPECT_EQ(Mp3BitRate(11), u"128"_s);
    EXPECT_EQ(Mp3SampleRate(8), u"48"_s);
    EXPECT_EQ(Mp3BitRate(17), u"320"_s);
    // Indexes outside the tables fall back to the same value as index 0, which is 8 in both
    // tables.
    for (const int bad : { -1, 9, 1000 })
        EXPECT_EQ(Mp3SampleRate(bad), u"8"_s) << bad;
    for (const int bad : { -1, 18, 1000 })
        EXPECT_EQ(Mp3BitRate(bad), u"8"_s) << bad;
}

// Recordings past 4 GB are RF64 files; the encoder must read that header as well.
TEST_F(WavToMp3Test, EncodesAnRf64RecordingWhole)
{
    SF_INFO info {};
    SNDFILE *in = sf_open(QFile::encodeName(m_wav).constData(), SFM_READ, &info);
    ASSERT_NE(in, nullptr);
    // The tone is read as 16-bit samples and written again with an RF64 header, which tests that
    // header without needing a file past 4 GB.
    std::vector<short> samples(size_t(info.frames));
    ASSERT_EQ(sf_readf_short(in, samples.data(), info.frames), info.frames);
    sf_close(in);
    const QString rf64 = m_work.filePath(u"long.wav"_s);
    SF_INFO rf64Info {};
    rf64Info.samplerate = info.samplerate;
    rf64Info.channels = info.channels;
    rf64Info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    SNDFILE *out = sf_open(QFile::encodeName(rf64).constData(), SFM_WRITE, &rf64Info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(sf_writef_short(out, samples.data(), info.frames), info.frames);
    sf_close(out);
    // The first four bytes confirm that libsndfile really wrote RF64 and not a plain RIFF header.
    ASSERT_EQ(readFileBytes(rf64).left(4), QByteArray("RF64"));

    const QString mp3 = m_work.filePath(u"long.mp3"_s);
    const TMp3Result r = WavToMp3(rf64, mp3, Mp3SampleRate(4), Mp3BitRate(11), Mp3Mode.toString(),
                                  Mp3Quality.toString());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // A duration near 3 seconds shows that the whole recording was encoded, not just part of it.
    EXPECT_NEAR(soxi(u"-D"_s, mp3).toDouble(), 3.0, 0.2);
}

// Table indexes, and the sample rate and bit rate that soxi must then report; soxi prints 8 kbit/s
// as 8.00k.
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
    // On success, both error and keptWave stay empty.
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
    // The program folder holds a link to the system lame and PATH is empty, so success proves the
    // folder is searched.
    QFile::link(u"/usr/bin/lame"_s, AppDir + u"lame"_s);
    qputenv("PATH", "");
    const TMp3Result r
        = WavToMp3(m_wav, m_work.filePath(u"out.mp3"_s), u"22.05"_s, u"64"_s, u"s"_s, u"5"_s);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
}

TEST_F(WavToMp3Test, MissingLameKeepsTheWaveBesideTheMp3)
{
    // With PATH empty and the program folder empty, lame cannot be found anywhere.
    qputenv("PATH", "");
    const QString mp3 = m_work.filePath(u"out.mp3"_s);
    const TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"128"_s, u"s"_s, u"5"_s);
    // The WAVE is kept under the MP3's name with a .wav extension, in the MP3's folder.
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
    // The existing out.wav is left alone and the kept WAVE gets the next free name, out (2).wav.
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
    // The input already has the name it would be kept under, so it stays there and no "(2)" copy
    // appears.
    expectKeptBeside(r, wav);
}

TEST_F(WavToMp3Test, FolderThatCannotBeWrittenIsReportedAndTheWaveKept)
{
    // Nothing can be written into a folder that does not exist; neither can the WAVE go there.
    const QString mp3 = m_work.filePath(u"no such folder/out.mp3"_s);
    const TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"128"_s, u"s"_s, u"5"_s);
    // Because the target folder does not exist, the WAVE stays at its original path.
    expectKeptBeside(r, m_wav);
    EXPECT_TRUE(r.error.contains(m_work.filePath(u"no such folder"_s))) << r.error.toStdString();
}

TEST_F(WavToMp3Test, ReplacesAnExistingMp3OnlyWhenDoneAndKeepsItsPermissions)
{
    const QString mp3 = m_work.filePath(u"out.mp3"_s);
    ASSERT_TRUE(writeFileBytes(mp3, "the user's old MP3"));
    // Owner read and write plus group read: a mode unlike the default, so keeping it is visible.
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(mp3, own));
    TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"64"_s, u"s"_s, u"5"_s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(soxi(u"-r"_s, mp3), QByteArray("22050"));
    // The replacement keeps the old file's mode instead of the mode a new file would get.
    EXPECT_EQ(modeOf(mp3), own);

    const QString fresh = m_work.filePath(u"new.mp3"_s);
    r = WavToMp3(m_wav, fresh, u"22.05"_s, u"64"_s, u"s"_s, u"5"_s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // A fresh MP3 gets the mode of any newly created file in this folder.
    EXPECT_EQ(modeOf(fresh), newFilePermissions(m_work.path()));
    // Exactly these three files remain: no temporary file stays behind, and the input WAVE is left
    // to the caller.
    EXPECT_EQ(filesIn(m_work.path()),
              (QStringList { u"new.mp3"_s, u"out.mp3"_s, u"speak-temp.wav"_s }));
}

TEST_F(WavToMp3Test, NamesStartingWithADashReachLameAsFiles)
{
    const QString wav = m_work.filePath(u"-speak.wav"_s);
    ASSERT_TRUE(QFile::rename(m_wav, wav));
    const QString previous = QDir::currentPath();
    // Working from the work folder makes the bare relative names resolve there. The old folder is
    // restored before any assertion can return early.
    ASSERT_TRUE(QDir::setCurrent(m_work.path()));
    const TMp3Result r
        = WavToMp3(u"-speak.wav"_s, u"-talk.mp3"_s, u"22.05"_s, u"64"_s, u"s"_s, u"5"_s);
    QDir::setCurrent(previous);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_NEAR(soxi(u"-D"_s, m_work.filePath(u"-talk.mp3"_s)).toDouble(), 3.0, 0.2);
}

struct EncoderFault
{
    const char *name;
    // What the stand-in encoder does after the "last" argument (its output file) is found.
    const char *script;
    const char *reason;
};

class FailingEncoder : public WavToMp3Test, public ::testing::WithParamInterface<EncoderFault>
{
};

// An encoder that fails is put first in the program folder, where lame is looked up first.
TEST_P(FailingEncoder, LeavesTheUsersMp3AndKeepsTheWaveAsAnOutputFile)
{
    const QString lame = AppDir + u"lame"_s;
    ASSERT_TRUE(writeStandInEncoder(lame, GetParam().script));
    const QString mp3 = m_work.filePath(u"out.mp3"_s);
    ASSERT_TRUE(writeFileBytes(mp3, "the user's old MP3"));
    // The speech writes its temporary WAVE for the owner only.
    ASSERT_TRUE(QFile::setPermissions(m_wav, QFile::ReadOwner | QFile::WriteOwner));

    const TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"128"_s, u"s"_s, u"5"_s);
    // The WAVE goes to out.wav beside the untouched old MP3.
    expectKeptBeside(r, m_work.filePath(u"out.wav"_s));
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(GetParam().reason))) << r.error.toStdString();
    EXPECT_EQ(readFileBytes(mp3), QByteArray("the user's old MP3"));
    // The kept WAVE has a new file's mode rather than the owner-only mode set above.
    EXPECT_EQ(modeOf(r.keptWave), newFilePermissions(m_work.path()));
    EXPECT_EQ(filesIn(m_work.path()), (QStringList { u"out.mp3"_s, u"out.wav"_s }))
        << "nothing half-written stays behind";
}

// ExitCode writes a broken file and exits 3. NoOutput exits 0 without writing. Killed writes, then
// sends SIGKILL to itself. Each case must produce its own message.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailingEncoder,
    ::testing::Values(
        EncoderFault { "ExitCode", "printf broken > \"$last\"; exit 3", "exit code 3" },
        EncoderFault { "NoOutput", "exit 0", "wrote no MP3 data" },
        EncoderFault { "Killed", "printf broken > \"$last\"; kill -9 $$", "ended abnormally" }),
    CaseName());

// Stop pressed while the encoder runs: it is ended, and the audio is kept as a WAVE file.
TEST_F(WavToMp3Test, CancelledEncoderKeepsTheWaveAndTheUsersMp3)
{
    const QString lame = AppDir + u"lame"_s;
    ASSERT_TRUE(writeStandInEncoder(lame, SlowEncoderScript));
    const QString mp3 = m_work.filePath(u"out.mp3"_s);
    ASSERT_TRUE(writeFileBytes(mp3, "the user's old MP3"));
    std::atomic<bool> cancel = false;
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"128"_s, u"s"_s, u"5"_s, &cancel);
    // Joined before the checks, because the thread captures cancel by reference.
    stopper.join();
    expectKeptBeside(r, m_work.filePath(u"out.wav"_s));
    EXPECT_TRUE(r.error.contains(u"cancelled"_s)) << r.error.toStdString();
    EXPECT_EQ(readFileBytes(mp3), QByteArray("the user's old MP3"));
}

struct OccupiedName
{
    const char *name;
    // Puts an entry that is no regular file at Mp3File; Other is a file it may point to.
    std::function<bool(const QString &Mp3File, const QString &Other)> make;
};

class OccupiedMp3Name : public WavToMp3Test, public ::testing::WithParamInterface<OccupiedName>
{
};

// What is no regular file under the MP3's name is never renamed over: it is left as it is, the
// user is told, and the audio stays as a WAVE file.
TEST_P(OccupiedMp3Name, IsRefusedAndLeftAsItIs)
{
    const QString mp3 = m_work.filePath(u"out.mp3"_s);
    const QString other = m_work.filePath(u"other.txt"_s);
    ASSERT_TRUE(GetParam().make(mp3, other));
    const std::filesystem::path entry = QFile::encodeName(mp3).toStdString();
    // symlink_status examines the entry itself, not a link's target, so a link must still be a
    // link afterwards.
    const std::filesystem::file_type before = std::filesystem::symlink_status(entry).type();

    const TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"64"_s, u"s"_s, u"5"_s);
    expectKeptBeside(r, m_work.filePath(u"out.wav"_s));
    EXPECT_TRUE(r.error.contains(u"no regular file"_s)) << r.error.toStdString();
    EXPECT_EQ(std::filesystem::symlink_status(entry).type(), before);
    // A dangling link never creates other.txt. Where the file does exist, its contents must be
    // unchanged.
    if (QFileInfo::exists(other)) {
        EXPECT_EQ(readFileBytes(other), QByteArray("other"));
    }
    // No .tmp file may stay behind, whatever kind of entry blocked the rename.
    const QStringList left = filesIn(m_work.path()).filter(u".tmp"_s);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OccupiedMp3Name,
    ::testing::Values(
        OccupiedName { "Fifo",
                       [](const QString &Mp3, const QString &) {
                           // Creates a FIFO at the MP3 path; nothing ever opens it for reading.
                           return ::mkfifo(QFile::encodeName(Mp3).constData(), 0600) == 0;
                       } },
        OccupiedName {
            "DanglingLink",
            [](const QString &Mp3, const QString &Other) { return QFile::link(Other, Mp3); } },
        OccupiedName { "LinkToAFile",
                       [](const QString &Mp3, const QString &Other) {
                           return writeFileBytes(Other, "other") && QFile::link(Other, Mp3);
                       } },
        OccupiedName { "Folder",
                       [](const QString &Mp3, const QString &) { return QDir().mkdir(Mp3); } }),
    CaseName());

// Stop while the real encoder works through a long recording: the step ends at once, the
// encoder's half-written file goes, and the whole recording stays as a valid WAVE file.
TEST_F(WavToMp3Test, StepCancelledDuringALongEncodingKeepsAValidWave)
{
    // This test needs the real lame, so it is skipped where none is found.
    if (FindProgram(u"lame"_s, QString()).isEmpty())
        GTEST_SKIP() << "no lame";
    const QString wav = m_work.filePath(u"long.tmp"_s);
    // -t wav sets the format because the .tmp name implies none. 600 seconds at 44100 Hz takes
    // long enough to encode that Stop can come midway.
    ASSERT_EQ(RunAndWait(u"sox"_s,
                         { u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s, u"-t"_s,
                           u"wav"_s, wav, u"synth"_s, u"600"_s, u"sine"_s, u"440"_s },
                         QString()),
              0);
    // The kept file must match this size, which shows it is the whole recording and not a partial
    // copy.
    const qint64 size = QFileInfo(wav).size();
    const QString mp3 = m_work.filePath(u"long.mp3"_s);

    TMp3Step step;
    QSignalSpy finished(&step, &TMp3Step::finished);
    ASSERT_TRUE(step.start(wav, mp3));
    // A second start while the first is running must be refused.
    EXPECT_FALSE(step.start(wav, mp3)) << "one step at a time";
    // The encoder has written some of the MP3 when Stop comes; the events went on meanwhile.
    const auto encoded = [this] {
        // Waiting until the .mp3.tmp output holds bytes makes the cancel land mid-encoding rather
        // than before lame starts.
        const QStringList files = filesIn(m_work.path()).filter(u".mp3.tmp"_s);
        return !files.isEmpty() && QFileInfo(m_work.filePath(files.constFirst())).size() > 0;
    };
    ASSERT_TRUE(pumpUntil(encoded));
    ASSERT_TRUE(step.isRunning());

    // cancel returns the result directly, and the step has stopped by the time it returns.
    const TMp3Result r = step.cancel();
    EXPECT_FALSE(step.isRunning());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.keptWave, m_work.filePath(u"long.wav"_s));
    // long.tmp became long.wav, and the half-written .mp3.tmp is gone.
    EXPECT_EQ(filesIn(m_work.path()), (QStringList { u"long.wav"_s, u"speak-temp.wav"_s }));
    EXPECT_EQ(QFileInfo(r.keptWave).size(), size);
    EXPECT_EQ(soxi(u"-D"_s, r.keptWave), QByteArray("600.000000"));
    // Events are processed for a while so that any queued finished signal would arrive before the
    // check below.
    pumpFor(100);
    EXPECT_TRUE(finished.isEmpty()) << "a cancelled step reports through cancel only";
}

// A step left to run reports its end once, through finished, and removes its WAVE file.
TEST_F(WavToMp3Test, StepReportsItsEndAndRemovesTheWave)
{
    if (FindProgram(u"lame"_s, QString()).isEmpty())
        GTEST_SKIP() << "no lame";
    const QString mp3 = m_work.filePath(u"short.mp3"_s);
    TMp3Step step;
    QSignalSpy finished(&step, &TMp3Step::finished);
    ASSERT_TRUE(step.start(m_wav, mp3));
    ASSERT_TRUE(pumpUntil([&finished] { return !finished.isEmpty(); }));
    EXPECT_FALSE(step.isRunning());
    // finished carries the TMp3Result as its first argument.
    const auto r = finished.constFirst().constFirst().value<TMp3Result>();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // Only the MP3 remains: the step removes the WAVE, whereas plain WavToMp3 leaves it to the
    // caller.
    EXPECT_EQ(filesIn(m_work.path()), QStringList { u"short.mp3"_s });
}

TEST_F(WavToMp3Test, MissingInputIsReported)
{
    ASSERT_TRUE(QFile::remove(m_wav));
    const QString mp3 = m_work.filePath(u"out.mp3"_s);
    const TMp3Result r = WavToMp3(m_wav, mp3, u"22.05"_s, u"128"_s, u"s"_s, u"5"_s);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // With no input there is no audio to keep, so keptWave is empty and no MP3 is created.
    EXPECT_TRUE(r.keptWave.isEmpty());
    EXPECT_FALSE(QFile::exists(mp3));
}

} // namespace
