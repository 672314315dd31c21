#pragma once

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// An X client that takes the clipboard and never answers a request for it, as a hung program
// does. It reads its events only to count the requests it ignored.
class SilentClipboardOwner
{
public:
    SilentClipboardOwner()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (!isValid())
            return;
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        m_clipboard = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        take();
    }
    ~SilentClipboardOwner() { xcb_disconnect(m_connection); }
    SilentClipboardOwner(const SilentClipboardOwner &) = delete;
    SilentClipboardOwner &operator=(const SilentClipboardOwner &) = delete;

    [[nodiscard]] bool isValid() const { return !xcb_connection_has_error(m_connection); }

    // Takes the clipboard again with a window of its own: a new owner for the others.
    void take()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, window, m_clipboard, XCB_CURRENT_TIME);
        // A round trip: the server has made it the owner before this returns.
        std::free(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    }

    // The requests for the clipboard it has ignored so far.
    int requestsIgnored()
    {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                ++m_ignored;
            std::free(event);
        }
        return m_ignored;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    int m_ignored = 0;
};
