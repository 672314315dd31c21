/*
 * Acts as a separate X client that owns CLIPBOARD and answers other clients' requests for it from
 * a thread of its own. Open connects, creates a hidden input-only window, interns the atoms and
 * starts Serve. SetText swaps the text under m_mutex and claims ownership. Serve replies to each
 * selection request until the window's DestroyNotify arrives, which the destructor triggers before
 * joining.
 */
#include "XClipboardOwner.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t *Conn, const char *Name)
{
    // Passing 0 for only_if_exists creates the atom if needed; a missing reply yields
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        Conn, xcb_intern_atom(Conn, 0, uint16_t(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

TXClipboardOwner::~TXClipboardOwner()
{
    // Open never called, or failed, leaves nothing to tear down.
    if (!m_conn)
        return;
    // Destroying the window wakes the serving thread with its notify event.
    xcb_destroy_window(m_conn, m_window);
    xcb_flush(m_conn);
    // The thread must finish with the connection before it is disconnected.
    if (m_thread.joinable())
        m_thread.join();
    xcb_disconnect(m_conn);
}

bool TXClipboardOwner::Open()
{
    m_conn = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, and that object still needs
    // xcb_disconnect.
    if (xcb_connection_has_error(m_conn)) {
        xcb_disconnect(m_conn);
        m_conn = nullptr;
        return false;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
    m_window = xcb_generate_id(m_conn);
    // Structure-notify on its own window is what delivers the DestroyNotify that ends Serve.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    m_clipboard = Atom(m_conn, "CLIPBOARD");
    m_targets = Atom(m_conn, "TARGETS");
    m_utf8 = Atom(m_conn, "UTF8_STRING");
    xcb_flush(m_conn);
    // Started last, because Serve compares requests against the interned atoms.
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void TXClipboardOwner::SetText(const QByteArray &Text)
{
    {
        std::lock_guard lock(m_mutex);
        m_text = Text;
    }
    xcb_set_selection_owner(m_conn, m_window, m_clipboard, XCB_CURRENT_TIME);
    // A reply comes after the server handled the request before it.
    std::free(xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, m_clipboard),
                                            nullptr));
}

void TXClipboardOwner::Serve()
{
    while (xcb_generic_event_t *event = xcb_wait_for_event(m_conn)) {
        // Clearing bit 0x80, the sent-event flag, lets events that arrived by SendEvent still
        // match.
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_DESTROY_NOTIFY) {
            std::free(event);
            return;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
            const xcb_atom_t property
                = request->property == XCB_ATOM_NONE ? request->target : request->property;
            xcb_selection_notify_event_t notify {};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = property;
            if (request->target == m_targets) {
                const xcb_atom_t offered[] = { m_targets, m_utf8, XCB_ATOM_STRING };
                xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                    XCB_ATOM_ATOM, 32, 3, offered);
            } else if (request->target == m_utf8 || request->target == XCB_ATOM_STRING) {
                std::lock_guard lock(m_mutex);
                // Held while reading m_text, so SetText cannot replace it mid-copy.
                xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                    request->target, 8, uint32_t(m_text.size()),
                                    m_text.constData());
            } else {
                // A None property in the notify tells the requestor its target was refused.
                notify.property = XCB_ATOM_NONE;
            }
            xcb_send_event(m_conn, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&notify));
            xcb_flush(m_conn);
        }
        std::free(event);
    }
}
