/*
 * Provides system-wide hotkeys on X11 by grabbing keys on the root window through Qt's own xcb
 * connection and reading the resulting events in a native event filter. A registration turns the
 * Qt combination into a keysym, then into a keycode of the current layout, and grabs it once per
 * lock-key state. m_grabs holds every registration with its keycode and lock masks; ungrab,
 * regrabAll and the destructor walk it to undo what was grabbed. A keyboard mapping change
 * triggers a full regrab, and press/release tracking makes each hold of a combination emit
 * activated once.
 */
#include "X11GlobalHotkeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdlib>
#include <xcb/xcb_keysyms.h>

using namespace Qt::StringLiterals;

namespace orv::hotkeys {

// regrabAll reports hotkeys lost to a layout change under this category.
Q_LOGGING_CATEGORY(lcHotkeys, "orv.hotkeys")

namespace {

// The modifiers compared on a key event, matching what xModifiers produces; the lock bits are left
// out so every lock variant of a grab matches the same entry.
constexpr quint16 kModifierMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// X keysyms of the keys a shortcut can name.
xcb_keysym_t keysymOf(QKeyCombination keys)
{
    const int key = keys.key();
    const bool keypad = keys.keyboardModifiers().testFlag(Qt::KeypadModifier);
    // Keypad digits and operators have keysyms of their own, e.g. keypad 7 gives 0xffb0 + 7 =
    // 0xffb7; other keypad keys fall through to the ordinary mapping below.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return 0xffb0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return 0xffaa;
        case Qt::Key_Plus:
            return 0xffab;
        case Qt::Key_Minus:
            return 0xffad;
        case Qt::Key_Period:
            return 0xffae;
        case Qt::Key_Slash:
            return 0xffaf;
        default:
            break;
        }
    }
    // Letters map to the lower-case keysym, e.g. Key_C gives 'a' + 2 = 'c'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'a' + (key - Qt::Key_A);
    // Function keys are consecutive on both sides, e.g. Key_F3 gives 0xffbe + 2 = 0xffc0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + (key - Qt::Key_F1);
    // Printable keys other than letters share their Latin-1 code.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return static_cast<xcb_keysym_t>(key);
    switch (key) {
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Pause:
        return 0xff13;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_Insert:
        return 0xff63;
    case Qt::Key_Delete:
        return 0xffff;
    default:
        // Zero means no keysym, which keycodeOf passes on as keycode 0 and grab turns into a
        // failed registration.
        return 0;
    }
}

// Only Shift, Control and Alt carry over; Meta and the keypad flag are dropped, e.g. Ctrl+Alt+P
// gives CONTROL | MOD_1.
quint16 xModifiers(QKeyCombination keys)
{
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    return mask;
}

} // namespace

std::unique_ptr<X11GlobalHotkeys> X11GlobalHotkeys::create(QObject *parent, QString *reason)
{
    // qGuiApp is null before the application object exists and the X11 interface is null on other
    // platforms; both end in the no-connection reason.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        *reason = u"no connection to the X server"_s;
        return nullptr;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // All grabs go to the first screen's root window.
    if (screens.rem == 0) {
        *reason = u"the X server has no screen"_s;
        return nullptr;
    }
    return std::unique_ptr<X11GlobalHotkeys>(
        new X11GlobalHotkeys(connection, screens.data->root, parent));
}

X11GlobalHotkeys::X11GlobalHotkeys(xcb_connection_t *connection, xcb_window_t root, QObject *parent)
    : GlobalHotkeys(parent)
    , m_connection(connection)
    , m_root(root)
{
    // From here every native event passes nativeEventFilter; the destructor removes the filter
    // again only while the application is still running.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotkeys::~X11GlobalHotkeys()
{
    // Once the application is going, Qt's X connection may already be closed; the server drops
    // a closed connection's grabs itself.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // Each entry is released for every lock variant it recorded.
    for (const Grab &entry : std::as_const(m_grabs))
        ungrab(entry, entry.locks.size());
    // xcb queues the ungrab requests; the flush sends them before the object goes.
    xcb_flush(m_connection);
}

quint16 X11GlobalHotkeys::numLockMask() const
{
    constexpr xcb_keysym_t kNumLock = 0xff7f;
    // A fresh keysym table is built on each call, so the answer follows the current layout.
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t *numLockCodes
        = symbols ? xcb_key_symbols_get_keycode(symbols, kNumLock) : nullptr;
    xcb_key_symbols_free(symbols);
    // No keycode produces NumLock, so there are no NumLock variants.
    if (!numLockCodes)
        return 0;
    quint16 mask = 0;
    xcb_get_modifier_mapping_reply_t *mapping = xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (mapping) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
        const int perModifier = mapping->keycodes_per_modifier;
        // Walks the eight modifier rows of the server's map, each keycodes_per_modifier long, and
        // takes the first row holding a NumLock keycode; NumLock in row 4 gives 1 << 4 = 0x10. The
        // outer loop stops once a mask is found.
        for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                // A zero entry in the modifier map is an empty slot and is skipped; the keycode
                // list ends at XCB_NO_SYMBOL.
                for (const xcb_keycode_t *n = numLockCodes; code && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code)
                        mask = static_cast<quint16>(1u << modifier);
                }
            }
        }
        // xcb hands back malloc'd replies, freed with free.
        std::free(mapping);
    }
    std::free(numLockCodes);
    return mask;
}

QList<quint16> X11GlobalHotkeys::lockVariants() const
{
    const quint16 numLock = numLockMask();
    // Plain and CapsLock always; NumLock and NumLock+CapsLock only when NumLock sits on a
    // modifier, so two or four variants.
    QList<quint16> variants { 0, XCB_MOD_MASK_LOCK };
    if (numLock) {
        variants.append(numLock);
        variants.append(static_cast<quint16>(numLock | XCB_MOD_MASK_LOCK));
    }
    return variants;
}

void X11GlobalHotkeys::ungrab(const Grab &grab, qsizetype variants)
{
    // Releases only the first 'variants' lock states, capped at what was recorded, so a grab that
    // failed partway undoes just the ones it took.
    for (qsizetype i = 0; i < std::min(variants, grab.locks.size()); ++i)
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | grab.locks.at(i));
}

xcb_keycode_t X11GlobalHotkeys::keycodeOf(QKeyCombination keys) const
{
    const xcb_keysym_t keysym = keysymOf(keys);
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t *codes
        = keysym && symbols ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    xcb_key_symbols_free(symbols);
    // The first keycode that produces the keysym is used; zero when the keysym is unknown or
    // absent from the layout.
    const xcb_keycode_t keycode = codes && codes[0] != XCB_NO_SYMBOL ? codes[0] : 0;
    std::free(codes);
    return keycode;
}

bool X11GlobalHotkeys::grab(Grab &grab, QString *error)
{
    // The keycode is looked up again on each grab, which is what lets regrabAll follow a layout
    // change.
    grab.keycode = keycodeOf(grab.keys);
    if (grab.keycode == 0) {
        *error = u"the keyboard has no key for this combination"_s;
        return false;
    }
    // Two entries on one keycode and modifier set could not be told apart in the event filter;
    // skipping the same id lets an entry pass while regrabAll grabs it again.
    for (const Grab &held : std::as_const(m_grabs)) {
        if (held.id != grab.id && held.keycode == grab.keycode
            && held.modifiers == grab.modifiers) {
            *error = u"the combination is registered already as hotkey %1"_s.arg(held.id);
            return false;
        }
    }
    // Every grab is checked: X refuses one that another client holds with BadAccess. The keys
    // reach the root window even while one of our own windows has the focus, as a system-wide
    // hotkey does.
    grab.locks = lockVariants();
    // The variants are recomputed for each grab, since NumLock's modifier row can change with the
    // mapping.
    for (qsizetype i = 0; i < grab.locks.size(); ++i) {
        const xcb_void_cookie_t cookie
            = xcb_grab_key_checked(m_connection, 0, m_root, grab.modifiers | grab.locks.at(i),
                                   grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // xcb_request_check waits for the server's answer to this request, so a refusal is known
        // before the next variant is sent.
        if (xcb_generic_error_t *failure = xcb_request_check(m_connection, cookie)) {
            const int code = failure->error_code;
            std::free(failure);
            // Variants 0 to i-1 were taken and are released; keycode 0 marks the entry as not
            // grabbed.
            ungrab(grab, i);
            xcb_flush(m_connection);
            grab.keycode = 0;
            *error = code == XCB_ACCESS
                ? u"another program holds this key combination"_s
                : u"the X server refused the key grab (error %1)"_s.arg(code);
            return false;
        }
    }
    return true;
}

bool X11GlobalHotkeys::registerHotkey(int id, QKeyCombination keys, QString *error)
{
    // Ids are unique among registrations; a refused registration leaves m_grabs unchanged.
    for (const Grab &held : std::as_const(m_grabs)) {
        if (held.id == id) {
            *error = u"hotkey id %1 is registered already"_s.arg(id);
            return false;
        }
    }
    Grab entry;
    entry.id = id;
    entry.keys = keys;
    entry.modifiers = xModifiers(keys);
    if (!grab(entry, error))
        return false;
    // Only an entry whose grab succeeded for every variant is added here.
    m_grabs.append(entry);
    return true;
}

void X11GlobalHotkeys::unregisterHotkey(int id)
{
    // An id not registered is ignored.
    for (qsizetype i = 0; i < m_grabs.size(); ++i) {
        if (m_grabs.at(i).id == id) {
            ungrab(m_grabs.at(i), m_grabs.at(i).locks.size());
            xcb_flush(m_connection);
            m_grabs.removeAt(i);
            return;
        }
    }
}

// A new keyboard layout moves keys to other key codes: grab every hotkey again where its key
// now is.
void X11GlobalHotkeys::regrabAll()
{
    // Every entry is released and zeroed before any is grabbed again, so a new keycode is never
    // refused as a duplicate of another hotkey's old one.
    for (Grab &entry : m_grabs) {
        ungrab(entry, entry.locks.size());
        entry.keycode = 0;
    }
    for (Grab &entry : m_grabs) {
        QString error;
        // A hotkey that cannot be grabbed stays in m_grabs with keycode 0, so it matches no event
        // and is tried again on the next mapping change.
        if (!grab(entry, &error))
            qCWarning(lcHotkeys) << "hotkey" << entry.id
                                 << "lost with the new keyboard layout:" << error;
    }
    xcb_flush(m_connection);
}

bool X11GlobalHotkeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Only xcb events are examined; all others pass through.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // XCB sets the high bit of response_type on events sent by SendEvent; masking it lets such
    // events compare by type too.
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto *mapping = static_cast<const xcb_mapping_notify_event_t *>(message);
        // Keyboard and modifier remaps trigger a regrab, pointer button remaps do not; returning
        // false lets Qt handle the change as well.
        if (mapping->request != XCB_MAPPING_POINTER && !m_grabs.isEmpty())
            regrabAll();
        return false;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    // Only events delivered to the root window come from these grabs; events for the program's own
    // windows go on to Qt.
    if (key->event != m_root)
        return false;
    // A hotkey acts once a press: a combination held past the keyboard's repeat delay would
    // otherwise skip sentence after sentence, or pause and resume again and again. The
    // release counts whatever modifiers are still down, as they may go up first.
    if (type == XCB_KEY_RELEASE) {
        // held is cleared by keycode alone, so releasing Ctrl before P still lets the next Ctrl+P
        // fire.
        for (Grab &grab : m_grabs) {
            if (grab.keycode == key->detail)
                grab.held = false;
        }
        m_releasedKey = key->detail;
        m_releasedAt = key->time;
    }
    // For example, a release and then a press of the same key, both stamped 5000, are a repeat
    // pair and do not fire.
    const bool repeated
        = type == XCB_KEY_PRESS && key->detail == m_releasedKey && key->time == m_releasedAt;
    for (Grab &grab : m_grabs) {
        if (grab.keycode != 0 && grab.keycode == key->detail
            && grab.modifiers == (key->state & kModifierMask)) {
            // held stays true until the release, so repeat presses that come without a release are
            // swallowed too.
            if (type == XCB_KEY_PRESS && !grab.held && !repeated)
                Q_EMIT activated(grab.id, grab.keys);
            if (type == XCB_KEY_PRESS)
                grab.held = true;
            // A matching event is consumed, so Qt does not also treat it as key input.
            return true;
        }
    }
    return false;
}

} // namespace orv::hotkeys
