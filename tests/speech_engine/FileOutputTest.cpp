#include "CaseName.h"
#include "SinkRecorder.h"
#include "SpeechTestSupport.h"
#include "WaveHeader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString HelloText = u"Hello world. Second sentence."_s;

// Count numbered sentences on one line: a text whose writing takes many passes of the event loop
// once the count runs into the hundreds.
QString NumberedSentences(int count)
{
    QStringList sentences;
    for (int i = 1; i <= count; ++i)
        sentences.append(u"This is sentence number %1 of a long document."_s.arg(i));
    return sentences.join(u' ');
}

struct FormatCase
{
    int type; // SpeechAudioFormatType
    int rate;
    int channels;
    int subtype; // libsndfile's SF_FORMAT_* subtype
};

struct FileCase
{
    TSAPIVersion family;
    FormatCase format;
};

std::string caseName(const testing::TestParamInfo<FileCase> &p)
{
    return FamilyName(p.param.family) + "Type" + std::to_string(p.param.format.type);
}

const FormatCase Formats[] = {
    { 4, 8000, 1, SF_FORMAT_PCM_U8 },    { 11, 11025, 2, SF_FORMAT_PCM_16 },
    { 18, 16000, 1, SF_FORMAT_PCM_16 },  { 22, 22050, 1, SF_FORMAT_PCM_16 },
    { 35, 44100, 2, SF_FORMAT_PCM_16 },  { 37, 48000, 2, SF_FORMAT_PCM_U8 },
    { 41, 8000, 1, SF_FORMAT_ALAW },     { 44, 11025, 2, SF_FORMAT_ALAW },
    { 49, 8000, 1, SF_FORMAT_ULAW },     { 54, 22050, 2, SF_FORMAT_ULAW },
    { 57, 8000, 1, SF_FORMAT_MS_ADPCM }, { 62, 22050, 2, SF_FORMAT_MS_ADPCM },
    { 65, 8000, 1, SF_FORMAT_GSM610 },   { 68, 44100, 1, SF_FORMAT_GSM610 },
};

std::vector<FileCase> fileCases()
{
    std::vector<FileCase> cases;
    for (const TSAPIVersion family : { sapi4, sapi5 }) {
        for (const FormatCase &format : Formats)
            cases.push_back({ family, format });
    }
    return cases;
}

// A component with one voice of a family selected for file output.
class FileFixture
{
public:
    explicit FileFixture(TSAPIVersion family)
        : speech(std::make_unique<TVxSpeech>())
        , events(std::make_unique<SpeechEvents>(*speech))
    {
        speech->SetOutput(soFile);
        voice = family == sapi4 ? FirstSapi4Voice(*speech) : EnglishSapi5Voice(*speech);
        selected = voice >= 0 && speech->SelectEngine(voice);
    }

    // Starts writing `text` into `file`; Speak returns while it is written.
    void start(const QString &file, int type, const QString &text)
    {
        events->log.clear();
        speech->SetFileName(file);
        speech->SetOutputFormat(type);
        speech->Speak(text);
    }

    // Speaks into `file` and waits for the request's stop.
    bool write(const QString &file, int type, const QString &text = HelloText)
    {
        start(file, type, text);
        if (!events->waitForStop())
            return false;
        // Late notifications of the request would show up here.
        pumpFor(300);
        return true;
    }

    TempRegistry registry;
    std::unique_ptr<TVxSpeech> speech;
    std::unique_ptr<SpeechEvents> events;
    int voice = -1;
    bool selected = false;
};

class FileOutputTest : public testing::TestWithParam<FileCase>
{
};

TEST_P(FileOutputTest, WritesTheWaveFormatAsked)
{
    const FileCase &c = GetParam();
    FileFixture f(c.family);
    ASSERT_TRUE(f.selected);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"out.wav"_s);
    ASSERT_TRUE(f.write(file, c.format.type));
    EXPECT_EQ(f.events->log, QStringList({ u"start"_s, u"stop"_s }))
        << qPrintable(f.events->errors.join(u'\n'));
    EXPECT_TRUE(f.speech->Stopped());

    const WaveHeader wave = readWaveHeader(file);
    EXPECT_TRUE(wave.isRiffWave());
    EXPECT_EQ(wave.format & SF_FORMAT_SUBMASK, c.format.subtype);
    EXPECT_EQ(wave.sampleRate, c.format.rate);
    EXPECT_EQ(wave.channels, c.format.channels);
    // "Hello world. Second sentence." lasts well over a second.
    EXPECT_GT(wave.seconds(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, FileOutputTest, testing::ValuesIn(fileCases()), caseName);

struct FailureCase
{
    TSAPIVersion family;
    const char *name;
    int type;
    // The file to write, relative to a scratch folder that holds a regular file "file".
    QString target;
};

class FileFailureTest : public testing::TestWithParam<FailureCase>
{
};

// A request that cannot be written ends in one stop and one error; no file is left behind, and
// the next speech to the sound card is heard there.
TEST_P(FileFailureTest, EndsInOneStopAndOneErrorWithTheSoundCardBack)
{
    const FailureCase &c = GetParam();
    const PrivateSink sink;
    FileFixture f(c.family);
    ASSERT_TRUE(f.selected);
    QTemporaryDir dir;
    QFile plain(dir.filePath(u"file"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString target = c.target.startsWith(u'/') ? c.target : dir.filePath(c.target);
    ASSERT_TRUE(f.write(target, c.type));
    EXPECT_EQ(f.events->log, QStringList({ u"stop"_s, u"error"_s }));
    ASSERT_EQ(f.events->errors.size(), 1);
    EXPECT_FALSE(f.events->errors.first().isEmpty());
    EXPECT_TRUE(f.speech->Stopped());
    if (!c.target.startsWith(u'/')) {
        EXPECT_FALSE(QFileInfo::exists(target));
    }

    if (!sink.isValid())
        GTEST_SKIP() << "the sound card half needs a PulseAudio server to record";
    f.speech->SetOutput(soGeneral);
    ASSERT_TRUE(f.speech->SelectEngine(f.voice));
    SinkRecorder recorder(dir.filePath(u"sink.wav"_s), sink.monitor());
    ASSERT_TRUE(recorder.start());
    f.events->log.clear();
    f.speech->Speak(HelloText);
    ASSERT_TRUE(f.events->waitForStop()) << f.events->describe();
    pumpFor(300);
    recorder.stop();
    EXPECT_EQ(f.events->log, QStringList({ u"start"_s, u"stop"_s }));
    EXPECT_GE(recorder.audibleSeconds(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileFailureTest,
    testing::Values(FailureCase { sapi4, "FliteUnwritableFolder", 22, u"file/out.wav"_s },
                    FailureCase { sapi5, "EspeakUnwritableFolder", 22, u"file/out.wav"_s },
                    FailureCase { sapi4, "FliteTrueSpeech", 40, u"out.wav"_s },
                    FailureCase { sapi5, "EspeakTrueSpeech", 40, u"out.wav"_s },
                    FailureCase { sapi5, "EspeakFullDisk", 22, u"/dev/full"_s }),
    CaseName());

class BackgroundFileTest : public testing::TestWithParam<TSAPIVersion>
{
};

std::string familyCaseName(const testing::TestParamInfo<TSAPIVersion> &p)
{
    return FamilyName(p.param);
}

// Speak returns before the file is written; the event loop runs meanwhile, and a timer reading
// the position, as the window's progress bar does, sees it move through the text.
TEST_P(BackgroundFileTest, WritesWhileTheEventLoopRuns)
{
    FileFixture f(GetParam());
    ASSERT_TRUE(f.selected);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"long.wav"_s);
    const QString text = NumberedSentences(60);
    QList<quint32> seen;
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &progress, [&] {
        if (!f.events->log.contains(u"stop"_s))
            seen.append(f.speech->Position());
    });
    progress.start(5);
    f.start(file, 22, text);
    EXPECT_TRUE(f.events->log.isEmpty()) << f.events->describe();
    ASSERT_TRUE(f.events->waitForStop()) << f.events->describe();
    progress.stop();
    pumpFor(300);
    EXPECT_EQ(f.events->log, QStringList({ u"start"_s, u"stop"_s })) << f.events->describe();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    QSet<quint32> moving(seen.begin(), seen.end());
    moving.remove(0);
    EXPECT_GE(moving.size(), 2) << "the timer saw " << seen.size() << " passes";
    EXPECT_GT(readWaveHeader(file).seconds(), 60.0);
}

// Stop ends the writing near where it was, paused or not, with one stop; the file holds a
// valid WAVE of what was written. A pause holds the writing until the stop.
TEST_P(BackgroundFileTest, StopEndsTheWritingWithAValidWave)
{
    for (const bool paused : { false, true }) {
        FileFixture f(GetParam());
        ASSERT_TRUE(f.selected);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"stopped.wav"_s);
        // Written whole, this would take a long while and reach its last word.
        const QString text = NumberedSentences(6000);
        f.start(file, 22, text);
        ASSERT_TRUE(pumpUntil([&f] { return f.speech->Position() > 0; })) << paused;
        if (paused) {
            f.speech->Pause();
            // Words already written are still on their way.
            pumpFor(300);
            const quint32 held = f.speech->Position();
            pumpFor(500);
            EXPECT_EQ(f.speech->Position(), held);
            EXPECT_FALSE(f.events->log.contains(u"stop"_s));
        }
        f.speech->Stop();
        ASSERT_TRUE(f.events->waitForStop()) << paused;
        pumpFor(300);
        EXPECT_EQ(f.events->log, QStringList({ u"start"_s, u"stop"_s })) << f.events->describe();
        EXPECT_LT(f.speech->Position(), quint32(text.size() / 2)) << paused;
        const WaveHeader wave = readWaveHeader(file);
        EXPECT_TRUE(wave.isRiffWave()) << paused;
        EXPECT_GT(wave.frames, 0) << paused;
    }
}

// A file request made while another file is still written replaces it, also under the same
// name: one stop, and the file holds the new text's audio only.
TEST_P(BackgroundFileTest, ANewFileRequestReplacesTheOneBeingWritten)
{
    FileFixture f(GetParam());
    ASSERT_TRUE(f.selected);
    QTemporaryDir dir;
    const QString alone = dir.filePath(u"alone.wav"_s);
    ASSERT_TRUE(f.write(alone, 22));
    const QString file = dir.filePath(u"same.wav"_s);
    f.start(file, 22, NumberedSentences(6000));
    ASSERT_TRUE(pumpUntil([&f] { return f.speech->Position() > 0; }));
    ASSERT_TRUE(f.write(file, 22));
    EXPECT_EQ(f.events->log.count(u"stop"_s), 1) << f.events->describe();
    EXPECT_FALSE(f.events->log.contains(u"error"_s)) << f.events->describe();
    // Stopped in mid-word, espeak-ng may begin the next text up to some 50 ms apart (seen on a
    // loaded machine); the old text, thousands of sentences long, would show far beyond this.
    const double frames = double(readWaveHeader(alone).frames);
    EXPECT_NEAR(double(readWaveHeader(file).frames), frames, 0.05 * frames);
}

// Ending the component while it writes completes the file with what was written.
TEST_P(BackgroundFileTest, EndingTheComponentLeavesAValidWave)
{
    FileFixture f(GetParam());
    ASSERT_TRUE(f.selected);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"ended.wav"_s);
    f.start(file, 22, NumberedSentences(6000));
    ASSERT_TRUE(pumpUntil([&f] { return f.speech->Position() > 0; }));
    f.events.reset();
    f.speech.reset();
    const WaveHeader wave = readWaveHeader(file);
    EXPECT_TRUE(wave.isRiffWave());
    EXPECT_GT(wave.frames, 0);
}

// One token of thousands of digits once took flite 71 s and 2 GB, and Stop came only after it.
// Stop ends the request soon, and so does ending the component (as the program's exit does).
TEST_P(BackgroundFileTest, StopEndsALongTokenSoon)
{
    // Flite stops in under 1 s on an idle machine, and took up to 5.2 s with six copies of
    // this test beside eight busy processes on six cores; 30 s leaves room for a machine loaded
    // worse still and stays far below the 71 s of the whole token.
    constexpr int SoonMs = 30000;
    QString digits;
    for (int i = 0; i < 800; ++i)
        digits += u"3141592653"_s;
    const QString text = u"Number "_s + digits + u" ends here."_s;
    QList<qint64> stops;
    for (const bool ending : { false, true }) {
        FileFixture f(GetParam());
        ASSERT_TRUE(f.selected);
        QTemporaryDir dir;
        f.start(dir.filePath(u"digits.wav"_s), 22, text);
        ASSERT_TRUE(pumpUntil([&f] { return f.speech->Position() > 0; })) << f.events->describe();
        QElapsedTimer timer;
        timer.start();
        if (ending) {
            f.events.reset();
            f.speech.reset();
        } else {
            f.speech->Stop();
            ASSERT_TRUE(f.events->waitForStop(SoonMs)) << f.events->describe();
        }
        stops.append(timer.elapsed());
        EXPECT_LT(stops.last(), SoonMs) << (ending ? "ending" : "stop");
        EXPECT_GT(readWaveHeader(dir.filePath(u"digits.wav"_s)).frames, 0);
    }
    std::cout << "[ measured ] stop after " << stops[0] << " ms, end after " << stops[1] << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(Families, BackgroundFileTest, testing::Values(sapi4, sapi5),
                         familyCaseName);

struct PauseCase
{
    const char *name;
    TSAPIVersion family;
    QString text;
};

class LongPauseTest : public testing::TestWithParam<PauseCase>
{
};

// A pause tag asking for 2147483647 ms once wrote silence until the disk was full: a pause
// lasts a minute at most, and the text after it is still spoken.
TEST_P(LongPauseTest, LastsAMinuteAtMost)
{
    FileFixture f(GetParam().family);
    ASSERT_TRUE(f.selected);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"pause.wav"_s);
    f.start(file, 22, GetParam().text);
    ASSERT_TRUE(f.events->waitForStop(120000)) << f.events->describe();
    pumpFor(300);
    EXPECT_EQ(f.events->log, QStringList({ u"start"_s, u"stop"_s })) << f.events->describe();
    EXPECT_FALSE(f.events->words.isEmpty());
    const double seconds = readWaveHeader(file).seconds();
    EXPECT_GT(seconds, 60.0);
    EXPECT_LT(seconds, 64.0);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, LongPauseTest,
    testing::Values(PauseCase { "Flite", sapi4, u"Hi. \\Pau=2147483647\\Hello."_s },
                    PauseCase { "FliteBeyond32Bits", sapi4, u"Hi. \\Pau=99999999999\\Hello."_s },
                    PauseCase { "Espeak", sapi5, u"Hi. <silence msec=\"2147483647\"/>Hello."_s },
                    PauseCase { "EspeakBeyond32Bits", sapi5,
                                u"Hi. <silence msec=\"9999999999\"/>Hello."_s }),
    CaseName());

// The espeak-ng program's name for a voice the component lists: the file column of its voice
// list, whose name column spells spaces as underscores.
QString espeakProgramVoice(const QString &name)
{
    QProcess espeak;
    espeak.start(u"espeak-ng"_s, { u"--voices"_s });
    if (!espeak.waitForFinished(30000))
        return {};
    const QStringList lines = QString::fromUtf8(espeak.readAllStandardOutput()).split(u'\n');
    for (const QString &line : lines) {
        const QStringList columns = line.simplified().split(u' ');
        if (columns.size() >= 5 && QString(columns[3]).replace(u'_', u' ') == name)
            return columns[4];
    }
    return {};
}

// Written in the background to its end, a text makes as much audio as espeak-ng's own program
// makes of it with the same voice.
TEST(EspeakFileOutputTest, AWholeTextMakesWhatTheEspeakProgramMakes)
{
    FileFixture f(sapi5);
    ASSERT_TRUE(f.selected);
    QTemporaryDir dir;
    const QString text = NumberedSentences(40);
    const QString textFile = dir.filePath(u"text.txt"_s);
    QFile plain(textFile);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    ASSERT_EQ(plain.write(text.toUtf8()), text.toUtf8().size());
    plain.close();
    const QString voice = espeakProgramVoice(f.speech->Engines().at(f.voice).Name);
    ASSERT_FALSE(voice.isEmpty());

    const QString ours = dir.filePath(u"ours.wav"_s);
    ASSERT_TRUE(f.write(ours, 22, text));
    EXPECT_EQ(f.events->log, QStringList({ u"start"_s, u"stop"_s })) << f.events->describe();
    const QString theirs = dir.filePath(u"theirs.wav"_s);
    QProcess espeak;
    espeak.start(u"espeak-ng"_s, { u"-v"_s, voice, u"-w"_s, theirs, u"-f"_s, textFile });
    ASSERT_TRUE(espeak.waitForFinished(120000));
    ASSERT_EQ(espeak.exitCode(), 0);
    const WaveHeader made = readWaveHeader(ours);
    const WaveHeader expected = readWaveHeader(theirs);
    ASSERT_GT(expected.frames, 0);
    EXPECT_EQ(made.sampleRate, expected.sampleRate);
    EXPECT_NEAR(double(made.frames), double(expected.frames), 0.005 * double(expected.frames));
}

} // namespace
