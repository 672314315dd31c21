#pragma once

#include "AudioDevice.h"

#include <QtGlobal>

#include <atomic>
#include <deque>
#include <functional>
#include <span>

namespace orv::audio {

// An event that belongs at a sample: `frame` counts from the start of the chunk it comes
// with; `tag` is the caller's.
struct StreamMark
{
    qint64 frame = 0;
    qint64 tag = 0;
};

// PCM chunks plus marks, played through a device; each mark is raised when its sample has
// been played, not when it was written. Marks are raised on the writing thread, in order.
class MarkedStream final
{
public:
    using MarkHandler = std::function<void(qint64 tag)>;

    explicit MarkedStream(AudioDevice &device);
    Q_DISABLE_COPY_MOVE(MarkedStream)

    void setMarkHandler(MarkHandler handler);

    // Queues `size` bytes and their marks; blocks while the device is full, raising due
    // marks meanwhile. False when cancelled or the device broke.
    [[nodiscard]] bool write(const char *pcm, qint64 size, std::span<const StreamMark> marks = {});
    // Plays out everything written and raises the remaining marks. False when cancelled or
    // the device broke.
    [[nodiscard]] bool finish();

    // From any thread: makes write()/finish() return false promptly and drops the audio not
    // played yet. Unraised marks are dropped.
    void cancel();
    // Clears a cancel and the position so the next speech starts from frame 0. Called on the
    // writing thread, like write() and finish().
    void restart();
    [[nodiscard]] bool isCancelled() const { return m_cancelled.load(); }

    // Frames of this stream played so far (since the last restart()).
    [[nodiscard]] qint64 playedFrames() const;

private:
    bool raiseDueMarks(bool atEnd);

    AudioDevice &m_device;
    MarkHandler m_handler;
    std::deque<StreamMark> m_pending; // frames absolute within the stream
    std::atomic<qint64> m_written = 0;
    std::atomic<bool> m_cancelled = false;
};

} // namespace orv::audio
