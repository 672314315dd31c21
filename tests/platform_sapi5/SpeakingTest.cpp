#include "CaseName.h"
#include "NullAudioDevice.h"
#include "RegistryRoot.h"
#include "SpFileStream.h"
#include "SpeechText.h"
#include "VoiceRecorder.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace orv::sapi5;
using namespace Qt::StringLiterals;

namespace {

struct WordCase
{
    const char *name;
    const char16_t *text;
    int flags;
    std::vector<int> positions;
    std::vector<int> lengths;
};

void PrintTo(const WordCase &c, std::ostream *os)
{
    *os << c.name;
}

class WordPositions : public PrivateRegistry, public testing::WithParamInterface<WordCase>
{
};

// The English voice speaking into a WAVE file of the given format.
struct VoiceToFile
{
    explicit VoiceToFile(int formatType = SAFT22kHz16BitMono)
    {
        ready = voice.setVoice(englishVoice(voice));
        file.setFormatType(formatType);
        ready = ready && file.Open(path());
        voice.setAudioOutputStream(&file);
    }

    [[nodiscard]] QString path() const { return dir.filePath(u"out.wav"_s); }

    QTemporaryDir dir;
    SpFileStream file;
    SpVoice voice; // goes first, while its file still exists
    bool ready = false;
};

} // namespace

// Written to a file, so the words come as fast as espeak-ng speaks; the positions are the
// same as when heard.
TEST_P(WordPositions, AreUtf16IndexesIntoTheTextGiven)
{
    const WordCase &c = GetParam();
    VoiceToFile output;
    ASSERT_TRUE(output.ready);
    SpVoice &voice = output.voice;
    VoiceRecorder recorder(voice);
    const int stream = voice.Speak(QString::fromUtf16(c.text), c.flags);
    ASSERT_GT(stream, 0) << voice.errorString().toStdString();
    EXPECT_TRUE(voice.WaitUntilDone(-1));
    ASSERT_TRUE(recorder.waitForEnd(stream));
    EXPECT_TRUE(output.file.Close());
    EXPECT_EQ(recorder.wordPositions(), c.positions);
    EXPECT_EQ(recorder.wordLengths(), c.lengths);
    EXPECT_EQ(recorder.count('S'), 1);
    EXPECT_EQ(recorder.count('E'), 1);
    EXPECT_GT(QFileInfo(output.path()).size(), 10000);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WordPositions,
    testing::Values(
        WordCase { "plain",
                   u"Hello world. Second sentence.",
                   SVSFIsNotXML,
                   { 0, 6, 13, 20 },
                   { 5, 5, 6, 8 } },
        WordCase {
            "crlf", u"Line one.\r\nLine two.", SVSFIsNotXML, { 0, 5, 11, 16 }, { 4, 3, 4, 3 } },
        WordCase { "accents", u"Grüße aus Köln.", SVSFIsNotXML, { 0, 6, 10 }, { 5, 3, 4 } },
        WordCase { "markupAsText", u"a < b", SVSFIsNotXML, { 0, 4 }, { 1, 1 } },
        WordCase { "xmlTags",
                   u"<volume level=\"80\">Hello</volume> <emph>world</emph>",
                   SVSFIsXML,
                   { 19, 40 },
                   { 5, 5 } },
        WordCase { "xmlEntity", u"Tom &amp; Jerry", SVSFIsXML, { 0, 4, 10 }, { 3, 5, 5 } },
        WordCase { "xmlCharacterReference", u"Caf&#233; noir", SVSFIsXML, { 0, 10 }, { 9, 4 } },
        WordCase {
            "xmlSilence", u"Hello<silence msec=\"100\"/> world", SVSFIsXML, { 0, 27 }, { 5, 5 } },
        WordCase {
            "xmlAccents", u"<rate speed=\"2\">Ça va</rate>", SVSFIsXML, { 16, 19 }, { 2, 2 } },
        WordCase { "autoDetected", u"<emph>Hi</emph> there", SVSFDefault, { 6, 16 }, { 2, 5 } }),
    CaseName());

TEST_F(PrivateRegistry, MalformedXmlIsRefusedAndSpeaksAsPlainText)
{
    const char16_t *malformed[]
        = { u"<emph>Hello", u"Hello</emph>",   u"a < b",       u"<rate speed=5>x</rate>",
            u"Tom & Jerry", u"<emph>x</rate>", u"x <!-- open", u"&bogus; x" };
    VoiceToFile output;
    ASSERT_TRUE(output.ready);
    SpVoice &voice = output.voice;
    for (const char16_t *text : malformed) {
        EXPECT_EQ(voice.Speak(QString::fromUtf16(text), SVSFIsXML), 0);
        EXPECT_TRUE(voice.errorString().startsWith(u"Malformed XML"_s))
            << voice.errorString().toStdString();
        EXPECT_GT(voice.Speak(QString::fromUtf16(text), SVSFIsNotXML), 0);
    }
    EXPECT_TRUE(output.file.Close());
}

TEST_F(PrivateRegistry, FileStreamRefusesUnwritableFoldersAndUnencodableFormats)
{
    QTemporaryDir dir;
    SpFileStream missing;
    EXPECT_FALSE(missing.Open(dir.filePath(u"no/such/folder/x.wav"_s)));
    EXPECT_TRUE(missing.errorString().contains(u"Can not write file"_s));

    SpFileStream trueSpeech;
    trueSpeech.setFormatType(SAFTTrueSpeech_8kHz1BitMono);
    EXPECT_FALSE(trueSpeech.Open(dir.filePath(u"x.wav"_s)));
    EXPECT_TRUE(trueSpeech.errorString().contains(u"TrueSpeech"_s));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"x.wav"_s)));

    SpVoice voice;
    ASSERT_TRUE(voice.setVoice(englishVoice(voice)));
    voice.setAudioOutputStream(&missing);
    EXPECT_EQ(voice.Speak(u"Hello"_s, SVSFIsNotXML), 0);
    EXPECT_FALSE(voice.errorString().isEmpty());
}

TEST(SpeechAudioFormatTypes, MapToTheirWaveFormats)
{
    using orv::audio::WaveEncoding;
    struct Case
    {
        int type;
        WaveEncoding encoding;
        int rate;
        int bits;
        int channels;
    };
    const Case cases[]
        = { { 4, WaveEncoding::Pcm, 8000, 8, 1 },       { 7, WaveEncoding::Pcm, 8000, 16, 2 },
            { 9, WaveEncoding::Pcm, 11025, 8, 2 },      { 22, WaveEncoding::Pcm, 22050, 16, 1 },
            { 35, WaveEncoding::Pcm, 44100, 16, 2 },    { 39, WaveEncoding::Pcm, 48000, 16, 2 },
            { 41, WaveEncoding::ALaw, 8000, 8, 1 },     { 48, WaveEncoding::ALaw, 44100, 8, 2 },
            { 50, WaveEncoding::MuLaw, 8000, 8, 2 },    { 61, WaveEncoding::MsAdpcm, 22050, 4, 1 },
            { 64, WaveEncoding::MsAdpcm, 44100, 4, 2 }, { 65, WaveEncoding::Gsm610, 8000, 0, 1 },
            { 68, WaveEncoding::Gsm610, 44100, 0, 1 } };
    for (const Case &c : cases) {
        const std::optional<orv::audio::WaveFormat> format = waveFormatOfType(c.type);
        ASSERT_TRUE(format.has_value()) << c.type;
        EXPECT_EQ(*format, (orv::audio::WaveFormat { c.encoding, c.rate, c.bits, c.channels }))
            << c.type;
        EXPECT_TRUE(orv::audio::WaveFileWriter::isSupported(*format)) << c.type;
    }
    for (const int type : { -1, 0, 1, 2, 3, 40, 69 })
        EXPECT_FALSE(waveFormatOfType(type).has_value()) << type;
}

// A long text is spoken piece by piece; every word still points at itself in the text given,
// also where an element spans the pieces.
TEST_F(PrivateRegistry, LongTextsKeepEveryWordPosition)
{
    QString plain;
    for (int i = 0; i < 400; ++i)
        plain += u"Sentence %1 über Wörter.\r\n"_s.arg(QChar(u'a' + i % 26));
    const QString xml = u"<rate speed=\"3\"><emph>"_s + plain.toHtmlEscaped() + u"</emph></rate>"_s;
    // Lines without a stop: the pieces end at line breaks instead.
    const QString noStops = QString(plain).remove(u'.');
    for (const auto &[text, flags] :
         { std::pair { plain, SVSFIsNotXML }, std::pair { xml, SVSFIsXML },
           std::pair { noStops, SVSFIsNotXML } }) {
        VoiceToFile output(SAFTCCITT_ALaw_8kHzMono);
        ASSERT_TRUE(output.ready);
        SpVoice &voice = output.voice;
        VoiceRecorder recorder(voice);
        const int stream = voice.Speak(text, flags);
        ASSERT_GT(stream, 0) << voice.errorString().toStdString();
        ASSERT_TRUE(recorder.waitForEnd(stream, 120000));
        EXPECT_TRUE(output.file.Close());
        const std::vector<int> positions = recorder.wordPositions();
        const std::vector<int> lengths = recorder.wordLengths();
        ASSERT_EQ(positions.size(), 1600U);
        for (size_t i = 0; i < positions.size(); ++i) {
            const QString word = text.mid(positions[i], lengths[i]);
            const QString expected = i % 4 == 0 ? u"Sentence"_s
                : i % 4 == 1                    ? QString(QChar(u'a' + int(i / 4) % 26))
                : i % 4 == 2                    ? u"über"_s
                                                : u"Wörter"_s;
            ASSERT_EQ(word, expected) << i;
        }
    }
}

// Sentences are what speech restarts at and is cut into pieces by: a stop followed by a space
// ends one, also behind closing quotes; a text that runs on without stops ends one at a line
// break once it is long, so no piece of speech is the whole of a book without full stops.
TEST(SpeechTextSentences, EndAtStopsAndLongRunsAtLineBreaks)
{
    const SpeechText stops = SpeechText::fromPlain(u"One. \"Two!\" Three?Four\n  five"_s);
    EXPECT_EQ(stops.findSentences(10), 3);
    EXPECT_EQ(stops.sentenceAt(0), 0);
    EXPECT_EQ(stops.sentenceAt(6), 1);
    EXPECT_EQ(stops.sentenceAt(14), 2);
    EXPECT_EQ(stops.sentenceAt(1000), 2);

    QString lines;
    while (lines.size() < 100000)
        lines += u"a line of a list without any stop\n"_s;
    const SpeechText runOn = SpeechText::fromPlain(lines);
    ASSERT_EQ(runOn.findSentences(3), 3);
    OriginMap origins;
    const QByteArray first = runOn.ssml(0, 1, &origins);
    EXPECT_GT(first.size(), 2000);
    EXPECT_LT(first.size(), 5000);
    EXPECT_TRUE(first.endsWith("\n</speak>")) << first.right(40).constData();
}
