#include "CaseName.h"
#include "EventPump.h"
#include "NullAudioDevice.h"
#include "RegistryRoot.h"
#include "SpFileStream.h"
#include "VoiceRecorder.h"

#include <QTemporaryDir>

#include <map>

using namespace orv::sapi5;
using namespace Qt::StringLiterals;

namespace {

// Where Forward is pressed, between the mark of a sentence's last word and that of the next
// sentence's first word, and where the speech must go on.
enum class Press { LastWordBegun, LastWordMidway, PauseAfterStop, NextSentenceBegun };

struct ForwardCase
{
    const char *name;
    const char16_t *between; // what stands between the two sentences
    Press press;
};

void PrintTo(const ForwardCase &c, std::ostream *os)
{
    *os << c.name;
}

// The stream position of every word of `text`, by where it starts: the same positions the
// sound card's stream has, written to a file as fast as espeak-ng speaks.
std::map<int, qint64> wordPositions(const QString &text)
{
    QTemporaryDir dir;
    SpFileStream file;
    file.setFormatType(SAFT22kHz16BitMono);
    std::map<int, qint64> positions;
    SpVoice voice;
    if (!voice.setVoice(englishVoice(voice)) || !file.Open(dir.filePath(u"words.wav"_s)))
        return positions;
    voice.setAudioOutputStream(&file);
    QObject context;
    QObject::connect(&voice, &SpVoice::Word, &context,
                     [&](int, qint64 position, int start, int) { positions[start] = position; });
    VoiceRecorder recorder(voice);
    if (!recorder.waitForEnd(voice.Speak(text, SVSFIsNotXML)))
        positions.clear();
    (void)file.Close();
    return positions;
}

// A voice playing into a device whose time moves only when the test moves it, so Forward is
// pressed at an exact sample however loaded the machine is.
class ForwardPress : public PrivateRegistry, public testing::WithParamInterface<ForwardCase>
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

    // Moves time on in steps of 5 ms, each taken in full by the voice, until `done`; false
    // when the speech ended first.
    bool playUntil(const std::function<bool()> &done)
    {
        for (int step = 0; step < 4000; ++step) {
            QCoreApplication::processEvents();
            if (done())
                return true;
            if (m_recorder->count('E') > 0)
                return false;
            m_clock.advance(5000);
            (void)pumpUntil([&] { return m_clock.hasIdleSleeper(); }, 2000);
        }
        return false;
    }

    orv::audio::ManualAudioClock m_clock;
    orv::audio::NullAudioDevice *m_device = nullptr;
    std::unique_ptr<SpVoice> m_voice;
    std::unique_ptr<VoiceRecorder> m_recorder;
};

} // namespace

// Forward goes to the start of the sentence after the one being heard: while its last word
// and the pause after its stop are heard, that is the next sentence, never the one after it.
TEST_P(ForwardPress, GoesToTheStartOfTheSentenceAfterTheOneHeard)
{
    const ForwardCase &c = GetParam();
    const QString text = u"Orvanta reads your text aloud."_s + QString::fromUtf16(c.between)
        + u"Type or paste something. The cursor moves along."_s;
    const int last = int(text.indexOf(u"aloud"_s));
    const int next = int(text.indexOf(u"Type"_s));
    const int after = int(text.indexOf(u"The cursor"_s));
    const std::map<int, qint64> positions = wordPositions(text);
    ASSERT_TRUE(positions.count(last) && positions.count(next));
    const qint64 lastFrame = positions.at(last) / 2;
    const qint64 nextFrame = positions.at(next) / 2;
    ASSERT_GT(nextFrame - lastFrame, 22050 / 4);
    const qint64 pressAt = std::map<Press, qint64> {
        { Press::LastWordBegun, lastFrame + 1 },
        { Press::LastWordMidway, (lastFrame + nextFrame) / 2 },
        { Press::PauseAfterStop, nextFrame - 22050 / 50 },
        { Press::NextSentenceBegun, nextFrame + 22050 / 50 },
    }.at(c.press);

    const int stream = m_voice->Speak(text, SVSFIsNotXML | SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ASSERT_GT(stream, 0) << m_voice->errorString().toStdString();
    ASSERT_TRUE(playUntil([&] { return m_device->playedFrames() >= pressAt; }));
    EXPECT_EQ(m_voice->Skip(u"Sentence"_s, 1), 1);
    const size_t heard = m_recorder->wordPositions().size();
    ASSERT_TRUE(playUntil([&] {
        const std::vector<int> words = m_recorder->wordPositions();
        return words.size() > heard && words.back() != last;
    }));
    const int expected = c.press == Press::NextSentenceBegun ? after : next;
    EXPECT_EQ(m_recorder->wordPositions().at(heard), expected);
    m_voice->Speak(QString(), SVSFPurgeBeforeSpeak);
    EXPECT_TRUE(m_recorder->waitForEnd(stream));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ForwardPress,
    testing::Values(ForwardCase { "inParagraphLastWordBegun", u" ", Press::LastWordBegun },
                    ForwardCase { "inParagraphLastWordMidway", u" ", Press::LastWordMidway },
                    ForwardCase { "inParagraphPauseAfterStop", u" ", Press::PauseAfterStop },
                    ForwardCase { "inParagraphNextSentenceBegun", u" ", Press::NextSentenceBegun },
                    ForwardCase { "lineEndPauseAfterStop", u"\n", Press::PauseAfterStop },
                    ForwardCase { "blankLineLastWordMidway", u"\n\n", Press::LastWordMidway },
                    ForwardCase { "blankLinePauseAfterStop", u"\n\n", Press::PauseAfterStop },
                    ForwardCase { "crlfBlankLinePauseAfterStop", u"\r\n\r\n",
                                  Press::PauseAfterStop }),
    CaseName());
