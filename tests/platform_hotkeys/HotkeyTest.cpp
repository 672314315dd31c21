/*
 * Drives the global hotkey functions against a live X server. Each fixture test registers a
 * QAction's shortcut for a window, presses keys with xdotool and counts the THotkeyEvents that
 * reach the window. The fixture opens a log and starts the hotkey machinery before each test and
 * stops them afterwards, and each test unregisters its actions before that. Some tests grab keys
 * or change the keyboard mapping from a second xcb connection to see how registration reacts. The
 * last test checks the global atom table on its own.
 */
#include "TestLog.h"
#include "VxHotkey.h"
#include "VxLog.h"

#include <QAction>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace Qt::StringLiterals;

namespace {

// Records the hotkey events posted to it.
class HotkeyWindow final : public QWidget
{
public:
    QList<std::tuple<int, int, int>> received;

protected:
    bool event(QEvent *e) override
    {
        // Hotkey events are consumed here and not passed on; every other event goes to QWidget.
        if (e->type() == THotkeyEvent::eventType()) {
            const auto *hotkey = static_cast<THotkeyEvent *>(e);
            received.append({ hotkey->id(), hotkey->modifiers(), hotkey->virtualKey() });
            return true;
        }
        return QWidget::event(e);
    }
};

void xdotool(const QStringList &args)
{
    // ASSERT_EQ inside a helper returns only from the helper, so a failed xdotool run fails the
    // test but does not stop it.
    ASSERT_EQ(QProcess::execute(u"xdotool"_s, args), 0);
}

// Presses keys through the X server and waits, with a bound, for the window to hear of it.
bool pressAndWait(HotkeyWindow &window, const QString &keys, int boundMs = 5000)
{
    // Success means the list grew past this count, so events received before this press cannot
    // count for it.
    const qsizetype before = window.received.size();
    xdotool({ u"key"_s, keys });
    QEventLoop loop;
    QTimer poll;
    // The list is polled every 10 ms because HotkeyWindow emits no signal. The single shot quits
    // the loop after boundMs if nothing arrives.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (window.received.size() > before)
            loop.quit();
    });
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    poll.start(10);
    loop.exec();
    return window.received.size() > before;
}

class HotkeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without DISPLAY there is no X server to grab keys on, so the test is skipped instead of
        // failing.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(m_dir.isValid());
        // The log goes into the test's own temporary directory, so log() reads only this test's
        // lines. It is opened before InitGlobalHotkeys and closed after DoneGlobalHotkeys.
        ASSERT_TRUE(OpenLog(m_dir.filePath(u"log.txt"_s)));
        InitGlobalHotkeys();
    }
    void TearDown() override
    {
        DoneGlobalHotkeys();
        CloseLog();
    }

    QString log() const { return readLogText(m_dir.filePath(u"log.txt"_s)); }

    QTemporaryDir m_dir;
    HotkeyWindow m_window;
};

TEST_F(HotkeyTest, FiresWhateverTheLockKeysSay)
{
    QAction action(u"Speak"_s);
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    RegisterActionHotkey(&action, &m_window);
    ASSERT_TRUE(ActionHasHotkey(&action));
    const int id = ActionTag(&action);
    // The id is the atom made from the prefix and the shortcut's text, counted from
    // kFirstStringAtom.
    EXPECT_EQ(id, GlobalFindAtom(u"OrvantaCtrl+Alt+Z"_s) - kFirstStringAtom);

    ASSERT_TRUE(pressAndWait(m_window, u"ctrl+alt+z"_s));
    EXPECT_EQ(m_window.received.last(), std::make_tuple(id, MOD_CONTROL | MOD_ALT, int('Z')));

    // Each lock key is toggled on, the combination pressed, and the lock toggled back before the
    // check, so a failure does not leave the lock on for later presses.
    for (const QString &lockKey : { u"Num_Lock"_s, u"Caps_Lock"_s }) {
        xdotool({ u"key"_s, lockKey });
        const bool fired = pressAndWait(m_window, u"ctrl+alt+z"_s);
        xdotool({ u"key"_s, lockKey });
        EXPECT_TRUE(fired) << qPrintable(lockKey);
    }
    // Other modifiers are not the hotkey: X delivers events in order, so only the second press
    // of this pair may arrive.
    const qsizetype heard = m_window.received.size();
    xdotool({ u"key"_s, u"ctrl+shift+alt+z"_s });
    ASSERT_TRUE(pressAndWait(m_window, u"ctrl+alt+z"_s));
    EXPECT_EQ(m_window.received.size(), heard + 1);

    // Unregistering frees the atom, and the same action can then register again.
    UnregisterActionHotkey(&action, &m_window);
    EXPECT_FALSE(ActionHasHotkey(&action));
    EXPECT_EQ(GlobalFindAtom(u"OrvantaCtrl+Alt+Z"_s), 0);
    RegisterActionHotkey(&action, &m_window);
    ASSERT_TRUE(ActionHasHotkey(&action));
    EXPECT_TRUE(pressAndWait(m_window, u"ctrl+alt+z"_s));
    UnregisterActionHotkey(&action, &m_window);
}

TEST_F(HotkeyTest, KeysAnotherClientHoldsAreLoggedAsFailed)
{
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    // A second connection counts as another client, so its grab on the root window competes with
    // this program's own.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    // Hold Ctrl+Alt+Q from the other connection.
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(other);
    // xcb-keysyms allocates the returned array, so it is released with free. Only the first
    // keycode for 'q' is grabbed.
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, 'q');
    xcb_key_symbols_free(symbols);
    ASSERT_NE(codes, nullptr);
    const xcb_keycode_t q = codes[0];
    std::free(codes);
    // The checked request makes a failed grab visible here; a null error means the other client
    // now holds Ctrl+Alt+Q.
    xcb_generic_error_t *error = xcb_request_check(
        other,
        xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, q,
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    QAction action(u"Stop"_s);
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
    RegisterActionHotkey(&action, &m_window);
    EXPECT_FALSE(ActionHasHotkey(&action));
    EXPECT_TRUE(log().contains(
        u"EXCEPTION| CreateGlobalHotkey: Ctrl+Alt+Q not registered: another program holds this key combination"_s))
        << qPrintable(log());
    // Nothing of the failed registration stays behind.
    EXPECT_EQ(GlobalFindAtom(u"OrvantaCtrl+Alt+Q"_s), 0);
    xcb_disconnect(other);

    // Once the other client lets go, the same keys register.
    RegisterActionHotkey(&action, &m_window);
    EXPECT_TRUE(ActionHasHotkey(&action));
    UnregisterActionHotkey(&action, &m_window);
}

TEST_F(HotkeyTest, OneCombinationServesOneAction)
{
    QAction first(u"First"_s);
    QAction second(u"Second"_s);
    QAction none(u"None"_s);
    first.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    second.setShortcut(first.shortcut());
    RegisterActionHotkey(&first, &m_window);
    // The second action asks for the combination the first already holds, so it is refused. The
    // action named none has no shortcut, so it gets nothing.
    RegisterActionHotkey(&second, &m_window);
    RegisterActionHotkey(&none, &m_window);
    EXPECT_TRUE(ActionHasHotkey(&first));
    EXPECT_FALSE(ActionHasHotkey(&second));
    EXPECT_FALSE(ActionHasHotkey(&none));
    // Releasing the second action (which holds nothing) leaves the first one's hotkey working.
    UnregisterActionHotkey(&second, &m_window);
    EXPECT_TRUE(pressAndWait(m_window, u"ctrl+alt+x"_s));
    UnregisterActionHotkey(&first, &m_window);
}

// A combination held well past the keyboard's repeat delay acts once, whether the key or the
// modifiers go up first, and the next press acts again. X delivers events in order, so once
// that press is heard every repeat before it has been seen.
TEST_F(HotkeyTest, ActsOncePerPressHoweverLongHeld)
{
    QAction action(u"Forward"_s);
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    RegisterActionHotkey(&action, &m_window);
    ASSERT_TRUE(ActionHasHotkey(&action));
    // Holds the keys for 1.5 s while the event loop runs, so any repeats of the key can reach the
    // window during the hold.
    const auto hold = [] {
        xdotool({ u"keydown"_s, u"ctrl+alt+z"_s });
        QEventLoop loop;
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
    };
    hold();
    // After the first hold z is released before the modifiers; after the second hold the modifiers
    // go up first.
    xdotool({ u"keyup"_s, u"z"_s });
    xdotool({ u"keyup"_s, u"ctrl+alt"_s });
    hold();
    xdotool({ u"keyup"_s, u"ctrl+alt"_s });
    xdotool({ u"keyup"_s, u"z"_s });
    ASSERT_TRUE(pressAndWait(m_window, u"ctrl+alt+z"_s));
    // Two holds and one press make three events; a repeat counted during a hold would make more.
    EXPECT_EQ(m_window.received.size(), 3);
    UnregisterActionHotkey(&action, &m_window);
}

// A new keyboard layout that moves "z" to another key keeps Ctrl+Alt+Z working.
TEST_F(HotkeyTest, FollowsTheKeyToItsNewKeyCode)
{
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_setup_t *setup = xcb_get_setup(other);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        other, xcb_get_keyboard_mapping(other, setup->min_keycode, count), nullptr);
    ASSERT_NE(mapping, nullptr);
    const int perKey = mapping->keysyms_per_keycode;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
    int zKey = 0;
    int spareKey = 0;
    // Row i of the mapping belongs to keycode min_keycode + i. zKey is the first keycode whose
    // first keysym is 'z'. spareKey is the last keycode with no keysyms at all, so it is free to
    // take z's row.
    for (int i = 0; i < count; ++i) {
        const xcb_keysym_t *row = syms + i * perKey;
        if (row[0] == 'z' && zKey == 0)
            zKey = setup->min_keycode + i;
        if (std::all_of(row, row + perKey, [](xcb_keysym_t s) { return s == 0; }))
            spareKey = setup->min_keycode + i;
    }
    ASSERT_NE(zKey, 0);
    ASSERT_NE(spareKey, 0);
    // z's row is copied before the reply is freed, because syms points into the reply.
    const std::vector<xcb_keysym_t> zRow(syms + (zKey - setup->min_keycode) * perKey,
                                         syms + (zKey - setup->min_keycode + 1) * perKey);
    const std::vector<xcb_keysym_t> emptyRow(perKey, 0);
    std::free(mapping);
    // Each remap rewrites the row of a single keycode; the requests are only sent at xcb_flush.
    const auto remap = [&](int keycode, const std::vector<xcb_keysym_t> &row) {
        xcb_change_keyboard_mapping(other, 1, static_cast<xcb_keycode_t>(keycode),
                                    static_cast<uint8_t>(perKey), row.data());
    };

    QAction action(u"Speak"_s);
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    RegisterActionHotkey(&action, &m_window);
    ASSERT_TRUE(ActionHasHotkey(&action));
    // z's keysyms move to the spare key and z's old key is emptied, so 'z' now lives only at
    // spareKey.
    remap(spareKey, zRow);
    remap(zKey, emptyRow);
    xcb_flush(other);
    // The layout change reaches us on its own time: press until it is heard, a bounded number
    // of times.
    bool heard = false;
    // At most 20 tries of 250 ms each, which bounds the wait at about 5 s.
    for (int attempt = 0; attempt < 20 && !heard; ++attempt)
        heard = pressAndWait(m_window, u"ctrl+alt+z"_s, 250);
    // The layout is put back before the result is checked, so a failure does not leave later tests
    // with z moved.
    remap(zKey, zRow);
    remap(spareKey, emptyRow);
    xcb_flush(other);
    xcb_disconnect(other);
    EXPECT_TRUE(heard);
    UnregisterActionHotkey(&action, &m_window);
}

TEST(GlobalAtoms, CountReferencesAndNeverGiveIdZero)
{
    const ATOM atom = GlobalAddAtom(u"Orvanta test atom"_s);
    ASSERT_GT(atom, kFirstStringAtom);
    // Names match without regard to case. The same atom comes back with its count raised to two,
    // and the name keeps its first spelling.
    EXPECT_EQ(GlobalAddAtom(u"ORVANTA TEST ATOM"_s), atom);
    EXPECT_EQ(GlobalGetAtomName(atom), u"Orvanta test atom"_s);
    // A delete that succeeds returns 0. The second delete drops the last reference, and a further
    // delete returns the atom itself.
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalFindAtom(u"orvanta test atom"_s), atom);
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalFindAtom(u"orvanta test atom"_s), 0);
    EXPECT_EQ(GlobalDeleteAtom(atom), atom);
    EXPECT_EQ(GlobalAddAtom(QString()), 0);

    // Every slot handed out lies above the first string atom, up to a full table.
    QList<ATOM> atoms;
    // Adds distinct names until GlobalAddAtom returns 0 for a full table. With every id above
    // kFirstStringAtom up to 0xFFFF in use, that is 0xFFFF - kFirstStringAtom atoms.
    for (ATOM a = GlobalAddAtom(u"a0"_s); a != 0; a = GlobalAddAtom(u"a%1"_s.arg(atoms.size()))) {
        EXPECT_GT(a, kFirstStringAtom);
        atoms.append(a);
    }
    EXPECT_EQ(atoms.size(), 0xFFFF - kFirstStringAtom);
    for (const ATOM a : atoms)
        GlobalDeleteAtom(a);
}

} // namespace
