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
    // Blocks until some thread sleeps on this clock (the device is waiting for time).
    void waitForSleeper();

private:
    qint64 m_now = 0;
    int m_sleepers = 0;
};

} // namespace orv::audio
