#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// Runs the event loop until `done` holds or `ms` have passed; whether `done` holds. The bound
// only ends a test that would otherwise hang.
[[nodiscard]] inline bool pumpUntil(const std::function<bool()> &done, int ms = 60000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Idle rounds return at once; a short sleep keeps the wait from spinning a core.
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for `ms`.
inline void pumpFor(int ms)
{
    (void)pumpUntil([] { return false; }, ms);
}
