/*
 * Implements the window probe declared in the header. The constructor opens its own display
 * connection, looks up WM_PROTOCOLS and _NET_WM_PING, and starts the thread only when both exist.
 * Run sends one ping at a time, polls for the matching answer, records the wait, then sleeps out
 * the interval. The destructor stops and joins that thread before closing the connection it reads.
 * The longest wait, the pending start and the answer count are atomics shared between the probe
 * thread and the callers of LongestWaitMs, Answered and Reset.
 */
#include "WindowPing.h"

#include "MapWatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

uint32_t Atom(xcb_connection_t *Connection, const char *Name)
{
    // With only-if-exists set to 0 the server creates the atom when it is missing. A failed
    // request gives a null reply and so XCB_ATOM_NONE, and freeing a null reply does nothing.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, uint16_t(std::strlen(Name)), Name), nullptr);
    const uint32_t atom = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

TWindowPing::TWindowPing(uint32_t Window, int IntervalMs)
    : m_connection(xcb_connect(nullptr, nullptr))
    , m_window(Window)
    , m_intervalMs(std::max(1, IntervalMs))
{
    // A broken connection or no window leaves m_valid false and starts no thread. The destructor
    // still disconnects, since xcb_connect returns a connection object even on failure.
    if (xcb_connection_has_error(m_connection) || Window == 0)
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_protocols = Atom(m_connection, "WM_PROTOCOLS");
    m_ping = Atom(m_connection, "_NET_WM_PING");
    // The answer is sent to the root window for the listeners to its structure.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Without this mask on the root, the answers never arrive on this connection and every ping
    // would stay pending.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    m_valid = m_protocols != XCB_ATOM_NONE && m_ping != XCB_ATOM_NONE;
    if (m_valid)
        m_thread = std::jthread([this](std::stop_token Stop) { Run(std::move(Stop)); });
}

TWindowPing::~TWindowPing()
{
    // The stop is requested before the join so Run's loops, which check the token, can end. The
    // connection closes only after the thread that polls it has finished.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    xcb_disconnect(m_connection);
}

double TWindowPing::LongestWaitMs() const
{
    // The ping still in flight counts with its wait so far. A program frozen for 300 ms with no
    // answer yet reports at least 300 ms, while m_longestNs holds only answered waits.
    qint64 longest = m_longestNs.load();
    const qint64 pending = m_pendingSinceNs.load();
    if (pending > 0)
        longest = std::max(longest, SteadyNs() - pending);
    return double(longest) / 1e6;
}

void TWindowPing::Reset()
{
    // m_pendingSinceNs is left alone, so a ping sent before the Reset still counts in
    // LongestWaitMs after it.
    m_longestNs = 0;
    m_answered = 0;
}

void TWindowPing::Run(std::stop_token Stop)
{
    // Our own counter stands in the timestamp field, far from any server time a window
    // manager's pings carry, so only our answers are counted.
    uint32_t serial = 0x7f000000;
    while (!Stop.stop_requested()) {
        xcb_client_message_event_t ping {};
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.format = 32;
        ping.window = m_window;
        ping.type = m_protocols;
        ping.data.data32[0] = m_ping;
        // Each ping carries a new serial, so a late answer to an earlier ping fails the match
        // below.
        ping.data.data32[1] = ++serial;
        ping.data.data32[2] = m_window;
        const qint64 sent = SteadyNs();
        // The ping is marked pending before it is sent, so LongestWaitMs counts the wait from the
        // moment it leaves.
        m_pendingSinceNs = sent;
        xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&ping));
        xcb_flush(m_connection);

        bool answered = false;
        while (!answered && !Stop.stop_requested()) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                // The top bit of response_type marks events delivered by SendEvent, as answers
                // are, so it is masked off before comparing.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *reply = reinterpret_cast<xcb_client_message_event_t *>(event);
                    answered = reply->type == m_protocols && reply->data.data32[0] == m_ping
                        && reply->data.data32[1] == serial;
                }
                std::free(event);
                if (answered)
                    break;
            }
            if (answered || xcb_connection_has_error(m_connection))
                break;
            // Each poll waits at most 5 ms for the connection to become readable, so a stop
            // request is seen within about that time.
            pollfd fd { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            (void)poll(&fd, 1, 5);
        }
        // A stop request or a broken connection ends the probe rather than sending another ping.
        if (!answered)
            break;
        const qint64 wait = SteadyNs() - sent;
        m_pendingSinceNs = 0;
        // Answered waits of 2, 40 and 7 ms leave 40 ms here until Reset.
        m_longestNs = std::max(m_longestNs.load(), wait);
        ++m_answered;
        // The interval counts from the answer, not from the send. With 10 ms and a 3 ms wait,
        // pings go out about 13 ms apart.
        const qint64 next = SteadyNs() + qint64(m_intervalMs) * 1'000'000;
        while (!Stop.stop_requested() && SteadyNs() < next)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Clearing the mark keeps a probe that ended unanswered from making LongestWaitMs grow
    // forever.
    m_pendingSinceNs = 0;
}
