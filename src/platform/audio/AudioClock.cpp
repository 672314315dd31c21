/*
 * Implements the wake counter shared by all clocks, plus two clocks. SteadyAudioClock sleeps on
 * real monotonic time. ManualAudioClock moves only when advance() is called, and records whether a
 * sleeper has caught up with the latest advance. Waits, wake() and advance() all use the base
 * mutex and condition variable, so none of their updates is missed.
 */
#include "AudioClock.h"

#include <chrono>
#include <limits>

namespace orv::audio {

quint64 AudioClock::wakeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_wakeCount;
}

void AudioClock::wake()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_wakeCount;
    }
    m_cv.notify_all();
}

qint64 SteadyAudioClock::nowUs() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyAudioClock::sleepUntil(qint64 deadlineUs, quint64 seenWakeCount)
{
    using namespace std::chrono;
    std::unique_lock lock(m_mutex);
    // The predicate also absorbs spurious wakeups, so only a new wake() or the deadline ends the
    // wait.
    const auto woken = [&] { return m_wakeCount != seenWakeCount; };
    // "Never" (a paused device) must not overflow the clock's nanoseconds.
    if (deadlineUs >= std::numeric_limits<qint64>::max() / 1000)
        m_cv.wait(lock, woken);
    else
        m_cv.wait_until(lock, steady_clock::time_point { microseconds(deadlineUs) }, woken);
}

qint64 ManualAudioClock::nowUs() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void ManualAudioClock::sleepUntil(qint64 deadlineUs, quint64 seenWakeCount)
{
    std::unique_lock lock(m_mutex);
    ++m_sleeping;
    while (m_now < deadlineUs && m_wakeCount == seenWakeCount) {
        // Marks that this sleeper has seen the current advance. Example: advance() raises
        // m_advances to 3; the woken sleeper finds time still short, stores 3 and waits again, and
        // hasIdleSleeper() stays true until the next advance().
        m_idleAt = m_advances;
        m_cv.notify_all();
        m_cv.wait(lock);
    }
    --m_sleeping;
}

void ManualAudioClock::advance(qint64 us)
{
    {
        std::lock_guard lock(m_mutex);
        m_now += us;
        ++m_advances;
    }
    m_cv.notify_all();
}

bool ManualAudioClock::hasIdleSleeper() const
{
    std::lock_guard lock(m_mutex);
    // m_idleAt starts at all ones, so no sleeper counts as idle before its first pass.
    return m_sleeping > 0 && m_idleAt == m_advances;
}

} // namespace orv::audio
