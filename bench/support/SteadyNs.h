#pragma once

#include <QtGlobal>

#include <chrono>

// The steady clock in nanoseconds, the one every probe here reads: every process of the machine
// shares it.
inline qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
