/*
 * Calls a handler, logging whatever it throws instead of letting it propagate.
 */
#include "NotifyGuard.h"

#include "VxLog.h"

void RunContained(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (...) {
        LogCurrentException(nullptr);
    }
}
