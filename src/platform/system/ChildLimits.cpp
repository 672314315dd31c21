/*
 * Caps memory and CPU in a child started by QProcess: setChildLimits installs a modifier that runs
 * after fork and before exec, and lower applies each non-zero limit there.
 */
#include "ChildLimits.h"

#include <QProcess>

#include <sys/resource.h>

namespace orv::system {

namespace {

// Runs in the child between fork and exec: only async-signal-safe calls.
void lower(int resource, rlim_t value)
{
    rlimit limit {};
    if (getrlimit(resource, &limit) != 0)
        return;
    // The soft limit may not exceed the hard one, so a request above rlim_max is cut down to it.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < value)
        value = limit.rlim_max;
    // Only lowering happens: a current soft limit of 512 MB with a request of 1 GB stays 512 MB.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > value) {
        limit.rlim_cur = value;
        setrlimit(resource, &limit);
    }
}

} // namespace

void setChildLimits(QProcess &process, const ChildLimits &limits)
{
    // Limits is captured by value, because the lambda runs later in the child process.
    process.setChildProcessModifier([limits] {
        if (limits.maxMemoryBytes > 0)
            lower(RLIMIT_AS, rlim_t(limits.maxMemoryBytes));
        if (limits.maxCpuSeconds > 0)
            lower(RLIMIT_CPU, rlim_t(limits.maxCpuSeconds));
    });
}

} // namespace orv::system
