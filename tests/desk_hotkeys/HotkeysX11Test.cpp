#include "DeskFixture.h"
#include "EventPump.h"
#include "FormMain.h"
#include "HotkeysPage.h"
#include "SinkRecorder.h"
#include "TestLog.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxHotkey.h"
#include "VxListView.h"
#include "VxLog.h"
#include "VxMemo.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeySequenceEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

QString RunTool(const QString &Program, const QStringList &Args)
{
    QProcess process;
    process.start(Program, Args);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Presses keys as the keyboard does: they go to whichever window has the focus.
void PressKeys(const QString &Keys)
{
    RunTool(u"xdotool"_s, { u"key"_s, u"--clearmodifiers"_s, Keys });
}

// Another program's window, holding the focus while it is active.
class OtherWindow final
{
public:
    OtherWindow()
    {
        m_process.start(u"xmessage"_s, { u"-title"_s, Title, u"Another program"_s });
        m_id = RunTool(u"xdotool"_s,
                       { u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, Title });
    }
    ~OtherWindow()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    Q_DISABLE_COPY_MOVE(OtherWindow)

    // Gives it the focus; false when it never got it.
    bool activate()
    {
        if (m_id.isEmpty())
            return false;
        RunTool(u"xdotool"_s, { u"windowactivate"_s, u"--sync"_s, m_id });
        return pumpUntil(
            [this] {
                return RunTool(u"xdotool"_s, { u"getactivewindow"_s }) == m_id
                    && !QApplication::activeWindow();
            },
            10000);
    }

private:
    static inline const QString Title = u"orv-other-program"_s;
    QProcess m_process;
    QString m_id;
};

// A connection of its own to the X server: another client, as another program is.
class OtherClient final
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    { }
    ~OtherClient() { xcb_disconnect(m_connection); }
    Q_DISABLE_COPY_MOVE(OtherClient)

    // Grabs Ctrl+Alt and the key of Keysym on the root window, plain and with the lock keys.
    bool grab(xcb_keysym_t Keysym)
    {
        const xcb_keycode_t code = keycodeOf(Keysym);
        if (!code)
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const int lockStates[]
            = { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK };
        for (const int locks : lockStates) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(
                m_connection, 0, root, quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | locks), code,
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                std::free(error);
                return false;
            }
        }
        return true;
    }

    // Whether NumLock (the second modifier on the X server's usual map) is on.
    bool numLockOn()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_query_pointer_reply_t *reply
            = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, root), nullptr);
        const bool on = reply && (reply->mask & XCB_MOD_MASK_2);
        std::free(reply);
        return on;
    }

private:
    xcb_keycode_t keycodeOf(xcb_keysym_t Keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count),
            nullptr);
        xcb_keycode_t found = 0;
        if (map) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int i = 0; i < count * map->keysyms_per_keycode && !found; ++i) {
                if (syms[i] == Keysym)
                    found = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
            }
            std::free(map);
        }
        return found;
    }

    xcb_connection_t *m_connection = nullptr;
};

// The main window over a temporary program folder with one short document, speaking to a
// null sink of the test's own.
class HotkeysX11 : public testing::Test, public DeskFixture
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        if (!SinkRecorder::serverAvailable() || !m_sink.isValid())
            GTEST_SKIP() << "needs a PulseAudio server";
        InitGlobalHotkeys();
    }

    void TearDown() override
    {
        destroyWindow();
        DoneGlobalHotkeys();
    }

    TfrmMain &start()
    {
        const QString doc = writeFile(u"doc.txt"_s,
                                      "The quick brown fox jumps over the lazy dog. "
                                      "It runs far away into the woods and sleeps there.");
        TfrmMain &w = open({ doc });
        // The session lets a text go when its reading ends: it is noted as the reading starts.
        QObject::connect(&w.Session(), &TReadingSession::readStarted, &w, [this, &w] {
            lastRequest = w.Session().Speech().Text().join(QString()).trimmed();
        });
        w.show();
        return w;
    }

    // The text of the last request the window made, as the voice was given it.
    QString lastRequest;

    // Waits until the session reads (Reading) or is idle; whether it came to that.
    bool reads(bool Reading, int Ms = 10000)
    {
        return pumpUntil(
            [this, Reading] { return (window->Session().ReadType() != rtNone) == Reading; }, Ms);
    }

    QString monitor() const { return m_sink.monitor(); }

    // Ends the program and starts it again over the same folder, with config.ini as written.
    TfrmMain &restart()
    {
        const QString folder = AppDir;
        destroyWindow();
        DoneGlobalHotkeys();
        FinalizeCommonLibrary();
        QString error;
        EXPECT_TRUE(InitCommonLibrary(folder, &error)) << error.toStdString();
        InitGlobalHotkeys();
        return start();
    }

    // Gives the editor of the current document the keyboard.
    TMemo *focusEditor()
    {
        window->activateWindow();
        EXPECT_TRUE(pumpUntil([this] { return window->isActiveWindow(); }, 10000));
        TMemo *editor = window->CurEditor();
        editor->setFocus();
        EXPECT_TRUE(pumpUntil([editor] { return editor->hasFocus(); }, 10000));
        return editor;
    }

private:
    PrivateSink m_sink;
};

// The design's Ctrl+Alt shortcuts are system-wide: Speak and Stop work while another program
// has the focus, with NumLock off and on, and what is read is heard.
TEST_F(HotkeysX11, SpeakAndStopWorkFromAnotherProgram)
{
    TfrmMain &w = start();
    OtherWindow other;
    OtherClient client;
    for (const bool numLock : { false, true }) {
        SCOPED_TRACE(numLock ? "NumLock on" : "NumLock off");
        if (client.numLockOn() != numLock)
            PressKeys(u"Num_Lock"_s);
        ASSERT_EQ(client.numLockOn(), numLock);
        ASSERT_TRUE(other.activate());
        SinkRecorder recorder(path(numLock ? u"numlock.wav"_s : u"heard.wav"_s), monitor());
        ASSERT_TRUE(recorder.start());
        PressKeys(u"ctrl+alt+z"_s);
        ASSERT_TRUE(reads(true));
        EXPECT_EQ(w.Session().ReadType(), rtDoc);
        pumpFor(1500);
        PressKeys(u"ctrl+alt+c"_s);
        EXPECT_TRUE(reads(false));
        recorder.stop();
        EXPECT_GT(recorder.audibleSeconds(), 0.3);
    }
    if (client.numLockOn())
        PressKeys(u"Num_Lock"_s);
}

// A shortcut made not system-wide works only inside the window; any other shortcut can be
// made system-wide.
TEST_F(HotkeysX11, GlobalHotkeysSectionChoosesWhatWorksOutside)
{
    AppConfig->SetBool(u"actSpchTTS"_s, false, u"GlobalHotkeys"_s);
    AppConfig->SetBool(u"actFileOpen"_s, true, u"GlobalHotkeys"_s);
    TfrmMain &w = start();
    EXPECT_FALSE(ActionHasHotkey(w.actSpchTTS));
    EXPECT_TRUE(ActionHasHotkey(w.actFileOpen));
    EXPECT_TRUE(ActionHasHotkey(w.actSpchStop));
    OtherWindow other;
    ASSERT_TRUE(other.activate());

    PressKeys(u"ctrl+alt+z"_s);
    EXPECT_FALSE(reads(true, 1500));

    bool opened = false;
    whenModal<QFileDialog>([&opened](QFileDialog *Dialog) {
        opened = true;
        Dialog->reject();
    });
    PressKeys(u"ctrl+o"_s);
    EXPECT_TRUE(pumpUntil([&opened] { return opened; }, 10000));

    // Inside the window Ctrl+Alt+Z is Speak's shortcut still.
    w.activateWindow();
    ASSERT_TRUE(pumpUntil([&w] { return w.isActiveWindow(); }, 10000));
    PressKeys(u"ctrl+alt+z"_s);
    EXPECT_TRUE(reads(true));
    w.actSpchStop->trigger();
    EXPECT_TRUE(reads(false));
}

// A system-wide key pressed while the window has the focus runs its action once, not once for
// the hotkey and again for the window's shortcut; a checkable action toggles once. Hidden or
// minimised, the window still answers.
TEST_F(HotkeysX11, SystemWideKeyRunsItsActionOnceWhereverTheFocusIs)
{
    AppConfig->SetStr(u"actEditWordWrap"_s, u"Ctrl+Alt+W"_s, u"Hotkeys"_s);
    TfrmMain &w = start();
    ASSERT_TRUE(ActionHasHotkey(w.actEditWordWrap));
    w.activateWindow();
    ASSERT_TRUE(pumpUntil([&w] { return w.isActiveWindow(); }, 10000));
    int toggles = 0;
    QObject::connect(w.actEditWordWrap, &QAction::toggled, &w, [&toggles] { ++toggles; });
    PressKeys(u"ctrl+alt+w"_s);
    ASSERT_TRUE(pumpUntil([&toggles] { return toggles > 0; }, 10000));
    pumpFor(300);
    EXPECT_EQ(toggles, 1);

    w.showMinimized();
    PressKeys(u"ctrl+alt+w"_s);
    EXPECT_TRUE(pumpUntil([&toggles] { return toggles == 2; }, 10000));
    w.hide();
    PressKeys(u"ctrl+alt+z"_s);
    EXPECT_TRUE(reads(true));
    PressKeys(u"ctrl+alt+c"_s);
    EXPECT_TRUE(reads(false));
}

// Keys another program holds are not taken to be registered: the action keeps Tag 0 and its
// in-window shortcut, and the log says why.
TEST_F(HotkeysX11, KeysAnotherProgramHoldsAreNotRegistered)
{
    OtherClient client;
    ASSERT_TRUE(client.grab('z'));
    TfrmMain &w = start();
    EXPECT_FALSE(ActionHasHotkey(w.actSpchTTS));
    EXPECT_TRUE(ActionHasHotkey(w.actSpchStop));
    EXPECT_EQ(w.actSpchTTS->shortcut(), QKeySequence(u"Ctrl+Alt+Z"_s));
    const QString log = readLogText(AppDir + u"log.txt"_s);
    EXPECT_TRUE(log.contains(u"Ctrl+Alt+Z not registered: another program holds"_s))
        << log.toStdString();

    // The page shows Speak is not system-wide; asked to make it so, saving says the keys are
    // taken and the row stays clear, while the choice is kept for the next start.
    THotkeysPage page(w);
    page.LoadPage();
    QTreeWidgetItem *speak = page.lvHotkey->topLevelItem(int(w.actsMain.indexOf(w.actSpchTTS)));
    EXPECT_EQ(speak->checkState(0), Qt::Unchecked);
    speak->setCheckState(0, Qt::Checked);
    try {
        page.SavePage();
        ADD_FAILURE() << "saving keys another program holds did not fail";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"Ctrl+Alt+Z"_s)) << e.what();
    }
    EXPECT_EQ(speak->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(ActionHasHotkey(w.actSpchTTS));
    EXPECT_TRUE(AppConfig->GetBool(u"actSpchTTS"_s, false, u"GlobalHotkeys"_s));
}

// Speak moved to Ctrl+Alt+Q on the hotkeys page works from another program at once, Ctrl+Alt+Z
// no longer does, and so it stays after a restart.
TEST_F(HotkeysX11, SpeakMovedOnThePageWorksFromAnotherProgram)
{
    TfrmMain &w = start();
    const int row = int(w.actsMain.indexOf(w.actSpchTTS));
    {
        THotkeysPage page(w);
        page.LoadPage();
        page.show();
        page.lvHotkey->setCurrentItem(page.lvHotkey->topLevelItem(row));
        QTest::keyClick(page.hkMain, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(page.btnHotkey->isEnabled());
        page.btnHotkey->click();
        page.SavePage();
    }
    ASSERT_TRUE(AppConfig->UpdateFile());
    for (const bool restarted : { false, true }) {
        SCOPED_TRACE(restarted ? "after a restart" : "at once");
        TfrmMain &now = restarted ? restart() : w;
        EXPECT_EQ(now.actSpchTTS->shortcut(), QKeySequence(u"Ctrl+Alt+Q"_s));
        OtherWindow other;
        ASSERT_TRUE(other.activate());
        PressKeys(u"ctrl+alt+z"_s);
        EXPECT_FALSE(reads(true, 1500));
        PressKeys(u"ctrl+alt+q"_s);
        EXPECT_TRUE(reads(true));
        PressKeys(u"ctrl+alt+c"_s);
        EXPECT_TRUE(reads(false));
    }
}

// With letter echo on, a typed letter is heard; with word echo on, typing "Hello world "
// says "world" last.
TEST_F(HotkeysX11, TypingEchoIsHeard)
{
    SetOptChk(u"chkKeyToSpeech"_s, true);
    TfrmMain &w = start();
    w.actFileNew->trigger();
    focusEditor();
    {
        SinkRecorder recorder(path(u"letter.wav"_s), monitor());
        ASSERT_TRUE(recorder.start());
        RunTool(u"xdotool"_s, { u"type"_s, u"k"_s });
        ASSERT_TRUE(reads(true));
        EXPECT_TRUE(reads(false));
        recorder.stop();
        EXPECT_EQ(lastRequest, u"k"_s);
        EXPECT_GT(recorder.audibleSeconds(), 0.05);
    }
    w.actToolKeyToSpeech->trigger();
    w.actToolWordToSpeech->trigger();
    EXPECT_FALSE(GetOptChk(u"chkKeyToSpeech"_s, true));
    EXPECT_TRUE(GetOptChk(u"chkWordToSpeech"_s, false));
    {
        SinkRecorder recorder(path(u"word.wav"_s), monitor());
        ASSERT_TRUE(recorder.start());
        RunTool(u"xdotool"_s, { u"type"_s, u"Hello world "_s });
        ASSERT_TRUE(pumpUntil([this] { return lastRequest == u"world"_s; }, 10000))
            << lastRequest.toStdString();
        EXPECT_TRUE(reads(false));
        recorder.stop();
        EXPECT_EQ(w.CurEditor()->Text(), u"kHello world "_s);
        EXPECT_GT(recorder.audibleSeconds(), 0.1);
    }
}

} // namespace
