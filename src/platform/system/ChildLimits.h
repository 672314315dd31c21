#pragma once

#include <QtGlobal>

class QProcess;

namespace orv::system {

// Limits a program started by `process` sets on itself before it runs, so a hostile input
// cannot make a converter take the machine's memory or CPU. Zero leaves a limit alone.
struct ChildLimits
{
    qint64 maxMemoryBytes = 0; // address space
    int maxCpuSeconds = 0;
};

// Applies `limits` to the next program `process` starts.
void setChildLimits(QProcess &process, const ChildLimits &limits);

} // namespace orv::system
