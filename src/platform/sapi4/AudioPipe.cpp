/*
 * Passes audio chunks between a producer and a consumer under one mutex and one condition
 * variable, which every state change notifies. push() waits for room, pop() waits for a chunk or
 * the end, close() marks the end after the queued chunks, and abort() drops them and wakes both
 * sides.
 */
#include "AudioPipe.h"

namespace orv::sapi4 {

AudioPipe::AudioPipe(qint64 capacityFrames)
    : m_capacity(capacityFrames)
{ }

bool AudioPipe::push(Chunk chunk)
{
    std::unique_lock lock(m_mutex);
    // An empty pipe always takes the chunk, so a chunk larger than the capacity never blocks
    // forever. Fullness counts sample entries.
    m_changed.wait(lock, [this] { return m_aborted || m_chunks.empty() || m_frames < m_capacity; });
    if (m_aborted)
        return false;
    m_frames += qint64(chunk.samples.size());
    m_chunks.push_back(std::move(chunk));
    m_changed.notify_all();
    return true;
}

void AudioPipe::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

AudioPipe::Popped AudioPipe::pop(Chunk *chunk, std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, wait, [this] { return m_aborted || m_closed || !m_chunks.empty(); });
    // After close(), queued chunks are still handed out; End comes only once they are gone.
    if (m_aborted || (m_closed && m_chunks.empty()))
        return Popped::End;
    if (m_chunks.empty())
        return Popped::Nothing;
    *chunk = std::move(m_chunks.front());
    m_chunks.pop_front();
    m_frames -= qint64(chunk->samples.size());
    m_changed.notify_all();
    return Popped::Chunk;
}

void AudioPipe::abort()
{
    std::lock_guard lock(m_mutex);
    m_aborted = true;
    m_chunks.clear();
    m_frames = 0;
    m_changed.notify_all();
}

} // namespace orv::sapi4
