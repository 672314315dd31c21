/*
 * Implements the audio device without playing anything. writeSome accepts all whole frames unless
 * the device is paused, and it counts them, so played frames always equal written frames. The
 * first write with at least one frame stores the caller's clock reading in the shared atomic, and
 * only once. One mutex guards all state so calls from different threads see it consistently.
 */
#include "InstantDevice.h"

#include <QThread>

using namespace orv::audio;

InstantDevice::InstantDevice(const QElapsedTimer &clock, std::atomic<qint64> &firstAudioNs)
    : m_clock(clock)
    , m_firstAudioNs(firstAudioNs)
{ }

bool InstantDevice::open(const PcmFormat &format)
{
    const std::lock_guard lock(m_mutex);
    m_format = format;
    m_open = true;
    // Reopening starts the frame count from zero.
    m_written = 0;
    return true;
}

void InstantDevice::close()
{
    const std::lock_guard lock(m_mutex);
    m_open = false;
}

bool InstantDevice::isOpen() const
{
    const std::lock_guard lock(m_mutex);
    return m_open;
}

PcmFormat InstantDevice::format() const
{
    const std::lock_guard lock(m_mutex);
    return m_format;
}

qint64 InstantDevice::writeSome(const char *, qint64 size)
{
    const std::lock_guard lock(m_mutex);
    // While paused, nothing is accepted.
    if (m_paused)
        return 0;
    // Bytes beyond a whole frame are not taken. With 4-byte frames, a size of 10 gives 2 frames
    // and returns 8.
    const qint64 frames = size / m_format.bytesPerFrame();
    if (frames > 0) {
        qint64 none = -1;
        // The exchange succeeds only while the value is still -1, so later writes leave the first
        // reading in place.
        m_firstAudioNs.compare_exchange_strong(none, m_clock.nsecsElapsed());
    }
    m_written += frames;
    return frames * m_format.bytesPerFrame();
}

void InstantDevice::waitForProgress(qint64, bool)
{
    // Only a pause holds the writer here.
    QThread::usleep(200);
}

void InstantDevice::startPlaying() { }

qint64 InstantDevice::writtenFrames() const
{
    const std::lock_guard lock(m_mutex);
    return m_written;
}

qint64 InstantDevice::playedFrames() const
{
    return writtenFrames();
}

void InstantDevice::pause()
{
    const std::lock_guard lock(m_mutex);
    m_paused = true;
}

void InstantDevice::resume()
{
    const std::lock_guard lock(m_mutex);
    m_paused = false;
}

bool InstantDevice::isPaused() const
{
    const std::lock_guard lock(m_mutex);
    return m_paused;
}

void InstantDevice::reset()
{
    const std::lock_guard lock(m_mutex);
    // Reset leaves the open state and the format as they are.
    m_written = 0;
    m_paused = false;
}

WaveOutVolume InstantDevice::volume() const
{
    const std::lock_guard lock(m_mutex);
    return m_volume;
}

void InstantDevice::setVolume(const WaveOutVolume &volume)
{
    const std::lock_guard lock(m_mutex);
    m_volume = volume;
}

QString InstantDevice::errorString() const
{
    return {};
}
