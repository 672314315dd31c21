/*
 * Plays PCM through a PulseAudio playback stream, driven by a threaded main loop that each device
 * owns. The loop lock guards the stream, context, positions and flags. m_mutex guards the error
 * text and a progress counter, which callbacks and state changes bump so waitForProgress can sleep
 * on a plain condition variable. open() starts the loop and connects a context and a stream,
 * reset() replaces the stream, and close() tears everything down. A process-wide set of open
 * devices lets setWaveOutVolume reach each one.
 */
#include "PulseAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <pulse/pulseaudio.h>
#include <set>

using namespace Qt::StringLiterals;

namespace orv::audio {

namespace {

// The global volume and the open-device set share g_volumeMutex. A device joins the set on a
// successful open() and leaves it in close().
std::mutex g_volumeMutex;
WaveOutVolume g_waveOutVolume;
std::set<PulseAudioDevice *> g_openDevices;

pa_volume_t paVolume(quint16 level)
{
    // Maps 0..65535 linearly onto 0..1, then onto PulseAudio's software-volume scale: 65535 is
    // full volume and 0 is silence.
    return pa_sw_volume_from_linear(double(level) / 65535.0);
}

// Locks the threaded main loop for one scope.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop *loop)
        : m_loop(loop)
    {
        // A null loop (before the first open() or after close()) makes the lock a no-op, so
        // getters still run on a closed device.
        if (m_loop)
            pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock()
    {
        if (m_loop)
            pa_threaded_mainloop_unlock(m_loop);
    }
    Q_DISABLE_COPY_MOVE(LoopLock)

private:
    pa_threaded_mainloop *m_loop;
};

// Waits (main loop locked) for an operation to finish; false when the stream or server
// went away meanwhile.
bool waitForOperation(pa_threaded_mainloop *loop, pa_operation *operation)
{
    if (!operation)
        return false;
    // The wait releases the loop lock. The operation's callback must signal the loop, as
    // signalLoop does, or this loop never wakes.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

void signalLoop(pa_stream *, int, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

} // namespace

std::unique_ptr<AudioDevice> createSoundCardDevice()
{
    return std::make_unique<PulseAudioDevice>();
}

WaveOutVolume waveOutVolume()
{
    std::lock_guard lock(g_volumeMutex);
    return g_waveOutVolume;
}

void setWaveOutVolume(const WaveOutVolume &volume)
{
    std::set<PulseAudioDevice *> devices;
    {
        std::lock_guard lock(g_volumeMutex);
        g_waveOutVolume = volume;
        devices = g_openDevices;
    }
    // The copy lets each setVolume take its device's loop lock without g_volumeMutex held.
    for (PulseAudioDevice *device : devices)
        device->setVolume(volume);
}

PulseAudioDevice::PulseAudioDevice()
{
    // A new device starts at the current process-wide volume.
    m_volume = waveOutVolume();
}

PulseAudioDevice::~PulseAudioDevice()
{
    close();
}

void PulseAudioDevice::setError(const QString &error)
{
    std::lock_guard lock(m_mutex);
    m_error = error;
}

void PulseAudioDevice::notifyProgress()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_progressCount;
    }
    m_progress.notify_all();
}

void PulseAudioDevice::contextStateCallback(pa_context *, void *self)
{
    auto *device = static_cast<PulseAudioDevice *>(self);
    // The signal wakes the state wait in connectContextLocked; notifyProgress wakes
    // waitForProgress.
    pa_threaded_mainloop_signal(device->m_loop, 0);
    device->notifyProgress();
}

void PulseAudioDevice::streamNotifyCallback(pa_stream *, void *self)
{
    auto *device = static_cast<PulseAudioDevice *>(self);
    pa_threaded_mainloop_signal(device->m_loop, 0);
    device->notifyProgress();
}

void PulseAudioDevice::streamRequestCallback(pa_stream *, size_t, void *self)
{
    static_cast<PulseAudioDevice *>(self)->notifyProgress();
}

void PulseAudioDevice::streamStartedCallback(pa_stream *stream, void *self)
{
    auto *device = static_cast<PulseAudioDevice *>(self);
    // Lets playedLocked extrapolate past what the server took, since the sound is now moving.
    device->m_flowing = true;
    // The timing at hand was taken before the start: it neither says the stream plays nor
    // where.
    if (pa_operation *operation = pa_stream_update_timing_info(stream, nullptr, nullptr))
        pa_operation_unref(operation);
    device->notifyProgress();
}

void PulseAudioDevice::streamUnderflowCallback(pa_stream *stream, void *self)
{
    auto *device = static_cast<PulseAudioDevice *>(self);
    // After an underrun the position must stop at what the server took; the timing refresh updates
    // it.
    device->m_flowing = false;
    if (pa_operation *operation = pa_stream_update_timing_info(stream, nullptr, nullptr))
        pa_operation_unref(operation);
    device->notifyProgress();
}

void PulseAudioDevice::drainCallback(pa_stream *, int success, void *self)
{
    auto *device = static_cast<PulseAudioDevice *>(self);
    // Only a successful drain sets m_drained, which makes playedLocked report everything written
    // as played.
    device->m_drained = success != 0;
    // Clearing m_drain lets startPlaying issue a new drain if this one failed.
    if (device->m_drain) {
        pa_operation_unref(device->m_drain);
        device->m_drain = nullptr;
    }
    pa_threaded_mainloop_signal(device->m_loop, 0);
    device->notifyProgress();
}

void PulseAudioDevice::cancelDrainLocked()
{
    if (m_drain) {
        // The drain is cancelled so its callback cannot fire later, after new audio or a dropped
        // stream has made it stale.
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
    m_drained = false;
}

bool PulseAudioDevice::connectContextLocked()
{
    // A ready context is kept across open() and reset(); any other context is torn down and
    // rebuilt.
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    disconnectLocked();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Orvanta");
    if (!m_context) {
        setError(u"The sound output could not create a PulseAudio context."_s);
        return false;
    }
    pa_context_set_state_callback(m_context, &PulseAudioDevice::contextStateCallback, this);
    // Never start a sound server of our own: without one, say so and let files still work.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        // Waits, with the loop lock released, until the state callback reports ready or a failed
        // or terminated state.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            pa_threaded_mainloop_wait(m_loop);
        }
    }
    setError(u"No sound server answered (PulseAudio: %1). Speech to the sound card is not "
             u"available; writing WAVE files still works."_s.arg(
                 QString::fromUtf8(pa_strerror(pa_context_errno(m_context)))));
    // The callback is cleared before the unref so it cannot fire on this device after the failure.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    return false;
}

bool PulseAudioDevice::createStreamLocked()
{
    pa_sample_spec spec {};
    // isValid() admits only 8 or 16 bits, so these two sample formats cover every accepted format.
    spec.format = m_format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = quint32(m_format.sampleRate);
    spec.channels = quint8(m_format.channels);
    m_stream = pa_stream_new(m_context, "Speech", &spec, nullptr);
    if (!m_stream) {
        setError(u"The sound server refused a stream: %1"_s.arg(
            QString::fromUtf8(pa_strerror(pa_context_errno(m_context)))));
        return false;
    }
    pa_stream_set_state_callback(m_stream, &PulseAudioDevice::streamNotifyCallback, this);
    pa_stream_set_write_callback(m_stream, &PulseAudioDevice::streamRequestCallback, this);
    pa_stream_set_latency_update_callback(m_stream, &PulseAudioDevice::streamNotifyCallback, this);
    pa_stream_set_underflow_callback(m_stream, &PulseAudioDevice::streamUnderflowCallback, this);
    pa_stream_set_started_callback(m_stream, &PulseAudioDevice::streamStartedCallback, this);

    pa_buffer_attr attr {};
    // All fields set to -1 leave the buffer sizes and the start threshold to the server. That
    // threshold is why startPlaying is needed for a short tail.
    attr.maxlength = quint32(-1);
    attr.tlength = quint32(-1);
    attr.prebuf = quint32(-1);
    attr.minreq = quint32(-1);
    attr.fragsize = quint32(-1);
    pa_cvolume volume;
    pa_cvolume_set(&volume, spec.channels, paVolume(m_volume.left));
    // Only stereo gets a separate right level; every other channel count uses the left level on
    // each channel.
    if (spec.channels == 2)
        volume.values[1] = paVolume(m_volume.right);
    // Automatic timing updates keep the timing info that playedLocked reads fresh. A device paused
    // before the stream connected starts corked.
    const int flags = PA_STREAM_AUTO_TIMING_UPDATE | (m_paused ? PA_STREAM_START_CORKED : 0);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, pa_stream_flags_t(flags), &volume,
                                   nullptr)
        >= 0) {
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (state == PA_STREAM_READY) {
                // A new stream counts from zero, which is how reset() restarts positions.
                m_written = 0;
                m_played = 0;
                m_flowing = false;
                // A pause that came while the stream was connecting.
                if (m_paused != bool(flags & PA_STREAM_START_CORKED))
                    if (pa_operation *operation
                        = pa_stream_cork(m_stream, m_paused ? 1 : 0, nullptr, nullptr))
                        pa_operation_unref(operation);
                return true;
            }
            if (!PA_STREAM_IS_GOOD(state))
                break;
            pa_threaded_mainloop_wait(m_loop);
        }
    }
    setError(u"The sound server refused a stream: %1"_s.arg(
        QString::fromUtf8(pa_strerror(pa_context_errno(m_context)))));
    dropStreamLocked();
    return false;
}

void PulseAudioDevice::dropStreamLocked()
{
    if (!m_stream)
        return;
    cancelDrainLocked();
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
    pa_stream_set_started_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_written = 0;
    m_played = 0;
}

void PulseAudioDevice::disconnectLocked()
{
    dropStreamLocked();
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

bool PulseAudioDevice::open(const PcmFormat &format)
{
    // Checked before anything changes, so a refused format leaves an existing stream as it was.
    if (!format.isValid()) {
        setError(u"The sound card cannot play %1 Hz, %2 bits, %3 channels."_s.arg(format.sampleRate)
                     .arg(format.bitsPerSample)
                     .arg(format.channels));
        return false;
    }
    // The loop is created once and lives until close().
    if (!m_loop) {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
            setError(u"The sound output could not start its PulseAudio thread."_s);
            return false;
        }
    }
    bool ok = false;
    {
        LoopLock lock(m_loop);
        // The old stream goes; the context is reused if still ready.
        dropStreamLocked();
        m_format = format;
        setError({});
        ok = connectContextLocked() && createStreamLocked();
    }
    if (!ok) {
        // Notifies even on failure, so a waiter sees the changed state.
        notifyProgress();
        return false;
    }
    {
        std::lock_guard lock(g_volumeMutex);
        g_openDevices.insert(this);
    }
    notifyProgress();
    return true;
}

void PulseAudioDevice::close()
{
    {
        std::lock_guard lock(g_volumeMutex);
        g_openDevices.erase(this);
    }
    if (m_loop) {
        {
            LoopLock lock(m_loop);
            disconnectLocked();
        }
        // The loop is stopped only after the scope above released its lock.
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    notifyProgress();
}

bool PulseAudioDevice::streamReadyLocked() const
{
    return m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

// A reset on another thread replaces the stream and waits for the new one with the main
// loop unlocked: meanwhile the stream is still connecting, not broken.
bool PulseAudioDevice::streamConnectingLocked() const
{
    return m_stream
        && (pa_stream_get_state(m_stream) == PA_STREAM_CREATING
            || pa_stream_get_state(m_stream) == PA_STREAM_UNCONNECTED);
}

bool PulseAudioDevice::isOpen() const
{
    LoopLock lock(m_loop);
    return streamReadyLocked() || streamConnectingLocked();
}

PcmFormat PulseAudioDevice::format() const
{
    LoopLock lock(m_loop);
    return m_format;
}

qint64 PulseAudioDevice::writeSome(const char *data, qint64 size)
{
    LoopLock lock(m_loop);
    // Returning 0 while a replacement stream connects makes MarkedStream wait and retry instead of
    // failing.
    if (streamConnectingLocked())
        return 0;
    if (!streamReadyLocked()) {
        // An error is set only when something had been opened; otherwise the earlier message
        // stays.
        if (m_stream || m_context)
            setError(u"The sound server closed the stream: %1"_s.arg(QString::fromUtf8(pa_strerror(
                m_context ? pa_context_errno(m_context) : PA_ERR_CONNECTIONTERMINATED))));
        return -1;
    }
    const int frameBytes = m_format.bytesPerFrame();
    const size_t writable = pa_stream_writable_size(m_stream);
    if (writable == size_t(-1))
        return -1;
    qint64 bytes = std::min<qint64>(qint64(writable), size);
    // Example: a 16-bit stereo frame is 4 bytes, so 1023 writable bytes become 1020.
    bytes -= bytes % frameBytes;
    if (bytes <= 0)
        return 0;
    if (pa_stream_write(m_stream, data, size_t(bytes), nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return -1;
    // New audio means a past drain no longer proves the end, so the drain is dropped and m_drained
    // cleared.
    cancelDrainLocked();
    m_written += bytes / frameBytes;
    return bytes;
}

qint64 PulseAudioDevice::playedLocked() const
{
    if (!streamReadyLocked())
        return 0;
    // A corked stream's reported time leaps to what the sink already took, and a rewind
    // can move it back: the position holds while paused and never goes backwards.
    // Only a finished drain proves the last sample was played; a sink that renders far
    // ahead (as a null sink does) may keep the timing short of the end for long.
    if (m_drained) {
        m_played = m_written;
        return m_played;
    }
    // While paused no timing is read, so the position holds at m_played.
    const pa_timing_info *timing = m_paused ? nullptr : pa_stream_get_timing_info(m_stream);
    if (!timing || timing->read_index_corrupt)
        return m_played;
    // The stream's own clock (pa_stream_get_time) runs on while the stream waits for its
    // start threshold or sits starved after an underrun, and never steps back: it would put
    // words ahead of their sound for the rest of the speech. The sample heard is the last
    // one the server took less what the sink holds, moved on by the time since the timing
    // was taken; only a flowing stream moves past what the server took.
    const qint64 taken = std::max<qint64>(timing->read_index, 0) / m_format.bytesPerFrame();
    // Example at 22050 Hz, 16-bit mono: read_index 44100 bytes is 22050 frames, or 1000000 us.
    // With sink_usec 200000 and an age of 5000, usec is 805000, which is 17750 frames.
    qint64 usec = m_format.framesToUs(taken) - qint64(timing->sink_usec)
        + qint64(pa_timeval_age(&timing->timestamp));
    // Not flowing: the estimate may not pass the last frame the server took.
    if (!m_flowing || !timing->playing)
        usec = std::min(usec, m_format.framesToUs(taken));
    // Capped at m_written - 1, so only a finished drain reports the final frame. The max keeps the
    // position from moving back.
    m_played = std::max(m_played,
                        std::min(m_format.usToFrames(std::max<qint64>(usec, 0)), m_written - 1));
    return m_played;
}

void PulseAudioDevice::waitForProgress(qint64 playedFrame, bool orWritable)
{
    quint64 seen = 0;
    {
        std::lock_guard lock(m_mutex);
        // Read before the checks, so a callback that lands after them ends the wait at once.
        seen = m_progressCount;
    }
    std::chrono::microseconds wait { 20000 };
    {
        LoopLock lock(m_loop);
        if (!streamReadyLocked() && !streamConnectingLocked())
            return;
        const size_t writable = pa_stream_writable_size(m_stream);
        const qint64 played = playedLocked();
        // Writable means at least one whole frame fits.
        if ((orWritable && writable != size_t(-1) && writable >= size_t(m_format.bytesPerFrame()))
            || played >= playedFrame)
            return;
        // Example: 100 frames short at 22050 Hz gives 4535 + 500 us, under the 20 ms bound.
        if (!m_paused)
            wait = std::min(
                wait, std::chrono::microseconds(m_format.framesToUs(playedFrame - played) + 500));
    }
    // Timing updates arrive only now and then; the bound keeps the played position polled.
    std::unique_lock lock(m_mutex);
    m_progress.wait_for(lock, wait, [&] { return m_progressCount != seen; });
}

// Issues at most one drain at a time. After a successful drain, none is issued again until a write
// clears m_drained.
void PulseAudioDevice::startPlaying()
{
    LoopLock lock(m_loop);
    // Draining also starts a stream still short of its start threshold.
    if (streamReadyLocked() && !m_drain && !m_drained)
        m_drain = pa_stream_drain(m_stream, &PulseAudioDevice::drainCallback, this);
}

qint64 PulseAudioDevice::writtenFrames() const
{
    LoopLock lock(m_loop);
    return m_written;
}

qint64 PulseAudioDevice::playedFrames() const
{
    LoopLock lock(m_loop);
    return playedLocked();
}

void PulseAudioDevice::pause()
{
    {
        LoopLock lock(m_loop);
        // Set even with no ready stream, so a stream created later starts corked.
        m_paused = true;
        // The fresh timing makes the held position exact at once, not at the next update.
        if (streamReadyLocked()
            && waitForOperation(m_loop, pa_stream_cork(m_stream, 1, &signalLoop, m_loop)))
            waitForOperation(m_loop, pa_stream_update_timing_info(m_stream, &signalLoop, m_loop));
    }
    notifyProgress();
}

void PulseAudioDevice::resume()
{
    {
        LoopLock lock(m_loop);
        m_paused = false;
        if (streamReadyLocked())
            waitForOperation(m_loop, pa_stream_cork(m_stream, 0, &signalLoop, m_loop));
    }
    notifyProgress();
}

bool PulseAudioDevice::isPaused() const
{
    LoopLock lock(m_loop);
    return m_paused;
}

void PulseAudioDevice::reset()
{
    {
        LoopLock lock(m_loop);
        // A fresh stream drops what is queued and starts its clock at 0 again, with no
        // guessing about where a flushed stream's timing resumes.
        if (m_stream && m_written > 0) {
            // Only a stream holding written audio is replaced. createStreamLocked zeroes the
            // positions and re-corks if paused.
            dropStreamLocked();
            // Without a ready context no stream is made, and isOpen() turns false.
            if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
                (void)createStreamLocked();
        }
    }
    notifyProgress();
}

WaveOutVolume PulseAudioDevice::volume() const
{
    LoopLock lock(m_loop);
    return m_volume;
}

void PulseAudioDevice::setVolume(const WaveOutVolume &volume)
{
    LoopLock lock(m_loop);
    m_volume = volume;
    applyVolumeLocked();
}

void PulseAudioDevice::applyVolumeLocked()
{
    // Without a ready stream only m_volume changes; createStreamLocked applies it when a stream
    // connects.
    if (!streamReadyLocked())
        return;
    pa_cvolume volume;
    pa_cvolume_set(&volume, quint8(m_format.channels), paVolume(m_volume.left));
    if (m_format.channels == 2)
        volume.values[1] = paVolume(m_volume.right);
    // The reference is dropped without waiting for the server's reply, so setVolume does not block
    // on it.
    pa_operation *operation = pa_context_set_sink_input_volume(
        m_context, pa_stream_get_index(m_stream), &volume, nullptr, nullptr);
    if (operation)
        pa_operation_unref(operation);
}

QString PulseAudioDevice::errorString() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace orv::audio
