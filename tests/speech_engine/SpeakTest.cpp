#include "SinkRecorder.h"
#include "SpeechTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString HelloText = u"Hello world. Second sentence."_s;
const QString LongText
    = u"This first sentence is long enough to be paused and resumed in the middle of it. "
      u"The second sentence starts here and goes on for a while as well. "
      u"A third sentence ends the text."_s;

// The voices of both families, each speaking to the PulseAudio null sink.
class SpeakTest : public testing::TestWithParam<TSAPIVersion>
{
protected:
    void SetUp() override
    {
        if (!SinkRecorder::serverAvailable())
            GTEST_SKIP() << "no sound server: run under test.sh";
        sink = std::make_unique<PrivateSink>();
        ASSERT_TRUE(sink->isValid());
        speech = std::make_unique<TVxSpeech>();
        events = std::make_unique<SpeechEvents>(*speech);
        voice = GetParam() == sapi4 ? FirstSapi4Voice(*speech) : EnglishSapi5Voice(*speech);
        ASSERT_GE(voice, 0);
        ASSERT_TRUE(speech->SelectEngine(voice));
    }

    // Waits until a word at or after `position` is heard.
    bool waitForWord(quint32 position)
    {
        return pumpUntil(
            [&] { return !events->words.isEmpty() && events->words.last() >= position; });
    }

    TempRegistry registry;
    QTemporaryDir dir;
    std::unique_ptr<PrivateSink> sink;
    std::unique_ptr<TVxSpeech> speech;
    std::unique_ptr<SpeechEvents> events;
    int voice = -1;
};

TEST_P(SpeakTest, SpeaksToTheSoundCardWithOneStartWordsAndOneStop)
{
    SinkRecorder recorder(dir.filePath(u"sink.wav"_s), sink->monitor());
    ASSERT_TRUE(recorder.start());
    speech->Speak(HelloText);
    ASSERT_TRUE(events->waitForStop()) << events->describe();
    pumpFor(300);
    recorder.stop();

    EXPECT_EQ(events->log, QStringList({ u"start"_s, u"stop"_s }))
        << qPrintable(events->errors.join(u'\n'));
    EXPECT_EQ(events->words, QList<quint32>({ 0, 6, 13, 20 }));
    EXPECT_TRUE(speech->Stopped());
    EXPECT_GE(recorder.audibleSeconds(), 0.5);
}

// Also after the voice changed to the other family while speaking: what pauses and resumes is
// the speech still heard.
TEST_P(SpeakTest, PauseHoldsThePositionAndResumeGoesOn)
{
    const int other = GetParam() == sapi4 ? EnglishSapi5Voice(*speech) : FirstSapi4Voice(*speech);
    for (const bool otherVoice : { false, true }) {
        events->log.clear();
        events->words.clear();
        ASSERT_TRUE(speech->SelectEngine(voice));
        speech->Speak(LongText);
        ASSERT_TRUE(waitForWord(1)) << "other voice: " << otherVoice;
        if (otherVoice) {
            ASSERT_TRUE(speech->SelectEngine(other));
        }
        speech->Pause();
        EXPECT_TRUE(speech->Paused());
        // Words already played out may still be on their way.
        pumpFor(200);
        const quint32 held = speech->Position();
        const qsizetype heard = events->words.size();
        pumpFor(500);
        EXPECT_EQ(speech->Position(), held) << "other voice: " << otherVoice;
        EXPECT_EQ(events->words.size(), heard) << "other voice: " << otherVoice;
        EXPECT_EQ(events->count(u"stop"_s), 0) << "other voice: " << otherVoice;

        speech->Resume();
        EXPECT_FALSE(speech->Paused());
        ASSERT_TRUE(events->waitForStop(60000)) << events->describe();
        EXPECT_GT(speech->Position(), held) << "other voice: " << otherVoice;
        EXPECT_EQ(events->log, QStringList({ u"start"_s, u"stop"_s }))
            << "other voice: " << otherVoice;
    }
}

// Speak clears Paused; the engine must not hold the new speech in the old pause.
TEST_P(SpeakTest, SpeakAfterAPauseIsHeard)
{
    speech->Pause();
    speech->Speak(HelloText);
    EXPECT_FALSE(speech->Paused());
    ASSERT_TRUE(events->waitForStop()) << events->describe();
    EXPECT_EQ(events->words, QList<quint32>({ 0, 6, 13, 20 }));
}

TEST_P(SpeakTest, StopEndsWithExactlyOneStop)
{
    for (const bool paused : { false, true }) {
        events->log.clear();
        speech->Speak(LongText);
        ASSERT_TRUE(pumpUntil([&] { return events->count(u"start"_s) > 0; }));
        if (paused)
            speech->Pause();
        speech->Stop();
        EXPECT_FALSE(speech->Paused());
        ASSERT_TRUE(events->waitForStop()) << events->describe() << "paused: " << paused;
        pumpFor(500);
        EXPECT_EQ(events->log, QStringList({ u"start"_s, u"stop"_s })) << "paused: " << paused;
        EXPECT_TRUE(speech->Stopped());
    }
}

// Sentence skipping is a "SAPI 5" feature; the "SAPI 4" family speaks on as if asked nothing.
TEST_P(SpeakTest, ForwardMovesToTheNextSentence)
{
    const quint32 lastOfFirst = quint32(LongText.indexOf(u"it. "_s));
    const quint32 second = quint32(LongText.indexOf(u"The second"_s));
    speech->Speak(LongText);
    ASSERT_TRUE(waitForWord(1)) << events->describe();
    speech->Forward(1);
    ASSERT_TRUE(waitForWord(second)) << events->describe();
    speech->Stop();
    ASSERT_TRUE(events->waitForStop()) << events->describe();
    if (GetParam() == sapi5) {
        EXPECT_TRUE(events->words.contains(second)) << events->describe();
        EXPECT_FALSE(events->words.contains(lastOfFirst)) << events->describe();
    } else {
        EXPECT_TRUE(events->words.contains(lastOfFirst)) << events->describe();
    }
}

// The count is in sentences from the one being heard: two from the first is the third.
TEST_P(SpeakTest, ForwardByTwoSkipsTheNextSentence)
{
    if (GetParam() != sapi5)
        GTEST_SKIP() << "sentence skipping is a feature of the espeak-ng family";
    const quint32 second = quint32(LongText.indexOf(u"The second"_s));
    const quint32 third = quint32(LongText.indexOf(u"A third"_s));
    speech->Speak(LongText);
    ASSERT_TRUE(waitForWord(1)) << events->describe();
    speech->Forward(2);
    ASSERT_TRUE(waitForWord(third)) << events->describe();
    ASSERT_TRUE(events->waitForStop()) << events->describe();
    EXPECT_FALSE(events->words.contains(second)) << events->describe();
}

TEST_P(SpeakTest, ReplacedSpeechDoesNotEndTheNewOne)
{
    speech->Speak(LongText);
    ASSERT_TRUE(pumpUntil([&] { return events->count(u"start"_s) > 0; }));
    events->log.clear();
    events->words.clear();
    speech->Speak(HelloText);
    ASSERT_TRUE(events->waitForStop()) << events->describe();
    pumpFor(300);
    // The new speech was heard to its last word before its one stop.
    EXPECT_EQ(events->words, QList<quint32>({ 0, 6, 13, 20 }));
    EXPECT_EQ(events->count(u"stop"_s), 1);
    EXPECT_EQ(events->log.last(), u"stop"_s);
}

// A text given whole, as the one line of the list, reaches the engine as it stands; its words
// count as in the same lines given one by one, each followed by CR LF.
TEST_P(SpeakTest, WordsOfATextGivenWholeCountItsBreaksAsCrLf)
{
    const QStringList forms[] = { { u"Hello world.\nSecond\r\nsentence."_s },
                                  { u"Hello world."_s, u"Second"_s, u"sentence."_s } };
    for (const QStringList &lines : forms) {
        events->log.clear();
        events->words.clear();
        speech->Text() = lines;
        speech->Speak();
        ASSERT_TRUE(events->waitForStop()) << events->describe();
        pumpFor(300);
        EXPECT_EQ(events->words, QList<quint32>({ 0, 6, 14, 22 })) << lines.size() << " lines";
        EXPECT_EQ(speech->Position(), 22u);
    }
}

TEST_P(SpeakTest, DestroyingWhileSpeakingStopsTheEngineFirst)
{
    speech->Speak(LongText);
    ASSERT_TRUE(pumpUntil([&] { return events->count(u"start"_s) > 0; }));
    speech.reset();
    // The notifications still queued for the freed component go nowhere, and no sound is left.
    SinkRecorder recorder(dir.filePath(u"after.wav"_s), sink->monitor());
    ASSERT_TRUE(recorder.start());
    pumpFor(1000);
    recorder.stop();
    EXPECT_LT(recorder.audibleSeconds(), 0.05);
}

// Markup in the text: a "SAPI 4" control tag is obeyed, never spoken, and the word positions
// still index the text given; "SAPI 5" text the XML reader refuses is spoken as plain text
// instead of failing.
TEST_P(SpeakTest, MarkupInTheTextIsHandled)
{
    const QString tag = u"\\Spd=250\\"_s;
    speech->Speak(GetParam() == sapi4 ? tag + HelloText : u"<emphasis>"_s + HelloText);
    ASSERT_TRUE(events->waitForStop()) << events->describe();
    pumpFor(300);
    EXPECT_EQ(events->log, QStringList({ u"start"_s, u"stop"_s })) << events->describe();
    if (GetParam() == sapi4) {
        const quint32 at = quint32(tag.size());
        EXPECT_EQ(events->words, QList<quint32>({ at, at + 6, at + 13, at + 20 }));
    } else {
        EXPECT_FALSE(events->words.isEmpty());
    }
}

// After the voice changed to the other family, a new request replaces the speech still
// running, and Stop ends whichever speaks.
TEST_P(SpeakTest, OtherFamilyTakesOverAndStopEndsIt)
{
    const int other = GetParam() == sapi4 ? EnglishSapi5Voice(*speech) : FirstSapi4Voice(*speech);
    speech->Speak(LongText);
    ASSERT_TRUE(pumpUntil([&] { return events->count(u"start"_s) > 0; }));
    ASSERT_TRUE(speech->SelectEngine(other));
    events->log.clear();
    events->words.clear();
    speech->Speak(HelloText);
    ASSERT_TRUE(events->waitForStop()) << events->describe();
    pumpFor(500);
    EXPECT_EQ(events->words, QList<quint32>({ 0, 6, 13, 20 })) << events->describe();
    EXPECT_EQ(events->count(u"stop"_s), 1) << events->describe();

    ASSERT_TRUE(speech->SelectEngine(voice));
    speech->Speak(LongText);
    ASSERT_TRUE(pumpUntil([&] { return events->count(u"start"_s) > 1; }));
    ASSERT_TRUE(speech->SelectEngine(other));
    events->log.clear();
    speech->Stop();
    ASSERT_TRUE(events->waitForStop()) << events->describe();
    SinkRecorder recorder(dir.filePath(u"after.wav"_s), sink->monitor());
    ASSERT_TRUE(recorder.start());
    pumpFor(1000);
    recorder.stop();
    EXPECT_EQ(events->log, QStringList({ u"stop"_s }));
    EXPECT_LT(recorder.audibleSeconds(), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Families, SpeakTest, testing::Values(sapi4, sapi5),
                         [](const testing::TestParamInfo<TSAPIVersion> &p) {
                             return FamilyName(p.param);
                         });

} // namespace
