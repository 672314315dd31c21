#pragma once

#include <MarkedStream.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace orv::sapi4 {

// Carries synthesised audio from the thread that makes it to the thread that plays it, so the
// player keeps playing, and raising the marks of what was heard, while the next sentence is
// still being made.
class AudioPipe final
{
public:
    struct Chunk
    {
        std::vector<qint16> samples;
        std::vector<orv::audio::StreamMark> marks;
    };

    // Holds at most about `capacityFrames` of audio (always at least one chunk).
    explicit AudioPipe(qint64 capacityFrames);
    Q_DISABLE_COPY_MOVE(AudioPipe)

    // Blocks while the pipe is full; false once it was aborted.
    [[nodiscard]] bool push(Chunk chunk);
    // Nothing more will be pushed.
    void close();
    enum class Popped { Chunk, Nothing, End };
    // Waits up to `wait` for the next chunk: Chunk with `chunk` filled, Nothing when none came
    // in time, End when the pipe is closed and empty, or aborted.
    [[nodiscard]] Popped pop(Chunk *chunk, std::chrono::milliseconds wait);
    // Both sides give up: push() and pop() return at once.
    void abort();

private:
    const qint64 m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Chunk> m_chunks;
    qint64 m_frames = 0;
    bool m_closed = false;
    bool m_aborted = false;
};

} // namespace orv::sapi4
