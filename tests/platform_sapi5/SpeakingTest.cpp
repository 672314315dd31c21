#include "CaseName.h"
#include "NullAudioDevice.h"
#include "RegistryRoot.h"
#include "SpFileStream.h"
#include "SpeechText.h"
#include "VoiceRecorder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

namespace {

// Runs handed out a few at a time, as a text corrected while it is read hands them out.
class ListedRuns final : public orv::system::SpokenRuns
{
public:
    ListedRuns(QString Source, std::vector<Run> Runs, size_t PerCall)
        : m_source(std::move(Source))
        , m_runs(std::move(Runs))
        , m_perCall(PerCall)
    { }

    [[nodiscard]] const QString &source() const override { return m_source; }
    bool next(std::vector<Run> &Runs) override
    {
        if (m_next >= m_runs.size())
            return false;
        for (size_t k = 0; k < m_perCall && m_next < m_runs.size(); ++k)
            Runs.push_back(m_runs[m_next++]);
        return true;
    }

private:
    const QString m_source;
    const std::vector<Run> m_runs;
    const size_t m_perCall;
    size_t m_next = 0;
};

} // namespace

// A text read as runs is cut into the same sentences and pieces, with the same SSML, as the
// runs' text written out whole, whatever runs each call brings; its origins are in the source:
// a replacement's characters all stand for the span it replaced. Replacements far longer or
// shorter than their span show that the long-sentence rule and the pieces count what is heard.
TEST(SpeechTextRuns, ReadLikeTheirTextWrittenOut)
{
    // Source part, and what is heard instead (nullptr: the part as it stands).
    const std::vector<std::pair<QString, const char16_t *>> parts {
        { u"Mr"_s, u"Mister" },
        { u" Smith & co. <b> said "_s, nullptr },
        { u"hi"_s, u"" },
        { u" twice.  \"Yes!\" "_s, nullptr },
        { u"x"_s, u"\U0001F600 y." },
        { u" \U0001F600 and \u00e9. "_s, nullptr },
    };
    QString source;
    QString heard;
    std::vector<int> originOf; // per character heard
    std::vector<orv::system::SpokenRuns::Run> runs;
    const auto add = [&](const QString &part, const char16_t *instead) {
        const qsizetype start = source.size();
        source += part;
        if (!instead) {
            runs.push_back({ start, part.size(), QString(), false });
            for (qsizetype i = 0; i < part.size(); ++i)
                originOf.push_back(int(start + i));
            heard += part;
            return;
        }
        const QString replacement = QString::fromUtf16(instead);
        runs.push_back({ start, part.size(), replacement, true });
        originOf.insert(originOf.end(), size_t(replacement.size()), int(start));
        heard += replacement;
    };
    for (int round = 0; round < 3; ++round)
        for (const auto &[part, instead] : parts)
            add(part, instead);
    // A list without stops whose lines are short in the source and long when heard.
    const QString longWord(300, u'w');
    for (int line = 0; line < 30; ++line) {
        add(u"a "_s, nullptr);
        add(u"z"_s, reinterpret_cast<const char16_t *>(longWord.utf16()));
        add(u"\n"_s, nullptr);
    }
    add(u"End."_s, nullptr);

    const SpeechText whole = SpeechText::fromPlain(heard);
    const int sentences = whole.findSentences(100000);
    ASSERT_GT(sentences, 10);
    for (const size_t perCall : { size_t(1), size_t(2), size_t(7), runs.size() }) {
        for (const int chars : { 1, 40, 1500, 4000 }) {
            SpeechText read
                = SpeechText::fromRuns(std::make_shared<ListedRuns>(source, runs, perCall));
            for (int first = 0; first < sentences;) {
                // As a file is written: nothing behind the piece is read again.
                if (chars == 1500)
                    read.forgetBefore(first);
                const int last = whole.pieceEnd(first, chars);
                ASSERT_EQ(read.pieceEnd(first, chars), last) << perCall << " " << chars;
                OriginMap wholeOrigins;
                OriginMap readOrigins;
                ASSERT_EQ(read.ssml(first, last, &readOrigins),
                          whole.ssml(first, last, &wholeOrigins))
                    << perCall << " " << chars << " " << first;
                ASSERT_EQ(readOrigins.size(), wholeOrigins.size());
                for (int cp = 0; cp < wholeOrigins.size(); ++cp) {
                    const TextOrigin w = wholeOrigins.at(cp);
                    const TextOrigin r = readOrigins.at(cp);
                    ASSERT_EQ(r.start, w.start < 0 ? -1 : originOf[size_t(w.start)]) << cp;
                }
                first = last;
            }
            EXPECT_EQ(read.findSentences(100000), sentences);
        }
    }
    // Each sentence is found again at the place of the source where it starts.
    const SpeechText read = SpeechText::fromRuns(std::make_shared<ListedRuns>(source, runs, 1));
    ASSERT_EQ(read.findSentences(100000), sentences);
    for (int sentence = 0; sentence < sentences; ++sentence) {
        OriginMap origins;
        (void)whole.ssml(sentence, sentence + 1, &origins);
        int cp = 0;
        while (origins.at(cp).start < 0)
            ++cp;
        EXPECT_EQ(read.sentenceAt(originOf[size_t(origins.at(cp).start)]), sentence);
    }
}

// A sentence that never stops is still cut: at a line break once long, at a blank once longer,
// anywhere but inside a surrogate pair once longer still. Every piece of speech is then a few
// thousand characters whatever the text, read whole or from runs (here one correction heard
// as the whole text), and the pieces hold the text, all of it, once.
TEST(SpeechTextSentences, NoPieceIsLongWhateverTheText)
{
    const auto repeated = [](const QString &unit, qsizetype chars) {
        QString s;
        while (s.size() < chars)
            s += unit;
        return s;
    };
    const struct
    {
        const char *name;
        QString text;
        bool atBlanks;
    } cases[] = {
        { "words without stops or line breaks", repeated(u"word "_s, 100000), true },
        { "one endless word", QString(100000, u'a'), false },
        { "letters outside the basic plane", repeated(u"\U0001F600"_s, 100000), false },
        { "blanks before a word", QString(50000, u' ') + u"end"_s, false },
    };
    for (const auto &c : cases) {
        const QString source = u"x"_s;
        for (const bool runs : { false, true }) {
            const SpeechText text = runs
                ? SpeechText::fromRuns(std::make_shared<ListedRuns>(
                    source, std::vector<orv::system::SpokenRuns::Run> { { 0, 1, c.text, true } },
                    1))
                : SpeechText::fromPlain(c.text);
            QString heard;
            int pieces = 0;
            for (int first = 0; text.findSentences(first + 1) > first; ++pieces) {
                const int last = text.pieceEnd(first, 4000);
                OriginMap origins;
                const QString ssml = QString::fromUtf8(text.ssml(first, last, &origins));
                ASSERT_LT(origins.size(), 8100) << c.name << " " << runs << " " << first;
                ASSERT_TRUE(ssml.startsWith(u"<speak>"_s) && ssml.endsWith(u"</speak>"_s));
                const QString body = ssml.mid(7, ssml.size() - 15);
                if (c.atBlanks && text.findSentences(last + 1) > last) {
                    EXPECT_TRUE(body.endsWith(u' ')) << c.name;
                }
                heard += body;
                first = last;
            }
            EXPECT_GT(pieces, 10) << c.name;
            EXPECT_EQ(heard.trimmed(), c.text.trimmed()) << c.name << " " << runs;
            EXPECT_TRUE(c.text.endsWith(heard)) << c.name << " " << runs;
        }
    }
}

namespace {

// Runs of a sentence that never ends, each made only once the test lets it: a text being
// corrected that is slow to make.
class HeldRuns final : public orv::system::SpokenRuns
{
public:
    HeldRuns()
        : m_source(u"word "_s)
    { }

    [[nodiscard]] const QString &source() const override { return m_source; }
    bool next(std::vector<Run> &Runs) override
    {
        std::unique_lock lock(mutex);
        ++asked;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
        Runs.push_back({ 0, m_source.size(), QString(), false });
        return true;
    }

    std::mutex mutex;
    std::condition_variable changed;
    int asked = 0;
    bool released = false;

private:
    const QString m_source;
};

} // namespace

// A speech whose text is still being made stops at once: Stop, Pause and a new request do not
// wait for the runs being made, and the stopped text asks for none after the one under way.
TEST_F(PrivateRegistry, StoppingDoesNotWaitForRunsBeingMade)
{
    VoiceToFile output;
    ASSERT_TRUE(output.ready);
    SpVoice &voice = output.voice;
    VoiceRecorder recorder(voice);
    const auto runs = std::make_shared<HeldRuns>();
    const int stream = voice.Speak(runs, SVSFlagsAsync);
    ASSERT_GT(stream, 0) << voice.errorString().toStdString();
    {
        std::unique_lock lock(runs->mutex);
        ASSERT_TRUE(runs->changed.wait_for(lock, std::chrono::seconds(60),
                                           [&] { return runs->asked == 1; }));
    }
    // Should a call wait for the runs, the release comes after the bound only.
    std::atomic<bool> returned = false;
    std::thread release([&] {
        std::unique_lock lock(runs->mutex);
        (void)runs->changed.wait_for(lock, std::chrono::seconds(20),
                                     [&] { return returned.load(); });
        runs->released = true;
        runs->changed.notify_all();
    });
    voice.Pause();
    voice.Resume();
    (void)voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    {
        std::lock_guard lock(runs->mutex);
        returned = true;
        EXPECT_FALSE(runs->released);
        runs->changed.notify_all();
    }
    release.join();
    ASSERT_TRUE(recorder.waitForEnd(stream, 60000));
    std::lock_guard lock(runs->mutex);
    EXPECT_EQ(runs->asked, 1);
}
