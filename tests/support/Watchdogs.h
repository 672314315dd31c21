#pragma once

#include "ProcStatus.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Watchdogs of a test that checks a bound: past it, the process ends at once with a message
// naming what failed, rather than taking the machine's memory or hanging the run.

// The resident memory of this process in KB, from /proc; -1 when unreadable.
inline long residentKb()
{
    return StatusKb(QStringLiteral("self"), "VmRSS:");
}

// Watches this process's memory from a thread of its own while it lives: growth past `limitKb`
// over what the process held when the watch began ends the process at once, naming `what`, so a
// test of a bound fails before it takes the machine's memory; peakKb() is the growth seen.
class MemoryWatch final
{
public:
    MemoryWatch(long limitKb, std::string what)
        : m_base(residentKb())
        , m_limit(limitKb)
        , m_what(std::move(what))
        , m_thread([this] { run(); })
    { }
    ~MemoryWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    MemoryWatch(const MemoryWatch &) = delete;
    MemoryWatch &operator=(const MemoryWatch &) = delete;

    [[nodiscard]] long peakKb() const { return m_peak.load(); }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (
            !m_changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_done; })) {
            const long grown = residentKb() - m_base;
            if (grown > m_peak.load())
                m_peak = grown;
            if (grown > m_limit) {
                std::fprintf(stderr,
                             "FAILED: memory grew by %ld MB, past the bound of %ld MB: %s\n",
                             grown / 1024, m_limit / 1024, m_what.c_str());
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    const long m_base;
    const long m_limit;
    const std::string m_what;
    std::atomic<long> m_peak = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

// Ends the process, naming `what`, unless it is destroyed within `ms`: a step that would hang
// (joining a thread that never ends, say) fails the test instead.
class StepDeadline final
{
public:
    StepDeadline(int ms, std::string what)
        : m_ms(ms)
        , m_what(std::move(what))
        , m_thread([this] { run(); })
    { }
    ~StepDeadline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    StepDeadline(const StepDeadline &) = delete;
    StepDeadline &operator=(const StepDeadline &) = delete;

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, std::chrono::milliseconds(m_ms), [this] { return m_done; }))
            return;
        std::fprintf(stderr, "FAILED: not done within %d ms: %s\n", m_ms, m_what.c_str());
        std::fflush(stderr);
        std::_Exit(4);
    }

    const int m_ms;
    const std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};
