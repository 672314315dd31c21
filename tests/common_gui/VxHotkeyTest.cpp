#include "VxHotkey.h"

#include "TestLog.h"
#include "VxLog.h"

#include <QAction>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Without an X session no hotkey is taken to work: the log says why and the action keeps Tag 0.
TEST(HotkeysWithoutX11, RegistrationFailsAndSaysWhy)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(u"log.txt"_s);
    ASSERT_TRUE(OpenLog(logPath));
    InitGlobalHotkeys();
    QWidget window;
    QAction speak(u"Speak"_s);
    speak.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    QAction none(u"None"_s);
    RegisterActionHotkey(&speak, &window);
    RegisterActionHotkey(&none, &window);
    EXPECT_FALSE(ActionHasHotkey(&speak));
    EXPECT_FALSE(ActionHasHotkey(&none));
    UnregisterActionHotkey(&speak, &window);
    DoneGlobalHotkeys();
    CloseLog();
    const QString log = readLogText(logPath);
    EXPECT_TRUE(
        log.contains(u"Global hotkeys not available: system-wide hotkeys need an X11 session"_s))
        << qPrintable(log);
    EXPECT_TRUE(log.contains(u"EXCEPTION| CreateGlobalHotkey: Ctrl+Alt+Z not registered: "_s))
        << qPrintable(log);
    // An action without a shortcut is no failure.
    EXPECT_EQ(log.count(u"CreateGlobalHotkey"_s), 1);
}

} // namespace
