/*
 * Simulates a sound card by deriving the played position from the clock. An anchor pairs a played
 * frame count with the time it was taken, and the position grows by the elapsed time since then,
 * capped at the frames written. Pausing, resuming, resetting and refilling after an underrun move
 * the anchor. Every state change calls wake() on the clock, so a writer sleeping in
 * waitForProgress returns and checks again.
 */
#include "NullAudioDevice.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace orv::audio {

NullAudioDevice::NullAudioDevice(AudioClock &clock, int bufferMs)
    : m_clock(clock)
    , m_bufferMs(std::max(bufferMs, 1))
{ }

NullAudioDevice::~NullAudioDevice() = default;

bool NullAudioDevice::open(const PcmFormat &format)
{
    {
        std::lock_guard lock(m_mutex);
        m_format = format;
        // An invalid format leaves the device closed; errorString() then reports it.
        m_open = format.isValid();
        m_written = 0;
        m_anchorPlayed = 0;
        m_anchorUs = m_clock.nowUs();
    }
    // Wakes a writer that may still be sleeping on the old stream's deadline.
    m_clock.wake();
    return isOpen();
}

void NullAudioDevice::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        m_written = 0;
        m_anchorPlayed = 0;
    }
    m_clock.wake();
}

bool NullAudioDevice::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

PcmFormat NullAudioDevice::format() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

qint64 NullAudioDevice::playedLocked(qint64 nowUs) const
{
    if (m_paused)
        return m_anchorPlayed;
    // Example: at 22050 Hz, with an anchor of 1000 frames at 0 us, the position at 100000 us is
    // min(written, 1000 + 2205).
    return std::min(m_written, m_anchorPlayed + m_format.usToFrames(nowUs - m_anchorUs));
}

void NullAudioDevice::anchorLocked(qint64 nowUs)
{
    m_anchorPlayed = playedLocked(nowUs);
    m_anchorUs = nowUs;
}

qint64 NullAudioDevice::writeSome(const char *data, qint64 size)
{
    Q_UNUSED(data);
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return -1;
    const qint64 now = m_clock.nowUs();
    // After an underrun the new audio starts playing now, not in the past.
    if (playedLocked(now) == m_written)
        anchorLocked(now);
    // The buffer holds bufferMs of audio; 200 ms at 22050 Hz is 4410 frames.
    const qint64 capacity = m_format.usToFrames(qint64(m_bufferMs) * 1000);
    const qint64 room = capacity - (m_written - playedLocked(now));
    // Takes whole frames only, never more than the free room, and never a negative count when the
    // buffer is over-full.
    const qint64 frames
        = std::clamp<qint64>(size / m_format.bytesPerFrame(), 0, std::max<qint64>(room, 0));
    m_written += frames;
    return frames * m_format.bytesPerFrame();
}

void NullAudioDevice::waitForProgress(qint64 playedFrame, bool orWritable)
{
    qint64 deadline = std::numeric_limits<qint64>::max();
    quint64 wakeCount = 0;
    {
        std::lock_guard lock(m_mutex);
        // Read under the device lock before the checks, so a pause, reset or close that happens
        // after them ends the coming sleep instead of being missed.
        wakeCount = m_clock.wakeCount();
        if (!m_open)
            return;
        const qint64 now = m_clock.nowUs();
        const qint64 played = playedLocked(now);
        const qint64 capacity = m_format.usToFrames(qint64(m_bufferMs) * 1000);
        const qint64 queued = m_written - played;
        if ((orWritable && queued < capacity) || playedFrame <= played)
            return;
        // While paused the deadline stays at the maximum, so only a wake() ends the wait.
        if (!m_paused) {
            // Sleeps until one frame of room opens or the target is reached, whichever comes
            // first. Example: 4410 queued of 4410 gives 1 frame, about 45 us at 22050 Hz; the
            // added 1 us covers truncation in framesToUs.
            const qint64 needed = orWritable ? std::min(queued - capacity + 1, playedFrame - played)
                                             : playedFrame - played;
            deadline = now + m_format.framesToUs(needed) + 1;
        }
    }
    m_clock.sleepUntil(deadline, wakeCount);
}

void NullAudioDevice::startPlaying() { }

qint64 NullAudioDevice::writtenFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

qint64 NullAudioDevice::playedFrames() const
{
    std::lock_guard lock(m_mutex);
    return playedLocked(m_clock.nowUs());
}

void NullAudioDevice::pause()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_paused)
            return;
        anchorLocked(m_clock.nowUs());
        m_paused = true;
    }
    m_clock.wake();
}

void NullAudioDevice::resume()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_paused)
            return;
        m_paused = false;
        m_anchorUs = m_clock.nowUs();
    }
    m_clock.wake();
}

bool NullAudioDevice::isPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

void NullAudioDevice::reset()
{
    {
        std::lock_guard lock(m_mutex);
        m_written = 0;
        m_anchorPlayed = 0;
        m_anchorUs = m_clock.nowUs();
    }
    m_clock.wake();
}

WaveOutVolume NullAudioDevice::volume() const
{
    std::lock_guard lock(m_mutex);
    return m_volume;
}

void NullAudioDevice::setVolume(const WaveOutVolume &volume)
{
    std::lock_guard lock(m_mutex);
    m_volume = volume;
}

QString NullAudioDevice::errorString() const
{
    std::lock_guard lock(m_mutex);
    // Non-empty only while closed with an invalid format, which is what a refused open() leaves
    // behind.
    return m_open || m_format.isValid() ? QString() : u"Unsupported PCM format."_s;
}

} // namespace orv::audio
