#include "FileLock.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray ReadBytes(const QString &FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Utf16(const QString &Text)
{
    return QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
}

// A program folder of its own (a copy of orvdesk and config.def) and a runtime folder of its
// own, so the single-instance guard of other runs never interferes.
class DeskStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programDir.isValid() && m_runtimeDir.isValid());
        QFile::setPermissions(m_runtimeDir.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BIN_DIR "orvdesk"), Path(u"orvdesk"_s)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BIN_DIR "config.def"), Path(u"config.def"_s)));
    }

    void TearDown() override
    {
        for (QProcess *p : { &m_first, &m_second }) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    QString Path(const QString &Name) const { return m_programDir.filePath(Name); }

    void Start(QProcess &Process)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The sound server stays where the test's runtime folder has it, so no start-up message
        // about a missing one covers the window.
        const QString pulse = env.value(u"XDG_RUNTIME_DIR"_s) + u"/pulse/native"_s;
        if (!env.contains(u"PULSE_SERVER"_s) && QFile::exists(pulse))
            env.insert(u"PULSE_SERVER"_s, u"unix:"_s + pulse);
        env.insert(u"XDG_RUNTIME_DIR"_s, m_runtimeDir.path());
        env.remove(u"QT_QPA_PLATFORM"_s);
        Process.setProcessEnvironment(env);
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.start(Path(u"orvdesk"_s), { u"--from-test"_s });
        ASSERT_TRUE(Process.waitForStarted());
    }

    // Waits until the running instance has written its opening lines and listens.
    bool WaitUntilRunning(const QProcess &Process)
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && Process.state() == QProcess::Running) {
            if (ReadBytes(Path(u"log.txt"_s)).contains(Utf16(u"Memory: "_s))
                && QFile::exists(m_runtimeDir.filePath(u"orvanta.instance"_s)))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    void EndNormally(QProcess &Process)
    {
        ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
        ASSERT_TRUE(Process.waitForFinished(30000));
        EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Process.exitCode(), 0);
    }

    QTemporaryDir m_programDir;
    QTemporaryDir m_runtimeDir;
    QProcess m_first;
    QProcess m_second;
};

// xdotool's answer; empty when it failed or found nothing within its time.
QString Xdotool(const QStringList &Args)
{
    QProcess tool;
    tool.start(u"xdotool"_s, Args);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return tool.exitCode() == 0 ? QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed()
                                : QString();
}

// The first window of the process whose name matches Name, looked for until the deadline.
QString WindowOf(const QProcess &Process, const QString &Name, int TimeoutMs)
{
    const QDeadlineTimer deadline(TimeoutMs);
    for (;;) {
        const QString found = Xdotool({ u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                                        QString::number(Process.processId()), u"--name"_s, Name });
        if (!found.isEmpty())
            return found.split(u'\n').first();
        if (deadline.hasExpired() || Process.state() != QProcess::Running)
            return {};
        QThread::msleep(100);
    }
}

bool WaitFor(const std::function<bool()> &Condition, int TimeoutMs)
{
    const QDeadlineTimer deadline(TimeoutMs);
    while (!Condition() && !deadline.hasExpired())
        QThread::msleep(50);
    return Condition();
}

} // namespace

TEST_F(DeskStartup, SecondInstanceEndsAtOnceAndTouchesNothing)
{
    ASSERT_TRUE(QFile(Path(u"config.ini"_s)).open(QIODevice::WriteOnly));
    Start(m_first);
    ASSERT_TRUE(WaitUntilRunning(m_first));
    const QByteArray log = ReadBytes(Path(u"log.txt"_s));
    const QByteArray config = ReadBytes(Path(u"config.ini"_s));

    Start(m_second);
    ASSERT_TRUE(m_second.waitForFinished(2000));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);
    // The first instance goes on logging its main window's start-up; the second adds nothing.
    const QByteArray after = ReadBytes(Path(u"log.txt"_s));
    EXPECT_TRUE(after.startsWith(log));
    EXPECT_EQ(after.count(Utf16(u"Log for "_s)), 1);
    EXPECT_EQ(ReadBytes(Path(u"config.ini"_s)), config);
    EXPECT_EQ(m_first.state(), QProcess::Running);

    EndNormally(m_first);
    const QByteArray closed = ReadBytes(Path(u"log.txt"_s));
    ASSERT_GT(closed.size(), 4);
    EXPECT_TRUE(closed.startsWith("\xFF\xFE"));
    EXPECT_TRUE(closed.endsWith(Utf16(u"\r\n\r\nEnd of log\r\n"_s)));
    EXPECT_TRUE(
        closed.mid(2).startsWith(Utf16(u"Log for Orvanta 4.15.10.1202\r\nCommand line: "_s)));
    // Every line break is the pair 0D 00 0A 00.
    EXPECT_EQ(closed.count(QByteArray("\x0A\x00", 2)),
              closed.count(QByteArray("\x0D\x00\x0A\x00", 4)));
    EXPECT_EQ(closed.count(QByteArray("\x0D\x00", 2)),
              closed.count(QByteArray("\x0D\x00\x0A\x00", 4)));
}

TEST_F(DeskStartup, FreshFolderPersistsFromItsFirstRunAndACrashNeverBlocks)
{
    Start(m_first);
    ASSERT_TRUE(WaitUntilRunning(m_first));
    m_first.kill();
    ASSERT_TRUE(m_first.waitForFinished());
    EXPECT_FALSE(QFile::exists(Path(u"config.ini"_s)));

    // The crashed instance left its socket behind; the next start must still run.
    QFile::remove(Path(u"log.txt"_s));
    Start(m_second);
    ASSERT_TRUE(WaitUntilRunning(m_second));
    EndNormally(m_second);
    EXPECT_TRUE(ReadBytes(Path(u"log.txt"_s)).endsWith(Utf16(u"End of log\r\n"_s)));
    const QByteArray config = ReadBytes(Path(u"config.ini"_s));
    EXPECT_TRUE(config.contains("[frmOptions]\r\n")) << config.constData();
}

// The first instance is closed while it converts a large web page. Its conversion ends at once,
// and a start made while it ends is not handed to it: that start waits for the end, finds the
// files as the first one left them, and shows its own window. The first one is held in its end
// by the settings file's lock, which this test keeps for a while.
TEST_F(DeskStartup, CloseDuringAConversionEndsAndAStartMeanwhileShowsItsOwnWindow)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server with a window manager";
    // 240 MB of tiny tags in a single-byte code page: many seconds of work for the reader.
    const QString page = Path(u"page.html"_s);
    {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<body>");
        const QByteArray tags = QByteArray("<z\xE9>").repeated(1024 * 1024);
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(file.write(tags), tags.size());
    }
    Start(m_first);
    ASSERT_TRUE(WaitUntilRunning(m_first));
    const QString main = WindowOf(m_first, u"^Orvanta - "_s, 30000);
    ASSERT_FALSE(main.isEmpty()) << "the first instance shows no main window";
    Xdotool({ u"windowactivate"_s, u"--sync"_s, main });
    Xdotool({ u"key"_s, u"--clearmodifiers"_s, u"ctrl+o"_s });
    ASSERT_TRUE(WaitFor([&] { return Xdotool({ u"getactivewindow"_s }) != main; }, 10000))
        << "File > Open showed no dialog";
    QThread::msleep(500); // the dialog reads its folder first
    Xdotool({ u"type"_s, u"--delay"_s, u"5"_s, page });
    // The first Return may only close the name completer's list.
    for (int tries = 0; tries < 3 && Xdotool({ u"getactivewindow"_s }) != main; ++tries) {
        QThread::msleep(300);
        Xdotool({ u"key"_s, u"Return"_s });
        WaitFor([&] { return Xdotool({ u"getactivewindow"_s }) == main; }, 1500);
    }
    ASSERT_FALSE(WindowOf(m_first, u"^Orvanta$"_s, 10000).isEmpty())
        << "no conversion shows its progress";
    orv::system::FileLock settings;
    ASSERT_TRUE(settings.take(Path(u"config.ini.lock"_s), std::chrono::seconds(5)));
    ::kill(static_cast<pid_t>(m_first.processId()), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return WindowOf(m_first, u"^Orvanta"_s, 0).isEmpty(); }, 10000))
        << "the first instance's window stayed";
    Start(m_second);
    QThread::msleep(2000);
    settings.release();
    // The reader gave up its work at the close; without that the end waits for the whole page.
    EXPECT_TRUE(m_first.waitForFinished(5000)) << "the first instance went on converting";
    EXPECT_FALSE(WindowOf(m_second, u"^Orvanta"_s, 30000).isEmpty())
        << "the start during the close showed no window (exit code " << m_second.exitCode() << ")";
    if (m_first.state() != QProcess::NotRunning) {
        ASSERT_TRUE(m_first.waitForFinished(60000));
    }
    ASSERT_EQ(m_second.state(), QProcess::Running);
    // The second run began after the first had written its end.
    ASSERT_TRUE(WaitUntilRunning(m_second));
    EndNormally(m_second);
    const QByteArray log = ReadBytes(Path(u"log.txt"_s));
    EXPECT_EQ(log.count(Utf16(u"Log for "_s)), 1);
    EXPECT_EQ(log.count(Utf16(u"End of log"_s)), 1);
    EXPECT_FALSE(QFile::exists(Path(u"page.txt"_s)));
}
