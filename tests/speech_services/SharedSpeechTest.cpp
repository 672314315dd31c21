/*
 * Checks how windows share one speech object through TSharedSpeech. The first hold creates the
 * object that msMain returns, later holds reach that same object, and only the last release clears
 * msMain. SpeakIfGeneral is checked to speak only when the output is the sound card; a recorder on
 * a private sink measures what was actually played. Claiming the voice ends the other holder's
 * speech, and that holder's stop handler runs while it is still the speaker. Start and stop arrive
 * as Qt signals, so each test pumps the event loop before counting them.
 */
#include "SharedSpeech.h"

#include "EventPump.h"
#include "RealVoices.h"
#include "SinkRecorder.h"
#include "TempRegistry.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Long enough that, written at real-time pace, the first window is still speaking when the second
// one claims the voice.
const QString LongText = u"This sentence is long enough to be still speaking when another "
                         u"window asks the same voice to read something else entirely."_s;

// Counts the speech object's starts and stops.
struct Events
{
    explicit Events(TVxSpeech &Speech)
    {
        // The member context is the receiver of both connections, so Qt drops them when this
        // Events is destroyed and the lambdas never reach a dead this.
        QObject::connect(&Speech, &TVxSpeech::OnStart, &context, [this] { ++starts; });
        QObject::connect(&Speech, &TVxSpeech::OnStop, &context, [this] { ++stops; });
    }
    QObject context;
    int starts = 0;
    int stops = 0;
};

class SharedSpeech : public TempRegistryTest
{
};

TEST_F(SharedSpeech, TheLastHoldFreesTheObjectAndNoEarlierOne)
{
    EXPECT_EQ(msMain(), nullptr);
    auto first = std::make_unique<TSharedSpeech>();
    TVxSpeech *const speech = msMain();
    ASSERT_NE(speech, nullptr);
    auto second = std::make_unique<TSharedSpeech>();
    // The unique_ptr and then TSharedSpeech are dereferenced to reach the TVxSpeech, and its
    // address is compared with the shared object.
    EXPECT_EQ(&**second, speech);
    // The first hold made the object, but releasing it must not free the object while the second
    // hold remains.
    first.reset();
    // The second window still speaks through the object the first one made.
    EXPECT_EQ(msMain(), speech);
    EXPECT_EQ(&**second, speech);
    second.reset();
    EXPECT_EQ(msMain(), nullptr);
    // Nothing is left to speak with, and asking is harmless.
    SpeakIfGeneral(u"Hello"_s);
}

TEST_F(SharedSpeech, SpeakIfGeneralSpeaksOnlyTextToTheSoundCard)
{
    if (!SinkRecorder::serverAvailable())
        GTEST_SKIP() << "no sound server: run under test.sh";
    PrivateSink sink;
    ASSERT_TRUE(sink.isValid());
    TSharedSpeech hold;
    const int voice = FirstVoiceOf(*hold, sapi5);
    if (voice < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    ASSERT_TRUE(hold->SelectEngine(voice));
    Events events(*hold);
    QTemporaryDir dir;

    SpeakIfGeneral(QString());
    // With file output, SpeakIfGeneral must neither start speaking nor create the file, even after
    // 300 ms of pumping.
    hold->SetOutput(soFile);
    hold->SetFileName(dir.filePath(u"never.wav"_s));
    ASSERT_TRUE(hold->SelectEngine(voice));
    SpeakIfGeneral(u"Not to a file."_s);
    pumpFor(300);
    EXPECT_EQ(events.starts, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"never.wav"_s)));

    hold->SetOutput(soGeneral);
    ASSERT_TRUE(hold->SelectEngine(voice));
    SinkRecorder recorder(dir.filePath(u"sink.wav"_s), sink.monitor());
    ASSERT_TRUE(recorder.start());
    SpeakIfGeneral(u"Hello from the pronunciation entry."_s);
    // Waits for the stop signal, so the recorder has captured the whole phrase before it is
    // stopped.
    ASSERT_TRUE(pumpUntil([&] { return events.stops == 1; }));
    recorder.stop();
    EXPECT_EQ(events.starts, 1);
    EXPECT_GE(recorder.audibleSeconds(), 0.5);
}

// The first window's request ends, and the first window handles that end, before the second
// window's request takes the voice.
TEST_F(SharedSpeech, ClaimingEndsTheOtherHoldersSpeechFirst)
{
    TSharedSpeech first;
    TSharedSpeech second;
    const int voice = FirstVoiceOf(*first, sapi5);
    if (voice < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    QTemporaryDir dir;
    // Written at real-time pace, so the speech is still running when the second claims.
    first->SetOutput(soFile);
    // Makes file output run at real-time pace instead of as fast as possible.
    first->SetRealTime(1 << 8);
    ASSERT_TRUE(first->SelectEngine(voice));
    QStringList ends;
    QObject context;
    QObject::connect(&*first, &TVxSpeech::OnStop, &context, [&] {
        // Records which holder was the speaker at the moment each stop was handled.
        ends << (first.isSpeaker() ? u"first"_s : second.isSpeaker() ? u"second"_s : u"none"_s);
    });
    first.claim();
    first->SetFileName(dir.filePath(u"first.wav"_s));
    first->Speak(LongText);
    // A position above zero shows that speech has really begun, so the next claim interrupts it
    // mid-text.
    ASSERT_TRUE(pumpUntil([&] { return first->Position() > 0; }));

    second.claim();
    // The first window's stop has already been handled inside claim(), and it saw the first window
    // still as speaker.
    EXPECT_EQ(ends, QStringList { u"first"_s });
    EXPECT_TRUE(second.isSpeaker());
    EXPECT_FALSE(first.isSpeaker());
    second->SetFileName(dir.filePath(u"second.wav"_s));
    second->Speak(u"Short."_s);
    ASSERT_TRUE(pumpUntil([&] { return ends.size() == 2; }));
    EXPECT_EQ(ends, (QStringList { u"first"_s, u"second"_s }));
}

} // namespace
