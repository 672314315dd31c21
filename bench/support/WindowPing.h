#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <thread>

struct xcb_connection_t;

// Asks a program's top-level window whether it answers, as a desktop's window manager does: a
// _NET_WM_PING every IntervalMs, timed until the program's answer reaches the root window. A
// program answers from its event loop, so the wait is how long its window would look frozen.
// The probe runs on a thread and display connection of its own: neither the program probed nor
// the benchmark's own event loop can hold it up.
class TWindowPing final
{
public:
    explicit TWindowPing(uint32_t Window, int IntervalMs = 10);
    ~TWindowPing();
    TWindowPing(const TWindowPing &) = delete;
    TWindowPing &operator=(const TWindowPing &) = delete;

    [[nodiscard]] bool IsValid() const { return m_valid; }
    // The longest wait for an answer since the last Reset, counting the ping still unanswered.
    [[nodiscard]] double LongestWaitMs() const;
    // Pings answered since the last Reset.
    [[nodiscard]] int Answered() const { return m_answered.load(); }
    // Starts a new stretch of measuring.
    void Reset();

private:
    void Run(std::stop_token Stop);

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_window = 0;
    uint32_t m_root = 0;
    uint32_t m_protocols = 0;
    uint32_t m_ping = 0;
    int m_intervalMs = 10;
    bool m_valid = false;
    std::atomic<qint64> m_longestNs { 0 };
    std::atomic<qint64> m_pendingSinceNs { 0 };
    std::atomic<int> m_answered { 0 };
    std::jthread m_thread;
};
