#include "System.h"

#include "LinuxSystem.h"

#include <atomic>

namespace orv::system {

namespace {

// The running system needs no set-up, so it is there before any code can ask.
constinit const LinuxSystem g_running;
std::atomic<const System *> g_override = nullptr;

} // namespace

const System &current()
{
    const System *replaced = g_override.load(std::memory_order_acquire);
    return replaced ? *replaced : g_running;
}

SystemOverride::SystemOverride(const System &system)
    : m_previous(g_override.exchange(&system, std::memory_order_acq_rel))
{ }

SystemOverride::~SystemOverride()
{
    g_override.store(m_previous, std::memory_order_release);
}

} // namespace orv::system
