/*
 * Feeds PCM to an AudioDevice in whatever pieces it accepts, and keeps marks queued at absolute
 * frame positions. Each mark is raised on the writing thread once the device's played position
 * passes it. write() and finish() both loop on raiseDueMarks(), which also reports a cancel.
 * cancel() may come from another thread; it resets the device so a blocked writer wakes.
 */
#include "MarkedStream.h"

#include <algorithm>
#include <limits>

namespace orv::audio {

MarkedStream::MarkedStream(AudioDevice &device)
    : m_device(device)
{ }

void MarkedStream::setMarkHandler(MarkHandler handler)
{
    m_handler = std::move(handler);
}

bool MarkedStream::raiseDueMarks(bool atEnd)
{
    const qint64 played = m_device.playedFrames();
    // A mark belongs to the start of its sample: raise it once that sample has been heard.
    // Marks at the very end wait for the last sample.
    const auto due = [&](qint64 frame) {
        // Example: a mark at frame 100 is due when played reaches 101. At the end, with only 100
        // frames written, it is due at 100, so a mark placed after the last sample still fires.
        return played >= (atEnd ? std::min(frame + 1, m_written.load()) : frame + 1);
    };
    while (!m_pending.empty() && !m_cancelled.load() && due(m_pending.front().frame)) {
        const qint64 tag = m_pending.front().tag;
        m_pending.pop_front();
        if (m_handler)
            m_handler(tag);
    }
    return !m_cancelled.load();
}

bool MarkedStream::write(const char *pcm, qint64 size, std::span<const StreamMark> marks)
{
    // Negative offsets are clamped to the chunk start. The stable sort keeps marks at the same
    // frame in the order they were given.
    for (const StreamMark &mark : marks)
        m_pending.push_back({ m_written + std::max<qint64>(mark.frame, 0), mark.tag });
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const StreamMark &a, const StreamMark &b) { return a.frame < b.frame; });
    const int frameBytes = std::max(m_device.format().bytesPerFrame(), 1);
    // Only whole frames go to the device; a trailing partial frame is dropped.
    size -= size % frameBytes;
    qint64 offset = 0;
    while (raiseDueMarks(false)) {
        if (offset >= size)
            return true;
        const qint64 taken = m_device.writeSome(pcm + offset, size - offset);
        if (taken < 0)
            return false;
        offset += taken;
        m_written += taken / frameBytes;
        if (taken == 0) {
            // With the device full, this waits until the next mark's sample is heard or room
            // opens, so marks are raised on time even during a long write.
            const qint64 next = m_pending.empty() ? std::numeric_limits<qint64>::max()
                                                  : m_pending.front().frame + 1;
            m_device.waitForProgress(next, true);
        }
    }
    return false;
}

bool MarkedStream::finish()
{
    while (raiseDueMarks(true)) {
        // Again each time: a stream replaced meanwhile has to be started too.
        m_device.startPlaying();
        if (!m_device.isOpen())
            return false;
        // Done only when every mark is raised and the device has played all the frames this stream
        // wrote.
        if (m_pending.empty() && m_device.playedFrames() >= m_written)
            return true;
        const qint64 next = m_pending.empty()
            ? m_written.load()
            : std::min(m_pending.front().frame + 1, m_written.load());
        m_device.waitForProgress(next, false);
    }
    return false;
}

void MarkedStream::cancel()
{
    m_cancelled = true;
    m_device.reset();
}

void MarkedStream::restart()
{
    m_device.reset();
    m_pending.clear();
    m_written = 0;
    m_cancelled = false;
}

qint64 MarkedStream::playedFrames() const
{
    // Capped at m_written, so a device position beyond this stream's frames is never reported.
    return std::min(m_device.playedFrames(), m_written.load());
}

} // namespace orv::audio
