#pragma once

#include <functional>

// Runs an event handler of the component's caller. An exception it raises is logged as
// "EXCEPTION| message [class]" and goes no further, so it never reaches an engine's worker or
// the event loop.
void RunContained(const std::function<void()> &Handler);
