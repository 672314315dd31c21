/*
 * Implements the voice object. It checks and stores the settings and turns each Speak's text into
 * SpeechText. The text goes to the EspeakWorker together with the voice, rate, volume and output
 * stream current at that moment. The sound card is opened on the caller's thread before queuing,
 * and pause, purge and skip are passed on to the worker.
 */
#include "SpVoice.h"

#include "Espeak.h"
#include "EspeakWorker.h"
#include "Registry.h"
#include "RegistryHive.h"
#include "SpFileStream.h"
#include "VoiceTokens.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace orv::sapi5 {

namespace {

// Stream numbers are counted across every voice object in the process, so each accepted Speak gets
// a new one, starting at 1.
std::atomic<int> g_lastStream = 0;

// The thread prepare() starts, joined at the latest when the process ends.
struct TPreparer
{
    std::once_flag started;
    std::thread thread;

    ~TPreparer()
    {
        if (thread.joinable())
            thread.join();
    }
};

TPreparer g_preparer;

} // namespace

SpVoice::SpVoice(QObject *parent, std::unique_ptr<orv::audio::AudioDevice> soundCard)
    : QObject(parent)
{
    // Without a given device, the default sound card is made. If espeak-ng fails to start, its
    // error stays; otherwise a failed token registration sets the error. The worker is created
    // either way.
    if (!soundCard)
        soundCard = orv::audio::createSoundCardDevice();
    if (Espeak::initialise(&m_error)) {
        QString tokenError;
        if (!registerVoiceTokens(&tokenError))
            m_error = tokenError;
    }
    m_worker = std::make_unique<EspeakWorker>(this, std::move(soundCard));
}

SpVoice::~SpVoice() = default;

void SpVoice::prepare()
{
    // call_once lets only the first prepare() start the thread; every later call returns at once.
    std::call_once(g_preparer.started, [] {
        g_preparer.thread = std::thread([] {
            // A voice object made meanwhile waits inside Espeak for the start to end.
            QString error;
            (void)Espeak::initialise(&error);
            (void)RegistryHive::snapshot(TRegistry::hiveFile(HKEY_LOCAL_MACHINE), &error);
        });
    });
}

bool SpVoice::isAvailable() const
{
    QString error;
    return Espeak::initialise(&error);
}

SpObjectTokens SpVoice::GetVoices(const QString &requiredAttributes,
                                  const QString &optionalAttributes) const
{
    Q_UNUSED(requiredAttributes);
    Q_UNUSED(optionalAttributes);
    return installedVoiceTokens();
}

bool SpVoice::setVoice(const SpObjectToken &token)
{
    const SpObjectTokens tokens = installedVoiceTokens();
    // Tokens compare by key name, so a token is accepted when any installed voice has the same
    // key.
    if (token.isNull() || std::find(tokens.begin(), tokens.end(), token) == tokens.end()) {
        m_error = u"No installed voice has the token \"%1\"."_s.arg(token.Id());
        return false;
    }
    m_voice = token;
    return true;
}

void SpVoice::setRate(int rate)
{
    m_rate = std::clamp(rate, -10, 10);
}

void SpVoice::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
}

void SpVoice::setAudioOutputStream(SpFileStream *stream)
{
    m_output = stream;
}

void SpVoice::purge()
{
    m_worker->purge();
    // A stop also ends a pause, so the next speech is heard.
    if (m_paused) {
        m_paused = false;
        m_worker->setPaused(false);
    }
}

int SpVoice::Speak(const QString &text, int flags)
{
    m_error.clear();
    if (flags & SVSFPurgeBeforeSpeak) {
        purge();
        if (text.isEmpty())
            return 0;
    }
    // Without either flag the text is XML when it starts with a tag.
    const bool xml
        = (flags & SVSFIsXML) || (!(flags & SVSFIsNotXML) && text.trimmed().startsWith(u'<'));
    std::optional<SpeechText> parsed;
    if (xml)
        parsed = SpeechText::fromXml(text, &m_error);
    else
        parsed = SpeechText::fromPlain(text);
    // Malformed XML leaves fromXml's error in m_error and queues nothing.
    if (!parsed)
        return 0;
    return enqueue(std::move(*parsed), flags);
}

int SpVoice::Speak(std::shared_ptr<orv::system::SpokenRuns> runs, int flags)
{
    m_error.clear();
    // Here the purge flag never ends the call early; the runs are queued after the purge.
    if (flags & SVSFPurgeBeforeSpeak)
        purge();
    return enqueue(SpeechText::fromRuns(std::move(runs)), flags);
}

int SpVoice::enqueue(SpeechText text, int flags)
{
    if (m_voice.isNull()) {
        m_error = u"No voice is set."_s;
        return 0;
    }
    if (!Espeak::initialise(&m_error))
        return 0;
    if (m_output) {
        if (!m_output->isOpen()) {
            m_error = u"The file stream is not open."_s;
            return 0;
        }
    } else {
        orv::audio::AudioDevice &device = m_worker->device();
        // The device is reopened only when it is closed or holds a format other than espeak-ng's,
        // so consecutive streams reuse the open device.
        if (!device.isOpen() || !(device.format() == Espeak::format())) {
            if (!device.open(Espeak::format())) {
                m_error = device.errorString();
                return 0;
            }
        }
        // Pausing the device before queuing keeps a paused voice's new stream held from its start.
        if (m_paused)
            device.pause();
    }
    // The number is taken only after every check passed, so a refused text uses none.
    const int stream = ++g_lastStream;
    m_worker->enqueue(
        { stream, std::move(text), m_voice.voiceIdentifier(), m_rate, m_volume, m_output });
    // A synchronous call waits without a time limit and ignores the result; the stream number is
    // returned either way.
    if (!(flags & SVSFlagsAsync))
        WaitUntilDone(-1);
    return stream;
}

bool SpVoice::WaitUntilDone(int msTimeout)
{
    return m_worker->waitUntilDone(msTimeout);
}

void SpVoice::Pause()
{
    m_paused = true;
    m_worker->setPaused(true);
}

void SpVoice::Resume()
{
    m_paused = false;
    m_worker->setPaused(false);
}

int SpVoice::Skip(const QString &type, int count)
{
    // Any type other than "Sentence" (compared without case) moves nothing and leaves
    // errorString() as it was.
    if (type.compare(u"Sentence"_s, Qt::CaseInsensitive) != 0)
        return 0;
    return m_worker->skipSentences(count);
}

orv::audio::AudioDevice *SpVoice::soundCard() const
{
    return &m_worker->device();
}

} // namespace orv::sapi5
