#include "EventPump.h"
#include "NoSoundServer.h"
#include "NullAudioDevice.h"
#include "RegistryRoot.h"
#include "SpFileStream.h"
#include "VoiceRecorder.h"

#include <QFileInfo>

#include <optional>

using namespace orv::sapi5;
using namespace Qt::StringLiterals;

namespace {

// A voice speaking into a null device that plays in real time.
class SoundCard : public PrivateRegistry
{
protected:
    void SetUp() override
    {
        PrivateRegistry::SetUp();
        auto device = std::make_unique<orv::audio::NullAudioDevice>(m_clock, 200);
        m_device = device.get();
        m_voice = std::make_unique<SpVoice>(nullptr, std::move(device));
        ASSERT_TRUE(m_voice->setVoice(englishVoice(*m_voice)));
        m_recorder = std::make_unique<VoiceRecorder>(*m_voice);
    }

    orv::audio::SteadyAudioClock m_clock;
    orv::audio::NullAudioDevice *m_device = nullptr;
    std::unique_ptr<SpVoice> m_voice;
    std::unique_ptr<VoiceRecorder> m_recorder;
};

} // namespace

TEST_F(SoundCard, WordsArriveWhenTheirAudioHasBeenPlayed)
{
    std::vector<std::pair<qint64, qint64>> wordAtPlayed; // stream position, played bytes
    QObject::connect(m_voice.get(), &SpVoice::Word, &m_recorder->context,
                     [&](int, qint64 position, int, int) {
                         wordAtPlayed.emplace_back(position, m_device->playedFrames() * 2);
                     });
    const int stream
        = m_voice->Speak(u"Hello world. Second sentence."_s, SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ASSERT_GT(stream, 0) << m_voice->errorString().toStdString();
    ASSERT_TRUE(m_recorder->waitForEnd(stream));
    EXPECT_TRUE(m_voice->WaitUntilDone(-1));
    EXPECT_EQ(m_recorder->wordPositions(), (std::vector<int> { 0, 6, 13, 20 }));
    ASSERT_EQ(m_recorder->events.size(), 6U);
    EXPECT_EQ(m_recorder->events.front().kind, 'S');
    EXPECT_EQ(m_recorder->events.back().kind, 'E');
    for (const VoiceRecorder::Event &event : m_recorder->events)
        EXPECT_EQ(event.stream, stream);
    ASSERT_EQ(wordAtPlayed.size(), 4U);
    for (const auto &[position, played] : wordAtPlayed)
        EXPECT_GT(played, position);
    // The later words are far into the audio: they were not raised as synthesised.
    EXPECT_GT(wordAtPlayed.back().first, 22050);
}

TEST_F(SoundCard, PauseHoldsAndAStopWhilePausedEndsTheStreamOnce)
{
    const int stream
        = m_voice->Speak(u"One two three four five six seven eight nine ten eleven twelve."_s,
                         SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(pumpUntil([&] { return m_recorder->count('W') >= 2; }));
    m_voice->Pause();
    pumpFor(100);
    const int words = m_recorder->count('W');
    const qint64 played = m_device->playedFrames();
    pumpFor(500);
    EXPECT_EQ(m_recorder->count('W'), words);
    EXPECT_EQ(m_device->playedFrames(), played);
    EXPECT_EQ(m_recorder->count('E'), 0);

    EXPECT_EQ(m_voice->Speak(QString(), SVSFPurgeBeforeSpeak), 0);
    EXPECT_TRUE(m_voice->errorString().isEmpty());
    ASSERT_TRUE(m_recorder->waitForEnd(stream));
    pumpFor(300);
    EXPECT_EQ(m_recorder->count('E'), 1);
    EXPECT_EQ(m_recorder->count('W'), words);
    EXPECT_FALSE(m_voice->isPaused());

    // The next speech is heard, not held by the old pause.
    const int next = m_voice->Speak(u"Again."_s, SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ASSERT_TRUE(m_recorder->waitForEnd(next));
    EXPECT_EQ(m_recorder->events.back().stream, next);
}

TEST_F(SoundCard, SkippingSentencesRestartsAtTheTargetSentence)
{
    const QString text
        = u"First sentence is here. Second one follows. Third comes last. Fourth ends it."_s;
    const int second = int(text.indexOf(u"Second"_s));
    const int fourth = int(text.indexOf(u"Fourth"_s));
    const int stream = m_voice->Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ASSERT_TRUE(pumpUntil([&] { return m_recorder->count('W') >= 1; }));
    EXPECT_EQ(m_voice->Skip(u"Sentence"_s, 1), 1);
    ASSERT_TRUE(pumpUntil([&] { return m_recorder->wordPositions().back() >= second; }));
    const std::vector<int> heard = m_recorder->wordPositions();
    EXPECT_EQ(heard.back(), second);
    EXPECT_LT(heard.size(), 5U);
    EXPECT_EQ(m_voice->Skip(u"Sentence"_s, 2), 2);
    ASSERT_TRUE(pumpUntil([&] { return m_recorder->wordPositions().back() >= fourth; }));
    EXPECT_EQ(m_recorder->wordPositions().back(), fourth);
    // Past the last sentence the stream ends, once.
    EXPECT_EQ(m_voice->Skip(u"Sentence"_s, 5), 1);
    ASSERT_TRUE(m_recorder->waitForEnd(stream));
    EXPECT_EQ(m_recorder->count('E'), 1);
    EXPECT_EQ(m_voice->Skip(u"Paragraph"_s, 1), 0);
}

TEST_F(SoundCard, DestroyingTheVoiceWhilePausedMidSpeechStopsItsWorker)
{
    const int stream = m_voice->Speak(u"This text would take a good while to speak to the end."_s,
                                      SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ASSERT_TRUE(pumpUntil([&] { return m_recorder->count('W') >= 1; }));
    // Paused, the worker waits for audio that will not play: it must still be ended.
    m_voice->Pause();
    m_voice.reset();
    pumpFor(200);
    EXPECT_FALSE(m_recorder->ended(stream));
}

TEST_F(PrivateRegistry, WithoutASoundServerSpeakingIsRefusedAndFilesStillWork)
{
    std::optional<NoSoundServer> noServer(std::in_place);
    SpVoice voice;
    ASSERT_TRUE(voice.setVoice(englishVoice(voice)));
    const int refused = voice.Speak(u"Hello"_s, SVSFlagsAsync);
    const QString error = voice.errorString();
    noServer.reset();
    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(error.startsWith(u"No sound server answered"_s)) << error.toStdString();

    QTemporaryDir dir;
    SpFileStream file;
    file.setFormatType(SAFTCCITT_uLaw_8kHzMono);
    ASSERT_TRUE(file.Open(dir.filePath(u"still.wav"_s)));
    voice.setAudioOutputStream(&file);
    EXPECT_GT(voice.Speak(u"Hello"_s, SVSFDefault), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_GT(QFileInfo(dir.filePath(u"still.wav"_s)).size(), 1000);
}

// The voice list is read while another speech plays, as when the user picks a voice while
// listening: it must not wait for that speech to end.
TEST_F(SoundCard, ListingVoicesDoesNotWaitForTheSpeech)
{
    m_voice->Speak(u"This text takes a few seconds to speak, so the lists come while it plays."_s,
                   SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ASSERT_TRUE(pumpUntil([&] { return m_recorder->count('W') >= 1; }));
    EXPECT_FALSE(m_voice->GetVoices().empty());
    SpVoice another;
    EXPECT_TRUE(another.setVoice(englishVoice(another)));
    EXPECT_FALSE(m_voice->WaitUntilDone(0));
}
