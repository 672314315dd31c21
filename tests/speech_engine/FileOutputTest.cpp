#include "CaseName.h"
#include "SinkRecorder.h"
#include "SpeechTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <sndfile.h>

using namespace Qt::StringLiterals;

namespace {

const QString HelloText = u"Hello world. Second sentence."_s;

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

    // Speaks into `file` and waits for the request's stop.
    bool write(const QString &file, int type)
    {
        events->log.clear();
        speech->SetFileName(file);
        speech->SetOutputFormat(type);
        speech->Speak(HelloText);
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

    SF_INFO info {};
    SNDFILE *sf = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    sf_close(sf);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.format.subtype);
    EXPECT_EQ(info.samplerate, c.format.rate);
    EXPECT_EQ(info.channels, c.format.channels);
    // "Hello world. Second sentence." lasts well over a second.
    EXPECT_GT(double(info.frames) / info.samplerate, 1.0);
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
        return;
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

} // namespace
