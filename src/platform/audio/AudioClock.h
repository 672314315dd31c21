#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace orv::audio {

// The time base a paced device plays against. Tests use ManualAudioClock to move time
// by hand; everything else uses SteadyAudioClock.
class AudioClock
{
public:
    virtual ~AudioClock() = default;

    [[nodiscard]] virtual qint64 nowUs() const = 0;
    // Read before checking a condition, then passed to sleepUntil, so a wake() between the
    // check and the sleep is never lost.
    [[nodiscard]] quint64 wakeCount() const;
    // Returns once nowUs() >= deadlineUs or wake() was called after `seenWakeCount`.
    virtual void sleepUntil(qint64 deadlineUs, quint64 seenWakeCount) = 0;
    void wake();

protected:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    quint64 m_wakeCount = 0;
};

class SteadyAudioClock final : public AudioClock
{
public:
    [[nodiscard]] qint64 nowUs() const override;
    void sleepUntil(qint64 deadlineUs, quint64 seenWakeCount) override;
};

class ManualAudioClock final : public AudioClock
{
public:
    [[nodiscard]] qint64 nowUs() const override;
    void sleepUntil(qint64 deadlineUs, quint64 seenWakeCount) override;
    void advance(qint64 us);
    // True while a thread waits on this clock and has seen the latest advance(): it has done
    // all it can at this moment.
    [[nodiscard]] bool hasIdleSleeper() const;

private:
    qint64 m_now = 0;
    quint64 m_advances = 0;
    quint64 m_idleAt = ~quint64(0);
    int m_sleeping = 0;
};

} // namespace orv::audio
