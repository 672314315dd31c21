/*
 * Connects to the default X display, asks for substructure notifications on the root window and
 * interns the _NET_WM_PID atom once. WaitMapped drains queued events, stamping each with the
 * steady clock as it is taken, and between batches polls the connection's descriptor until the
 * deadline. IsMapOf handles create and map notifications; for each new window it subscribes to
 * that window's own structure events, so a later map reaches the watch even inside a manager's
 * frame. IsMapped and PidOf are blocking round trips to the server.
 */
#include "MapWatch.h"

#include <cstdlib>
#include <poll.h>
#include <xcb/xcb.h>

TMapWatch::TMapWatch()
    : m_connection(xcb_connect(nullptr, nullptr))
{
    // On a failed connection m_pidAtom stays XCB_ATOM_NONE, so IsValid is false.
    if (xcb_connection_has_error(m_connection))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
    if (atom) {
        m_pidAtom = atom->atom;
        std::free(atom);
    }
    // Sends any request still buffered, so the root subscription is in force before a program is
    // started.
    xcb_flush(m_connection);
}

TMapWatch::~TMapWatch()
{
    xcb_disconnect(m_connection);
}

bool TMapWatch::IsValid() const
{
    return !xcb_connection_has_error(m_connection) && m_pidAtom != XCB_ATOM_NONE;
}

TMapWatch::TMapped TMapWatch::WaitMapped(qint64 Pid, int TimeoutMs)
{
    const qint64 deadline = SteadyNs() + qint64(TimeoutMs) * 1'000'000;
    for (;;) {
        // Each event comes from xcb on the heap and is freed here once examined.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const qint64 seen = SteadyNs();
            uint32_t window = 0;
            const bool ours = IsMapOf(event, Pid, &window);
            std::free(event);
            if (ours)
                return { seen, window };
        }
        const qint64 left = deadline - SteadyNs();
        if (xcb_connection_has_error(m_connection) || left <= 0)
            return {};
        pollfd fd { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
        (void)poll(&fd, 1, int(left / 1'000'000) + 1);
    }
}

bool TMapWatch::IsMapOf(xcb_generic_event_t *Event, qint64 Pid, uint32_t *Window)
{
    // The high bit only marks events sent by another client; masking it treats those alike.
    switch (Event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<xcb_create_notify_event_t *>(Event)->window;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        *Window = window;
        // A window mapped before the watch on it began sends no map event: asked after the
        // watch, its state tells.
        return IsMapped(window) && PidOf(window) == Pid;
    }
    case XCB_MAP_NOTIFY: {
        const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(Event);
        *Window = map->window;
        // Override-redirect windows such as menus and tooltips are skipped.
        return !map->override_redirect && PidOf(map->window) == Pid;
    }
    default:
        return false;
    }
}

bool TMapWatch::IsMapped(uint32_t Window)
{
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, Window), nullptr);
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

qint64 TMapWatch::PidOf(uint32_t Window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, Window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    qint64 pid = -1;
    // Only a single 32-bit value counts; a missing property or another size gives -1, which
    // matches no pid.
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}
