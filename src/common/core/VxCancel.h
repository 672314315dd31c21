#pragma once

#include <QtGlobal>

#include <atomic>

// Whether the user cancelled a long job. `Cancel` is set from another thread; null means that
// nothing cancels the job.
[[nodiscard]] inline bool IsCancelled(const std::atomic<bool> *Cancel)
{
    return Cancel && Cancel->load(std::memory_order_relaxed);
}

// The most units (bytes or characters) a job works through between two looks at its Cancel:
// about a millisecond of work, so a cancelled job ends long before half a second has passed,
// even on a loaded machine.
inline constexpr qsizetype CancelStride = qsizetype(1) << 20;

// Looks at a job's Cancel once every CancelStride units of work, so a loop over single
// characters pays a counter, not a shared variable, for each.
class TCancelCheck final
{
public:
    explicit TCancelCheck(const std::atomic<bool> *Cancel)
        : m_cancel(Cancel)
    { }

    // Counts Units of work done; true once the job is cancelled (looked at when a stride is
    // complete, and from then on at every call).
    [[nodiscard]] bool operator()(qsizetype Units = 1)
    {
        m_done += Units;
        if (m_done < CancelStride)
            return false;
        m_done = 0;
        if (!IsCancelled(m_cancel))
            return false;
        m_done = CancelStride;
        return true;
    }

    // Looks at Cancel now.
    [[nodiscard]] bool Now() const { return IsCancelled(m_cancel); }

private:
    const std::atomic<bool> *m_cancel = nullptr;
    qsizetype m_done = 0;
};
