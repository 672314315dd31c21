/*
 * Runs one flite voice as a speech engine. TextData queues requests, and a worker thread started
 * in the constructor takes them one at a time, then plays each through the device's marked stream
 * or writes it to a file. Notifications go back to the owner thread as queued calls on m_notifier.
 * The queue, current request, pause and quit flags and each request's cancelled, stopPosted and
 * started flags are read and written under m_mutex, and every notification is queued while it is
 * held. On the device path the stream hands packed mark tags to onMark as audio plays; on the file
 * path notifications are posted as samples are written.
 */
#include "FliteEngine.h"

#include "AudioPipe.h"
#include "ControlTags.h"
#include "Sapi4Log.h"
#include "Visemes.h"

#include <QDateTime>
#include <QMetaObject>
#include <QScopeGuard>

#include <WaveFileWriter.h>
#include <exception>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace orv::sapi4 {

Q_LOGGING_CATEGORY(lcSapi4, "orv.sapi4")

namespace {

// How much audio the synthesis may make ahead of what plays, and how often the player looks
// for due marks while it waits for the next sentence.
constexpr int PipeSeconds = 10;
constexpr std::chrono::milliseconds MarkPollInterval { 10 };

// A tag packs the kind into the high 32 bits and the value into the low 32; a word at UTF-16 index
// 17 becomes (1 << 32) | 17 = 4294967313.
enum TagKind : qint64 { StartTag = 0, WordTag = 1, BookMarkTag = 2, PhonemeTag = 3 };

TagKind tagKindOf(MarkKind kind)
{
    switch (kind) {
    case MarkKind::Word:
        return WordTag;
    case MarkKind::BookMark:
        return BookMarkTag;
    case MarkKind::Phoneme:
        return PhonemeTag;
    }
    // A kind no case names falls back to a word tag.
    return WordTag;
}

qint64 makeTag(TagKind kind, quint32 value)
{
    return (qint64(kind) << 32) | qint64(value);
}

QWORD timeStamp()
{
    // Milliseconds since the epoch, used as the time stamp of the sinks' timed notifications.
    return QWORD(QDateTime::currentMSecsSinceEpoch());
}

class TTSError final : public ITTSErrorW
{
public:
    // The message is cut to its first 512 UTF-16 units.
    TTSError(quint32 code, QString message)
        : m_code(code)
        , m_message(std::move(message).left(512))
    { }

    HRESULT GetErrorInfo(quint32 *code, QString *message) override
    {
        // Both out-parameters are required; on null neither is written.
        if (!code || !message)
            return E_POINTER;
        *code = m_code;
        *message = m_message;
        return S_OK;
    }

private:
    quint32 m_code = 0;
    QString m_message;
};

} // namespace

// One TextData call: its text and flags, the prosody as it stood when queued, its buffer sink,
// and, for a file destination, the file and format bound to it at queue time.
struct FliteEngine::Request
{
    QString text;
    bool tagged = false;
    Prosody prosody;
    std::shared_ptr<ITTSBufNotifySink> bufferSink;
    QString file;
    std::optional<orv::audio::WaveFormat> format;
    // Guarded by m_mutex.
    bool cancelled = false;
    // stopPosted makes the stop go out once, whichever of reset, destructor or worker gets there
    // first; started records that AudioStart has been queued.
    bool stopPosted = false;
    bool started = false;
};

FliteEngine::FliteEngine(const FliteVoice &voice, std::shared_ptr<IAudio> destination)
    : m_voice(voice)
    , m_destination(std::move(destination))
    , m_file(dynamic_cast<AudioFileDest *>(m_destination.get()))
    , m_device(dynamic_cast<MultiMediaDest *>(m_destination.get()))
    , m_speed(voice.defaultSpeed)
    , m_pitch(voice.defaultPitch)
    , m_notifier(std::make_unique<QObject>())
    , m_delivery(std::make_shared<Delivery>())
{
    // The handler captures this, so the destructor clears it once the worker has ended.
    if (m_device)
        m_device->stream().setMarkHandler([this](qint64 tag) { onMark(tag); });
    m_worker = std::thread([this] { run(); });
}

FliteEngine::~FliteEngine()
{
    // Undelivered notifications die with the notifier: a sink is never called after this.
    // A sink's handler may be what releases the engine; then the notifier is in the middle of
    // delivering and goes only once it has returned.
    m_delivery->alive = false;
    // Taking the notifier under the lock makes enqueueLocked queue nothing from here on, whatever
    // thread calls it.
    std::unique_ptr<QObject> notifier;
    {
        std::lock_guard lock(m_mutex);
        notifier = std::move(m_notifier);
        m_quit = true;
        // Cancelled requests pass nothing more through postLocked, and a file writer waiting in
        // speakToFile sees m_quit once woken.
        for (const std::shared_ptr<Request> &r : m_queue)
            r->cancelled = true;
        if (m_current)
            m_current->cancelled = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // The device is resumed so a pause does not hold up the playback that the join below waits on.
    if (m_device) {
        m_device->stream().cancel();
        m_device->device().resume();
    }
    m_worker.join();
    if (m_device)
        m_device->stream().setMarkHandler({});
    // Inside a delivered notification the notifier is still running a queued call, so its event
    // loop deletes it later; otherwise the local unique_ptr deletes it on return.
    if (m_delivery->depth > 0)
        notifier.release()->deleteLater();
}

// ---- requests ------------------------------------------------------------------------------

HRESULT FliteEngine::TextData(VOICECHARSET eCharacterSet, quint32 dwFlags, const QString &text,
                              const std::shared_ptr<ITTSBufNotifySink> &pNotifyInterface,
                              const QUuid &iid)
{
    // Only the plain-text character set is accepted.
    if (eCharacterSet != CHARSET_TEXT)
        return E_INVALIDARG;
    // A buffer sink must come with that sink's IID.
    if (pNotifyInterface && iid != IID_ITTSBufNotifySink)
        return E_NOINTERFACE;
    auto request = std::make_shared<Request>();
    if (m_file) {
        // Each request is bound now to the file the destination hands out; an empty name fails the
        // call and nothing is queued.
        request->file = m_file->takeFile(&request->format);
        if (request->file.isEmpty())
            return AUDERR_INVALIDPARAM;
    } else if (!m_device) {
        return AUDERR_NODRIVER;
    }
    request->text = text;
    request->tagged = (dwFlags & TTSDATAFLAG_TAGGED) != 0;
    // Prosody is a snapshot: attribute changes after this call do not reach the queued request.
    request->prosody.speed = m_speed;
    request->prosody.pitch = m_pitch;
    // Only the low 16 bits, the left level, are kept; a volume of 0xFFFF8000 gives 0x8000.
    request->prosody.volume = quint16(m_volume & 0xFFFFu);
    request->bufferSink = pNotifyInterface;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_all();
    return S_OK;
}

// The device pauses at once; the file path stops at its next chunk, where it waits on m_paused.
HRESULT FliteEngine::AudioPause()
{
    std::lock_guard lock(m_mutex);
    m_paused = true;
    if (m_device)
        m_device->device().pause();
    return S_OK;
}

HRESULT FliteEngine::AudioResume()
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
        if (m_device)
            m_device->device().resume();
    }
    // Wakes a file writer waiting for the pause to end.
    m_wake.notify_all();
    return S_OK;
}

HRESULT FliteEngine::AudioReset()
{
    {
        std::lock_guard lock(m_mutex);
        // Queued requests never reach run, so each gets its aborted stop here before the queue is
        // cleared.
        for (const std::shared_ptr<Request> &r : m_queue) {
            r->cancelled = true;
            postStopLocked(*r);
        }
        m_queue.clear();
        if (m_current) {
            m_current->cancelled = true;
            // A file keeps the audio made so far: its stop follows once the file is complete.
            if (!m_file)
                postStopLocked(*m_current);
        }
        // A reset also ends any pause, so the next request plays.
        m_paused = false;
    }
    m_wake.notify_all();
    // Done outside the lock, after the flags are set, so audio already queued in the stream is
    // dropped.
    if (m_device) {
        m_device->stream().cancel();
        m_device->device().resume();
    }
    return S_OK;
}

void FliteEngine::run()
{
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::unique_lock lock(m_mutex);
            // Quit wins over requests still queued; those were cancelled by the destructor.
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                return;
            request = m_queue.front();
            m_queue.pop_front();
            m_current = request;
            // Under the lock, so a reset that follows always cancels this request's audio.
            if (m_device)
                m_device->stream().restart();
            // The sink is copied so the queued call does not reach into the request.
            const std::shared_ptr<ITTSBufNotifySink> sink = request->bufferSink;
            if (sink)
                postLocked(*request, [sink] { sink->TextDataStarted(timeStamp()); });
        }
        speak(*request);
        // m_current is cleared first so marks still raised for this request are dropped;
        // postStopLocked does nothing if a reset already posted the stop, and flags it aborted if
        // the request was cancelled.
        std::lock_guard lock(m_mutex);
        m_current.reset();
        postStopLocked(*request);
    }
}

void FliteEngine::speak(Request &request)
{
    try {
        if (m_file)
            speakToFile(request);
        else
            speakToDevice(request);
    } catch (const std::exception &e) {
        // A std::exception from synthesis or writing becomes an error notification; the worker
        // goes on to the next request.
        postError(request, E_FAIL, QString::fromUtf8(e.what()));
    }
}

bool FliteEngine::openDevice(Request &request)
{
    orv::audio::AudioDevice &device = m_device->device();
    const orv::audio::PcmFormat format { m_voice.sampleRate, 1, 16 };
    // The device is reopened only when its format differs from 16-bit mono at the voice's rate.
    if (device.isOpen() && device.format() == format)
        return true;
    device.close();
    if (!device.open(format)) {
        postError(request, AUDERR_NODRIVER, device.errorString());
        return false;
    }
    // A freshly opened device does not keep the earlier pause, so m_paused is applied again.
    std::lock_guard lock(m_mutex);
    if (m_paused)
        device.pause();
    return true;
}

void FliteEngine::speakToDevice(Request &request)
{
    if (!openDevice(request))
        return;
    orv::audio::MarkedStream &stream = m_device->stream();
    // The pipe holds PipeSeconds of samples, e.g. 160000 at 16000 Hz; push blocks once it is full.
    AudioPipe pipe(qint64(m_voice.sampleRate) * PipeSeconds);
    bool played = false;
    // The player writes while this thread makes the next sentence; waiting for it, the player
    // still raises the marks of what is heard meanwhile.
    std::thread player([&] {
        AudioPipe::Chunk chunk;
        for (;;) {
            // When no chunk arrives within the poll interval, an empty write still lets the stream
            // raise marks for audio heard meanwhile.
            const AudioPipe::Popped popped = pipe.pop(&chunk, MarkPollInterval);
            if (popped == AudioPipe::Popped::End)
                break;
            const bool written = popped == AudioPipe::Popped::Chunk
                ? stream.write(reinterpret_cast<const char *>(chunk.samples.data()),
                               qint64(chunk.samples.size() * sizeof(qint16)), chunk.marks)
                : stream.write(nullptr, 0);
            // A failed write aborts the pipe, so the next push returns false and synthesis stops.
            if (!written) {
                pipe.abort();
                return;
            }
        }
        // played is written by the player thread and read only after the join below.
        played = !stream.isCancelled() && stream.finish();
        if (!played)
            pipe.abort();
    });
    // Should making the audio throw, the player must still end before its thread object goes.
    [[maybe_unused]] const auto joinPlayer = qScopeGuard([&] {
        if (player.joinable()) {
            pipe.abort();
            player.join();
        }
    });
    bool first = true;
    // Only this path asks for phoneme marks, so visemes are sent for played audio alone.
    FliteSynth synth(m_voice, request.prosody, true);
    const bool made = synth.speak(
        request.text, request.tagged,
        [&](std::span<const qint16> samples, std::span<const SynthMark> synthMarks) {
            AudioPipe::Chunk chunk;
            chunk.samples.assign(samples.begin(), samples.end());
            // A start tag at frame 0 of the first non-empty chunk raises AudioStart when the first
            // sample is heard.
            if (first && !samples.empty()) {
                chunk.marks.push_back({ 0, makeTag(StartTag, 0) });
                first = false;
            }
            for (const SynthMark &m : synthMarks)
                chunk.marks.push_back({ m.frame, makeTag(tagKindOf(m.kind), m.value) });
            // Returning false, once the pipe is aborted, ends synth.speak early.
            return pipe.push(std::move(chunk));
        });
    // Closing lets the player drain and finish; aborting ends it without finishing.
    if (made)
        pipe.close();
    else
        pipe.abort();
    player.join();
    // A synthesis error comes first; a device error is reported only when playback failed and no
    // reset cancelled it.
    if (!made && !synth.errorString().isEmpty())
        postError(request, E_FAIL, synth.errorString());
    else if (!played && !stream.isCancelled())
        postError(request, AUDERR_NODRIVER, m_device->device().errorString());
}

void FliteEngine::speakToFile(Request &request)
{
    orv::audio::WaveFileWriter writer;
    // The file's format is the one given with the file, else 16-bit mono PCM at the voice's rate;
    // the last argument is the format the samples arrive in.
    const orv::audio::WaveFormat target = request.format.value_or(
        orv::audio::WaveFormat { orv::audio::WaveEncoding::Pcm, m_voice.sampleRate, 16, 1 });
    if (!writer.open(request.file, target, { m_voice.sampleRate, 1, 16 })) {
        postError(request, AUDERR_NODRIVER, writer.errorString());
        return;
    }
    bool writeFailed = false;
    // No phoneme marks here, so files produce no visemes.
    FliteSynth synth(m_voice, request.prosody);
    const bool spoken = synth.speak(
        request.text, request.tagged,
        [&](std::span<const qint16> samples, std::span<const SynthMark> marks) {
            {
                std::unique_lock lock(m_mutex);
                // Waits out a pause; a reset or the destructor ends synthesis by returning false.
                m_wake.wait(lock, [&] { return !m_paused || request.cancelled || m_quit; });
                if (request.cancelled || m_quit)
                    return false;
                // Written is heard: the notifications go out with the audio.
                if (!request.started && !samples.empty()) {
                    request.started = true;
                    postLocked(request, [this] {
                        notifySinks([](const Registration &r) { r.sink->AudioStart(timeStamp()); });
                    });
                }
                const std::shared_ptr<ITTSBufNotifySink> sink = request.bufferSink;
                for (const SynthMark &m : marks) {
                    if (!sink)
                        break;
                    const quint32 value = m.value;
                    // A word's UTF-16 index is sent doubled, as a byte offset into the UTF-16
                    // text: index 5 goes out as 10.
                    if (m.kind == MarkKind::Word)
                        postLocked(request,
                                   [sink, value] { sink->WordPosition(timeStamp(), value * 2); });
                    else
                        postLocked(request, [sink, value] { sink->BookMark(timeStamp(), value); });
                }
            }
            // Written outside the lock so a slow disk does not block pause, reset or marks.
            if (!writer.write(reinterpret_cast<const char *>(samples.data()),
                              qint64(samples.size_bytes()))) {
                writeFailed = true;
                return false;
            }
            return true;
        });
    // A stopped request keeps the audio made so far: the file is completed either way.
    const bool closed = writer.close();
    // A write or close failure takes precedence over a synthesis error.
    if (writeFailed || !closed)
        postError(request, AUDERR_NODRIVER, writer.errorString());
    else if (!spoken && !synth.errorString().isEmpty())
        postError(request, E_FAIL, synth.errorString());
}

void FliteEngine::onMark(qint64 tag)
{
    std::lock_guard lock(m_mutex);
    // Marks arriving between requests, or after run cleared m_current, are dropped.
    if (!m_current)
        return;
    Request &request = *m_current;
    // Unpacks makeTag: 4294967313 gives kind 1, a word, and value 17.
    const auto kind = TagKind(tag >> 32);
    const quint32 value = quint32(tag & 0xFFFFFFFF);
    if (kind == StartTag) {
        request.started = true;
        postLocked(request, [this] {
            notifySinks([](const Registration &r) { r.sink->AudioStart(timeStamp()); });
        });
        return;
    }
    if (kind == PhonemeTag) {
        // The low half holds the phone index set by FliteSynth.
        const Viseme v = visemeOf(int(value));
        postLocked(request, [this, v] {
            notifySinks([&v](const Registration &r) {
                r.sink->Visual(timeStamp(), v.ipa, v.enginePhoneme, 0, &v.mouth);
            });
        });
        return;
    }
    const std::shared_ptr<ITTSBufNotifySink> sink = request.bufferSink;
    if (!sink)
        return;
    if (kind == WordTag)
        postLocked(request, [sink, value] { sink->WordPosition(timeStamp(), value * 2); });
    else
        postLocked(request, [sink, value] { sink->BookMark(timeStamp(), value); });
}

// ---- notifications -------------------------------------------------------------------------

void FliteEngine::enqueueLocked(std::function<void()> call)
{
    // After the destructor has taken the notifier nothing is queued.
    if (!m_notifier)
        return;
    QMetaObject::invokeMethod(
        m_notifier.get(),
        [d = m_delivery, call = std::move(call)] {
            if (!d->alive)
                return;
            // depth tells the destructor whether it runs inside a delivery.
            ++d->depth;
            guarded(call);
            --d->depth;
        },
        Qt::QueuedConnection);
}

void FliteEngine::postLocked(const Request &request, std::function<void()> call)
{
    if (!request.cancelled)
        enqueueLocked(std::move(call));
}

void FliteEngine::postStopLocked(Request &request)
{
    if (request.stopPosted)
        return;
    request.stopPosted = true;
    const std::shared_ptr<ITTSBufNotifySink> sink = request.bufferSink;
    // Aborted when a reset or the destructor cancelled the request.
    const quint32 flags = request.cancelled ? TTSBNS_ABORTED : 0;
    // TextDataDone may release the engine, so AudioStop reaches the registered sinks only if the
    // shared flag says the engine still lives.
    enqueueLocked([this, d = m_delivery, sink, flags] {
        if (sink)
            guarded([&] { sink->TextDataDone(timeStamp(), flags); });
        if (d->alive)
            notifySinks([](const Registration &r) { r.sink->AudioStop(timeStamp()); });
    });
    // Nothing else of the request goes out after its stop.
    request.cancelled = true;
}

// Logged even for a cancelled request; callers must not hold m_mutex, since it is taken here.
void FliteEngine::postError(Request &request, HRESULT code, const QString &message)
{
    qCWarning(lcSapi4).noquote() << m_voice.mode.szModeName << message;
    const auto error = std::make_shared<TTSError>(quint32(code), message);
    std::lock_guard lock(m_mutex);
    // Only sinks registered as ITTSNotifySink2W hear errors.
    postLocked(request, [this, error] {
        notifySinks([&error](const Registration &r) {
            if (r.sink2)
                r.sink2->Error(error);
        });
    });
}

void FliteEngine::postAttribChanged(quint32 attribute)
{
    std::lock_guard lock(m_mutex);
    // Not tied to a request, so attribute changes are delivered even between requests.
    enqueueLocked([this, attribute] {
        notifySinks([attribute](const Registration &r) { r.sink->AttribChanged(attribute); });
    });
}

void FliteEngine::notifySinks(const std::function<void(const Registration &)> &call)
{
    // A handler may register or unregister sinks, or release the engine: walk a copy, and stop
    // once the engine is gone.
    const std::shared_ptr<Delivery> d = m_delivery;
    const std::map<quint32, Registration> sinks = m_sinks;
    for (const auto &[key, registration] : sinks) {
        if (!d->alive)
            return;
        guarded([&] { call(registration); });
    }
}

void FliteEngine::guarded(const std::function<void()> &call)
{
    // A handler's failure must not travel back into the engine.
    try {
        call();
    } catch (const std::exception &e) {
        qCWarning(lcSapi4, "EXCEPTION| %s [%s]", e.what(), typeid(e).name());
    } catch (...) {
        qCWarning(lcSapi4, "EXCEPTION| unknown exception in a notification handler");
    }
}

// ---- registration and mode -----------------------------------------------------------------

HRESULT FliteEngine::Register(const std::shared_ptr<ITTSNotifySinkW> &pNotifyInterface,
                              const QUuid &iid, quint32 *pdwKey)
{
    // Keys start at 1 and rise by one per registration.
    if (!pNotifyInterface || !pdwKey)
        return E_POINTER;
    Registration registration { pNotifyInterface, nullptr };
    // Registering as ITTSNotifySink2W requires the sink to implement that interface.
    if (iid == IID_ITTSNotifySink2W) {
        registration.sink2 = std::dynamic_pointer_cast<ITTSNotifySink2W>(pNotifyInterface);
        if (!registration.sink2)
            return E_NOINTERFACE;
    } else if (iid != IID_ITTSNotifySinkW) {
        return E_NOINTERFACE;
    }
    *pdwKey = ++m_nextKey;
    m_sinks.emplace(*pdwKey, std::move(registration));
    return S_OK;
}

HRESULT FliteEngine::UnRegister(quint32 dwKey)
{
    // erase returns the number removed, so an unknown key fails.
    return m_sinks.erase(dwKey) ? S_OK : E_INVALIDARG;
}

HRESULT FliteEngine::ModeGet(TTSMODEINFOW *pttsInfo)
{
    if (!pttsInfo)
        return E_POINTER;
    *pttsInfo = m_voice.mode;
    return S_OK;
}

HRESULT FliteEngine::Inject(const QString &pszTag)
{
    // Only tags count; text between them is ignored, and a string without a tag fails.
    ControlTagScanner scanner(pszTag, true);
    TextItem item;
    bool any = false;
    while (scanner.next(&item)) {
        if (item.kind != TextItem::Tag)
            continue;
        any = true;
        bool ok = false;
        const quint64 n = item.value.trimmed().toULongLong(&ok);
        const auto is = [&item](const char16_t *name) {
            return item.name.compare(QStringView(name), Qt::CaseInsensitive) == 0;
        };
        // Rst resets to the voice's defaults whatever its value.
        if (is(u"Rst")) {
            SpeedSet(m_voice.defaultSpeed);
            PitchSet(m_voice.defaultPitch);
            VolumeSet(0xFFFFFFFFu);
        } else if (!ok) {
            // Every other tag needs a number; a known name with a non-numeric value is skipped.
            continue;
        } else if (is(u"Spd")) {
            SpeedSet(quint32(std::min<quint64>(n, 0xFFFFFFFFu)));
        } else if (is(u"RSpd")) {
            // Relative to the engine's current speed: 150 with RSpd=200 asks for 300, which
            // clampSpeed then bounds.
            SpeedSet(clampSpeed(quint64(m_speed) * n / 100));
        } else if (is(u"Pit")) {
            // Capped to 16 bits before PitchSet clamps it: 70000 becomes 65535, then the voice's
            // highest pitch.
            PitchSet(quint16(std::min<quint64>(n, 0xFFFF)));
        } else if (is(u"RPit")) {
            PitchSet(clampPitch(m_voice, quint64(m_pitch) * n / 100));
        } else if (is(u"Vol")) {
            // The full 32-bit value is kept here; only the left level is used when speaking.
            VolumeSet(quint32(std::min<quint64>(n, 0xFFFFFFFFu)));
        }
    }
    return any ? S_OK : E_INVALIDARG;
}

// ---- attributes ----------------------------------------------------------------------------

HRESULT FliteEngine::PitchGet(quint16 *pwPitch)
{
    if (!pwPitch)
        return E_POINTER;
    *pwPitch = m_pitch;
    return S_OK;
}

HRESULT FliteEngine::PitchSet(quint16 wPitch)
{
    // A voice without adjustable pitch has one allowed value, its default, so any set leaves the
    // pitch unchanged and sends nothing.
    const quint16 pitch = clampPitch(m_voice, wPitch);
    if (pitch != m_pitch) {
        m_pitch = pitch;
        postAttribChanged(TTSNSAC_PITCH);
    }
    return S_OK;
}

HRESULT FliteEngine::RealTimeGet(quint32 *pdwRealTime)
{
    if (!pdwRealTime)
        return E_POINTER;
    *pdwRealTime = m_realTime;
    return S_OK;
}

HRESULT FliteEngine::RealTimeSet(quint32 dwRealTime)
{
    // Clamped to MinRealTime and MaxRealTime, one to 128 times in 1/256 units.
    const quint32 realTime = std::clamp(dwRealTime, MinRealTime, MaxRealTime);
    if (realTime != m_realTime) {
        m_realTime = realTime;
        postAttribChanged(TTSNSAC_REALTIME);
    }
    return S_OK;
}

HRESULT FliteEngine::SpeedGet(quint32 *pdwSpeed)
{
    if (!pdwSpeed)
        return E_POINTER;
    *pdwSpeed = m_speed;
    return S_OK;
}

HRESULT FliteEngine::SpeedSet(quint32 dwSpeed)
{
    const quint32 speed = clampSpeed(dwSpeed);
    if (speed != m_speed) {
        m_speed = speed;
        postAttribChanged(TTSNSAC_SPEED);
    }
    return S_OK;
}

HRESULT FliteEngine::VolumeGet(quint32 *pdwVolume)
{
    if (!pdwVolume)
        return E_POINTER;
    *pdwVolume = m_volume;
    return S_OK;
}

HRESULT FliteEngine::VolumeSet(quint32 dwVolume)
{
    // Volume is not clamped; AttribChanged goes out only when the value changes.
    if (dwVolume != m_volume) {
        m_volume = dwVolume;
        postAttribChanged(TTSNSAC_VOLUME);
    }
    return S_OK;
}

// ---- dialogs -------------------------------------------------------------------------------

HRESULT FliteEngine::showDialog(EngineDialog kind, quintptr hWndParent, const QString &title)
{
    // Without an installed hook every dialog returns E_NOTIMPL.
    const EngineDialogHook &hook = engineDialogHook();
    if (!hook) {
        qCWarning(lcSapi4) << "The engine dialogs are not available in this program.";
        return E_NOTIMPL;
    }
    // The dialog runs its own event loop, where a handler may release the engine: hold it.
    const std::shared_ptr<FliteEngine> self = shared_from_this();
    return hook(kind, hWndParent, title, *this);
}

HRESULT FliteEngine::AboutDlg(quintptr hWndParent, const QString &pszTitle)
{
    return showDialog(EngineDialog::About, hWndParent, pszTitle);
}

HRESULT FliteEngine::GeneralDlg(quintptr hWndParent, const QString &pszTitle)
{
    return showDialog(EngineDialog::General, hWndParent, pszTitle);
}

HRESULT FliteEngine::LexiconDlg(quintptr hWndParent, const QString &pszTitle)
{
    return showDialog(EngineDialog::Lexicon, hWndParent, pszTitle);
}

HRESULT FliteEngine::TranslateDlg(quintptr hWndParent, const QString &pszTitle)
{
    return showDialog(EngineDialog::Translate, hWndParent, pszTitle);
}

TTSMODEINFOW FliteEngine::mode() const
{
    return m_voice.mode;
}

QString FliteEngine::engineVersion() const
{
    return fliteVersion();
}

int FliteEngine::sampleRate() const
{
    return m_voice.sampleRate;
}

quint32 FliteEngine::speed() const
{
    // Speed, pitch and volume report the engine's current settings, which apply only to requests
    // queued after they change.
    return m_speed;
}

quint16 FliteEngine::pitch() const
{
    return m_pitch;
}

quint32 FliteEngine::volume() const
{
    return m_volume;
}

QString FliteEngine::lexiconName() const
{
    return fliteLexiconName(m_voice);
}

QStringList FliteEngine::pronounce(const QString &word) const
{
    // pronounce and translate go straight to the voice on the calling thread, not through the
    // worker's queue.
    return flitePronounce(m_voice, word);
}

QStringList FliteEngine::translate(const QString &text) const
{
    return fliteTranslate(m_voice, text);
}

} // namespace orv::sapi4
