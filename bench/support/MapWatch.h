#pragma once

#include "SteadyNs.h"

#include <QtGlobal>

#include <cstdint>
#include <xcb/xcb.h>

// Watches the X display for top-level windows being mapped, and tells whose they are by the
// process number each window carries (_NET_WM_PID). With a window manager a window is mapped
// inside the manager's frame, so every new top-level window is watched itself as well.
class TMapWatch final
{
public:
    TMapWatch();
    ~TMapWatch();
    TMapWatch(const TMapWatch &) = delete;
    TMapWatch &operator=(const TMapWatch &) = delete;

    [[nodiscard]] bool IsValid() const;

    struct TMapped
    {
        qint64 seenNs = -1; // steady clock, as SteadyNs() gives it
        uint32_t window = 0; // the program's own window, not the manager's frame
    };
    // Waits until a window of process Pid is mapped; seenNs is -1 after TimeoutMs.
    TMapped WaitMapped(qint64 Pid, int TimeoutMs);

private:
    bool IsMapOf(xcb_generic_event_t *Event, qint64 Pid, uint32_t *Window);
    bool IsMapped(uint32_t Window);
    qint64 PidOf(uint32_t Window);

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_pidAtom = 0;
};
