/*
 * End-to-end speaking tests: text goes through a selected engine into a WAVE file, a null device
 * or the sound card, and the tests check the recording sink's events and the written file's length
 * and peak. speakToFile covers the file cases. ManualPlayback drives a NullAudioDevice from a
 * clock the test moves by hand, so pause, reset and release land at known points in playback. The
 * sound-card tests use the real server, or point its address at a path that does not exist.
 */
#include "Sapi4TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <AudioClock.h>
#include <NullAudioDevice.h>
#include <gtest/gtest.h>
#include <sndfile.h>

using namespace orv::sapi4;
using namespace Qt::StringLiterals;

namespace {

// Speaks `text` into a new file and waits for the request's stop.
struct FileResult
{
    std::shared_ptr<RecordingSink> sink;
    WaveInfo wave;
};

// Any failure returns an empty FileResult with a null sink, so callers assert on r.sink. The wave
// is read before dir and the voice go out of scope, and the sink outlives both through its
// shared_ptr.
FileResult speakToFile(const QString &modeName, const QString &text, bool tagged = true)
{
    QTemporaryDir dir;
    auto voice = selectForFile(modeName);
    if (!voice)
        return {};
    const QString path = dir.filePath(u"out.wav"_s);
    if (voice->file->Set(path, 1) != S_OK || voice->speak(text, tagged) != S_OK)
        return {};
    // The first Stop marks the end of the request, so the file is complete when it is read.
    if (!voice->sink->waitForStops(1))
        return {};
    return { voice->sink, readWave(path) };
}

// Plays into a null device on a clock the test moves by hand.
struct ManualPlayback
{
    // Members are built in declaration order, so clock exists before the device factory can use
    // it, and voice is destroyed before clock.
    orv::audio::ManualAudioClock clock;
    std::unique_ptr<SelectedVoice> voice;

    explicit ManualPlayback(const QString &modeName)
        : voice(selectForDevice(
            modeName, [this] { return std::make_unique<orv::audio::NullAudioDevice>(clock, 100); }))
    { }

    // Moves the clock in 10 ms steps, delivering notifications, until `done` or `ms` passed.
    bool play(const std::function<bool()> &done, int ms = 60000)
    {
        // done is checked before the clock moves. Each 10 ms step advances the clock by 10000, and
        // every 20th step, where t is a multiple of 200, also pumps for 5 ms so the worker can
        // make the next utterance.
        for (int t = 0; t < ms; t += 10) {
            if (done())
                return true;
            clock.advance(10000);
            QCoreApplication::processEvents();
            // Give the worker the chance to synthesise the next utterance.
            if (t % 200 == 0)
                RecordingSink::pump(5);
        }
        return done();
    }
};

// Runs "pactl info" with a 5 second limit. It counts as an answer only if pactl exits normally
// with code 0.
bool soundServerAnswers()
{
    QProcess pactl;
    pactl.start(u"pactl"_s, { u"info"_s });
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit
        && pactl.exitCode() == 0;
}

struct WordCase
{
    QString text;
    std::vector<quint32> words;
};

} // namespace

class Sapi4WordPositions : public ::testing::TestWithParam<WordCase>
{
};

// Positions are UTF-16 indexes into the text as given. The emoji is a surrogate pair, so "smile"
// is at 3. "\Spd=180\" is 9 characters long, so "Hello" is at 9. An opening quote puts the first
// word at 1.
TEST_P(Sapi4WordPositions, AreCharacterIndexesIntoTheTextGiven)
{
    const QString &text = GetParam().text;
    const FileResult r = speakToFile(u"Flite SLT"_s, text);
    ASSERT_TRUE(r.sink);
    EXPECT_EQ(r.sink->words(), GetParam().words) << text.toStdString();
    // Visual events are counted to show that a file destination raises none.
    EXPECT_EQ(r.sink->count(RecordingSink::Vis), 0) << "a file has no mouth to move";
    EXPECT_EQ(r.sink->count(RecordingSink::Start), 1);
    EXPECT_EQ(r.sink->count(RecordingSink::Stop), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sapi4WordPositions,
    ::testing::Values(WordCase { u"Hello world. Second sentence."_s, { 0, 6, 13, 20 } },
                      WordCase { u"One.\r\nTwo  three."_s, { 0, 6, 11 } },
                      WordCase { u"Grüße aus Köln, naïve café."_s, { 0, 6, 10, 16, 22 } },
                      WordCase { u"\U0001F600 smile now"_s, { 0, 3, 9 } },
                      WordCase { u"\"Quoted\" (words) here"_s, { 1, 10, 17 } },
                      WordCase { u"\\Spd=180\\Hello \\Pit=120\\world \\Com=not spoken\\again."_s,
                                 { 9, 24, 46 } },
                      WordCase { u"$12 is cheap"_s, { 0, 4, 7 } },
                      WordCase { u"one\0two three"_s, { 0, 4, 8 } }));

// Word 2500 comes right after the 8-character "\Pau=10\" tag. Each expected position is taken
// after the tag is appended, so from there on every position is shifted by 8.
TEST(Sapi4Speak, LongTextsKeepTheirWordPositionsAcrossChunks)
{
    // Runs longer than flite is handed at once: sentences, then a tag, then a run with no
    // sentence end at all.
    QString text;
    std::vector<quint32> expected;
    for (int i = 0; i < 5500; ++i) {
        if (i == 2500)
            text += u"\\Pau=10\\"_s;
        expected.push_back(quint32(text.size()));
        text += i < 2500 ? u"go. "_s : u"go "_s;
    }
    const FileResult r = speakToFile(u"Flite Kal"_s, text);
    ASSERT_TRUE(r.sink);
    EXPECT_EQ(r.sink->words(), expected);
}

// Each tagged variant is compared with the plain reading. The comment stays within 15 percent, the
// 1000 pause adds between 0.8 and 2 seconds, and Spd=400 takes under 70 percent. Emphasis adds
// more than 0.05 seconds but less than 30 percent, and untagged text spends more than a second
// reading the tag aloud.
TEST(Sapi4Speak, ControlTagsAreInterpretedNeverSpoken)
{
    const QString words = u"one two three four five"_s;
    const FileResult plain = speakToFile(u"Flite Kal"_s, words);
    const FileResult comment = speakToFile(
        u"Flite Kal"_s,
        u"one two \\Com=a long comment that would take seconds to say\\three four five"_s);
    const FileResult pause = speakToFile(u"Flite Kal"_s, u"one two \\Pau=1000\\three four five"_s);
    const FileResult fast = speakToFile(u"Flite Kal"_s, u"\\Spd=400\\"_s + words);
    const FileResult stressed = speakToFile(u"Flite Kal"_s, u"one two \\Emp\\three four five"_s);
    const FileResult untagged
        = speakToFile(u"Flite Kal"_s, u"one two \\Pau=1000\\three four five"_s, false);
    ASSERT_TRUE(plain.sink && comment.sink && pause.sink && fast.sink && stressed.sink
                && untagged.sink);
    const double base = plain.wave.seconds();
    ASSERT_GT(base, 1.0);
    EXPECT_NEAR(comment.wave.seconds(), base, 0.15 * base);
    EXPECT_GT(pause.wave.seconds(), base + 0.8);
    EXPECT_LT(pause.wave.seconds(), base + 2.0);
    EXPECT_LT(fast.wave.seconds(), 0.7 * base);
    // An emphasised word is drawn out a little.
    EXPECT_GT(stressed.wave.seconds(), base + 0.05);
    EXPECT_LT(stressed.wave.seconds(), base * 1.3);
    // Without tag processing the tag is text and is read out.
    EXPECT_GT(untagged.wave.seconds(), base + 1.0);
    // untagged is left out because its tag is read as text and adds words.
    for (const FileResult *r : { &plain, &comment, &pause, &fast, &stressed })
        EXPECT_EQ(r->sink->words().size(), 5u);
}

// The first and last readings are identical requests on separate selections. Equal frame counts
// show that the speed, pitch and Monotone settings made in between did not stay in the shared
// voice.
TEST(Sapi4Speak, ProsodyOfOneSelectionNeverCarriesIntoTheNext)
{
    // flite's voices are shared by the whole process.
    const QString words = u"one two three four five"_s;
    const FileResult before = speakToFile(u"Flite SLT"_s, words);
    {
        QTemporaryDir dir;
        auto changed = selectForFile(u"Flite SLT"_s);
        ASSERT_TRUE(changed);
        changed->attributes->SpeedSet(500);
        changed->attributes->PitchSet(300);
        ASSERT_EQ(changed->file->Set(dir.filePath(u"x.wav"_s), 1), S_OK);
        ASSERT_EQ(changed->speak(u"\\Chr=Monotone\\"_s + words), S_OK);
        ASSERT_TRUE(changed->sink->waitForStops(1));
    }
    const FileResult after = speakToFile(u"Flite SLT"_s, words);
    ASSERT_TRUE(before.sink && after.sink);
    EXPECT_EQ(after.wave.frames, before.wave.frames);
}

TEST(Sapi4Speak, VolumeAndWhisperTagsLowerTheLevel)
{
    const QString words = u"one two three four five"_s;
    const FileResult plain = speakToFile(u"Flite Kal"_s, words);
    // Vol=16384 must give about a quarter of the plain peak, within 0.02. The Rst after Vol must
    // give exactly the plain peak back.
    const FileResult quarter = speakToFile(u"Flite Kal"_s, u"\\Vol=16384\\"_s + words);
    const FileResult whisper = speakToFile(u"Flite Kal"_s, u"\\Chr=\"Whisper\"\\"_s + words);
    const FileResult back = speakToFile(u"Flite Kal"_s, u"\\Vol=16384\\\\Rst\\"_s + words);
    ASSERT_TRUE(plain.sink && quarter.sink && whisper.sink && back.sink);
    ASSERT_GT(plain.wave.peak, 0.1);
    EXPECT_NEAR(quarter.wave.peak / plain.wave.peak, 0.25, 0.02);
    EXPECT_LT(whisper.wave.peak, 0.5 * plain.wave.peak);
    EXPECT_DOUBLE_EQ(back.wave.peak, plain.wave.peak);
}

// None of the three inputs has anything to speak: a null string, whitespace, and a lone tag. Each
// must still end with one Stop, no Start and no error, and leave a 16-bit PCM WAVE file with zero
// frames.
TEST(Sapi4Speak, AnEmptyTextEndsWithOneStopAndAnEmptyWaveFile)
{
    for (const QString &text : { QString(), u" \r\n"_s, u"\\Pit=120\\"_s }) {
        const FileResult r = speakToFile(u"Flite Kal"_s, text);
        ASSERT_TRUE(r.sink) << text.toStdString();
        EXPECT_EQ(r.sink->count(RecordingSink::Start), 0);
        EXPECT_EQ(r.sink->count(RecordingSink::Stop), 1);
        EXPECT_EQ(r.sink->count(RecordingSink::Err), 0);
        EXPECT_EQ(r.wave.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(r.wave.frames, 0);
    }
}

// Word values are halved as words() does it, and marks stay raw. "two" is at 11: "one " is 4
// characters plus 7 for "\Mrk=7\".
TEST(Sapi4Speak, BookmarksArriveBeforeTheWordAfterThem)
{
    const FileResult r = speakToFile(u"Flite Kal"_s, u"one \\Mrk=7\\two \\Mrk=8\\"_s);
    ASSERT_TRUE(r.sink);
    std::vector<std::pair<int, quint32>> seen;
    for (const RecordingSink::Event &e : r.sink->events()) {
        if (e.kind == RecordingSink::Word || e.kind == RecordingSink::Mark)
            seen.emplace_back(e.kind, e.kind == RecordingSink::Word ? e.value / 2 : e.value);
    }
    const std::vector<std::pair<int, quint32>> expected { { RecordingSink::Word, 0 },
                                                          { RecordingSink::Mark, 7 },
                                                          { RecordingSink::Word, 11 },
                                                          { RecordingSink::Mark, 8 } };
    EXPECT_EQ(seen, expected);
}

TEST(Sapi4Speak, FileDestinationWritesWaveFilesInTheFormatAsked)
{
    struct Case
    {
        orv::audio::WaveFormat format;
        int sndfileFormat;
    };
    using orv::audio::WaveEncoding;
    // The existing comment gives the reason for the extensible header; libsndfile still reports
    // these files with the WAV container.
    const Case cases[] = {
        // PCM and A-law can grow past 4 GB, so even short files have the extensible header.
        { { WaveEncoding::Pcm, 16000, 16, 1 }, SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
        { { WaveEncoding::Pcm, 44100, 8, 2 }, SF_FORMAT_WAV | SF_FORMAT_PCM_U8 },
        { { WaveEncoding::ALaw, 8000, 8, 1 }, SF_FORMAT_WAV | SF_FORMAT_ALAW },
        { { WaveEncoding::Gsm610, 8000, 16, 1 }, SF_FORMAT_WAV | SF_FORMAT_GSM610 },
    };
    QTemporaryDir dir;
    auto voice = selectForFile(u"Flite SLT"_s);
    ASSERT_TRUE(voice);
    // stops both numbers the output files and holds the running Stop total to wait for, because
    // one voice and one sink serve all four cases.
    int stops = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(u"out%1.wav"_s.arg(stops));
        ASSERT_EQ(voice->file->WaveFormatSet(c.format), S_OK);
        ASSERT_EQ(voice->file->Set(path, 1), S_OK);
        ASSERT_EQ(voice->speak(u"Hello world."_s), S_OK);
        ASSERT_TRUE(voice->sink->waitForStops(++stops));
        const WaveInfo wave = readWave(path);
        EXPECT_EQ(wave.format, c.sndfileFormat) << path.toStdString();
        EXPECT_EQ(wave.sampleRate, c.format.sampleRate);
        EXPECT_EQ(wave.channels, c.format.channels);
        EXPECT_GT(wave.seconds(), 0.5);
    }
    EXPECT_EQ(voice->sink->count(RecordingSink::Err), 0);

    // Without a format the file is the voice's own: 16 kHz 16-bit mono PCM.
    auto plain = speakToFile(u"Flite SLT"_s, u"Hello."_s);
    EXPECT_EQ(plain.wave.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(plain.wave.sampleRate, 16000);

    // A 12-bit PCM format is refused with E_INVALIDARG and leaves an error string.
    EXPECT_EQ(voice->file->WaveFormatSet({ WaveEncoding::Pcm, 16000, 12, 1 }), E_INVALIDARG);
    EXPECT_FALSE(voice->file->errorString().isEmpty());
}

TEST(Sapi4Speak, RefusedFileNameStopsTheRequestBeforeItStarts)
{
    QTemporaryDir dir;
    auto voice = selectForFile(u"Flite Kal"_s);
    ASSERT_TRUE(voice);
    const QString good = dir.filePath(u"good.wav"_s);
    ASSERT_EQ(voice->file->Set(good, 1), S_OK);
    ASSERT_EQ(voice->speak(u"First."_s), S_OK);
    ASSERT_TRUE(voice->sink->waitForStops(1));

    // Three names are refused: a path under a missing directory, a directory, and an empty name.
    // Each makes Set fail and leaves an error string, and speak then returns AUDERR_INVALIDPARAM.
    for (const QString &bad : { dir.filePath(u"missing/x.wav"_s), dir.path(), QString() }) {
        EXPECT_TRUE(FAILED(voice->file->Set(bad, 1))) << bad.toStdString();
        EXPECT_FALSE(voice->file->errorString().isEmpty());
        // The old file is not written again: the request is refused.
        EXPECT_EQ(voice->speak(u"Second."_s), AUDERR_INVALIDPARAM);
    }
    RecordingSink::pump(200);
    // After 200 ms of pumping, the only Stop is still the one from the first request.
    EXPECT_EQ(voice->sink->count(RecordingSink::Stop), 1);
    EXPECT_EQ(voice->sink->count(RecordingSink::Err), 0);
}

// Set accepts the path while its directory exists. The directory is removed before speaking, so
// the failure happens only when the file is created: one Err, one Stop, no Start, and the Stop
// comes last.
TEST(Sapi4Speak, FileThatCannotBeCreatedGivesOneErrorAndOneStop)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath(u"sub"_s);
    ASSERT_TRUE(QDir().mkpath(sub));
    auto voice = selectForFile(u"Flite Kal"_s);
    ASSERT_TRUE(voice);
    ASSERT_EQ(voice->file->Set(sub + u"/x.wav"_s, 1), S_OK);
    ASSERT_TRUE(QDir(sub).removeRecursively());
    ASSERT_EQ(voice->speak(u"Hello."_s), S_OK);
    ASSERT_TRUE(voice->sink->waitForStops(1));
    RecordingSink::pump(200);
    EXPECT_EQ(voice->sink->count(RecordingSink::Err), 1);
    EXPECT_EQ(voice->sink->count(RecordingSink::Stop), 1);
    EXPECT_EQ(voice->sink->count(RecordingSink::Start), 0);
    EXPECT_EQ(voice->sink->events().back().kind, RecordingSink::Stop);
}

// Words arrive only as the clock plays them. After a pause, 3 seconds of clock bring no new word
// and no Stop, and after a resume the request runs to its one Stop with every word position.
TEST(Sapi4Speak, PauseHoldsThePlayedPositionAndResumeGoesOn)
{
    ManualPlayback p(u"Flite Kal"_s);
    ASSERT_TRUE(p.voice);
    RecordingSink &sink = *p.voice->sink;
    ASSERT_EQ(p.voice->speak(u"Hello world. Second sentence."_s), S_OK);
    // Made is not heard: while the clock stands still nothing has played.
    RecordingSink::pump(300);
    EXPECT_EQ(sink.count(RecordingSink::Start), 0);
    EXPECT_TRUE(sink.words().empty());
    ASSERT_TRUE(p.play([&] { return sink.words().size() >= 1; }));
    EXPECT_EQ(sink.count(RecordingSink::Start), 1);
    ASSERT_EQ(p.voice->central->AudioPause(), S_OK);
    const size_t heard = sink.words().size();
    EXPECT_FALSE(p.play([&] { return sink.words().size() > heard; }, 3000))
        << "three seconds of a paused stream play nothing";
    EXPECT_EQ(sink.count(RecordingSink::Stop), 0);
    ASSERT_EQ(p.voice->central->AudioResume(), S_OK);
    ASSERT_TRUE(p.play([&] { return sink.count(RecordingSink::Stop) == 1; }));
    EXPECT_EQ(sink.words(), (std::vector<quint32> { 0, 6, 13, 20 }));
    EXPECT_EQ(sink.count(RecordingSink::Start), 1);
    EXPECT_EQ(sink.events().back().kind, RecordingSink::Stop);
    // Mouth shapes follow the phones as they play: "Hello" opens with /h/ after the pause.
    std::u16string phones;
    // Each Visual event carries its phone as the value, and the phones are gathered here as
    // characters.
    for (const RecordingSink::Event &e : sink.events()) {
        if (e.kind == RecordingSink::Vis)
            phones += char16_t(e.value);
    }
    EXPECT_EQ(phones.substr(0, 5), u" həlo") << sink.describe();
}

// A reset while paused ends the first request with one Stop. The second request then plays its
// single word at 0. Two queued requests reset before they start bring the total to four Stops, and
// a further second of clock adds none. Three of the four Done events carry TTSBNS_ABORTED: the
// first, third and fourth requests.
TEST(Sapi4Speak, EachRequestEndsWithExactlyOneStopAlsoWhenResetWhilePaused)
{
    ManualPlayback p(u"Flite Kal"_s);
    ASSERT_TRUE(p.voice);
    RecordingSink &sink = *p.voice->sink;
    ASSERT_EQ(p.voice->speak(u"The first request is long enough to be stopped in the middle."_s),
              S_OK);
    ASSERT_TRUE(p.play([&] { return sink.words().size() >= 2; }));
    ASSERT_EQ(p.voice->central->AudioPause(), S_OK);
    ASSERT_EQ(p.voice->central->AudioReset(), S_OK);
    const size_t wordsOfFirst = sink.words().size();
    ASSERT_TRUE(p.play([&] { return sink.count(RecordingSink::Stop) == 1; }));

    // The next request is not held by the old pause and is not ended by the old stop.
    ASSERT_EQ(p.voice->speak(u"Second."_s), S_OK);
    ASSERT_TRUE(p.play([&] { return sink.count(RecordingSink::Stop) == 2; }));
    EXPECT_EQ(sink.words().size(), wordsOfFirst + 1);
    EXPECT_EQ(sink.words().back(), 0u);

    // Queued requests reset before they started still get their one stop each.
    ASSERT_EQ(p.voice->speak(u"Third."_s), S_OK);
    ASSERT_EQ(p.voice->speak(u"Fourth."_s), S_OK);
    ASSERT_EQ(p.voice->central->AudioReset(), S_OK);
    ASSERT_TRUE(p.play([&] { return sink.count(RecordingSink::Stop) == 4; }));
    p.play([] { return false; }, 1000);
    EXPECT_EQ(sink.count(RecordingSink::Stop), 4);
    EXPECT_EQ(sink.count(RecordingSink::Done), 4);
    int aborted = 0;
    for (const RecordingSink::Event &e : sink.events())
        aborted += e.kind == RecordingSink::Done && e.value == TTSBNS_ABORTED;
    EXPECT_EQ(aborted, 3);
    EXPECT_EQ(sink.count(RecordingSink::Err), 0);
}

// Only attributes and central are released; the test and the voice still hold the sink. 100 steps
// of 20000 on the clock, with events processed each time, must deliver nothing more.
TEST(Sapi4Speak, ReleasingTheEngineWhileSpeakingDeliversNothingLater)
{
    ManualPlayback p(u"Flite Kal"_s);
    ASSERT_TRUE(p.voice);
    const std::shared_ptr<RecordingSink> sink = p.voice->sink;
    ASSERT_EQ(p.voice->speak(u"A long text that is still playing when the engine goes away."_s),
              S_OK);
    ASSERT_TRUE(p.play([&] { return sink->words().size() >= 1; }));
    const size_t seen = sink->events().size();
    p.voice->attributes.reset();
    p.voice->central.reset();
    for (int i = 0; i < 100; ++i) {
        p.clock.advance(20000);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(sink->events().size(), seen);
}

// onEvent releases the engine from inside the notification of the given kind. Releasing on Done
// comes before any Stop, so none is counted; releasing on Stop leaves exactly one. Either way
// nothing arrives after the releasing event.
TEST(Sapi4Speak, AHandlerMayReleaseTheEngineThatCallsIt)
{
    // The component re-selects its voice from inside its stop handler, say.
    for (const RecordingSink::Kind releaseOn : { RecordingSink::Done, RecordingSink::Stop }) {
        ManualPlayback p(u"Flite Kal"_s);
        ASSERT_TRUE(p.voice);
        const std::shared_ptr<RecordingSink> sink = p.voice->sink;
        sink->onEvent = [&](RecordingSink::Kind kind) {
            if (kind != releaseOn)
                return;
            p.voice->attributes.reset();
            p.voice->central.reset();
        };
        ASSERT_EQ(p.voice->speak(u"One."_s), S_OK);
        ASSERT_EQ(p.voice->speak(u"Two."_s), S_OK);
        ASSERT_TRUE(p.play([&] { return !p.voice->central; }));
        p.play([] { return false; }, 500);
        EXPECT_EQ(sink->count(RecordingSink::Stop), releaseOn == RecordingSink::Stop ? 1 : 0);
        EXPECT_EQ(sink->events().back().kind, releaseOn);
    }
}

TEST(Sapi4Speak, NoSoundServerGivesAClearErrorAndOneStop)
{
    // PULSE_SERVER is pointed at a socket path that does not exist. The old value is put back
    // before the first assert below, so a failing check does not leave the variable changed for
    // later tests.
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/orvanta-test/native");
    auto voice
        = selectForDevice(u"Flite Kal"_s, [] { return orv::audio::createSoundCardDevice(); });
    ASSERT_TRUE(voice);
    ASSERT_EQ(voice->speak(u"Nobody hears this."_s), S_OK);
    const bool stopped = voice->sink->waitForStops(1);
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
    ASSERT_TRUE(stopped);
    ASSERT_EQ(voice->sink->count(RecordingSink::Err), 1);
    // The one Err must carry a non-empty message.
    for (const RecordingSink::Event &e : voice->sink->events()) {
        if (e.kind == RecordingSink::Err) {
            EXPECT_FALSE(e.text.isEmpty());
        }
    }
    EXPECT_EQ(voice->sink->count(RecordingSink::Start), 0);
    EXPECT_EQ(voice->sink->count(RecordingSink::Stop), 1);
}

TEST(Sapi4Speak, SoundCardPlaysWithWordsAndOneStop)
{
    // Skipped when pactl gets no answer from a sound server.
    if (!soundServerAnswers())
        GTEST_SKIP() << "no sound server (test.sh starts one)";
    auto voice
        = selectForDevice(u"Flite SLT"_s, [] { return orv::audio::createSoundCardDevice(); });
    ASSERT_TRUE(voice);
    ASSERT_EQ(voice->speak(u"Hello world. Second sentence."_s), S_OK);
    ASSERT_TRUE(voice->sink->waitForStops(1)) << voice->sink->describe();
    EXPECT_EQ(voice->sink->count(RecordingSink::Err), 0);
    EXPECT_EQ(voice->sink->count(RecordingSink::Start), 1);
    EXPECT_EQ(voice->sink->words(), (std::vector<quint32> { 0, 6, 13, 20 }));

    // Reset while the stream is corked: the request still ends with exactly one stop.
    ASSERT_EQ(voice->speak(u"A second request that is stopped while it is paused."_s), S_OK);
    // The first request gave 4 words, so waiting for 6 means the second request is at least two
    // words in when it is paused and reset.
    ASSERT_TRUE(voice->sink->waitFor([&] { return voice->sink->words().size() >= 6; }));
    ASSERT_EQ(voice->central->AudioPause(), S_OK);
    ASSERT_EQ(voice->central->AudioReset(), S_OK);
    ASSERT_TRUE(voice->sink->waitForStops(2));
    RecordingSink::pump(500);
    EXPECT_EQ(voice->sink->count(RecordingSink::Stop), 2);
    EXPECT_EQ(voice->sink->events().back().kind, RecordingSink::Stop);
}

class Sapi4EveryVoice : public ::testing::TestWithParam<QString>
{
};

// Every mode reads the same sentence, and all must report the same positions, e.g. "now," at 12
// and "three." at 32.
TEST_P(Sapi4EveryVoice, SpeaksWithWordPositions)
{
    // The time-only voice knows this sentence too.
    const FileResult r = speakToFile(GetParam(), u"The time is now, a quarter past three."_s);
    ASSERT_TRUE(r.sink);
    EXPECT_GT(r.wave.seconds(), 1.0);
    EXPECT_EQ(r.sink->words(), (std::vector<quint32> { 0, 4, 9, 12, 17, 19, 27, 32 }));
    EXPECT_EQ(r.sink->count(RecordingSink::Err), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Sapi4EveryVoice,
                         ::testing::Values(u"Flite SLT"_s, u"Flite Kal"_s, u"Flite AWB"_s,
                                           u"Flite RMS"_s, u"Flite Kal (8 kHz)"_s,
                                           u"Flite AWB Time"_s));
