/*
 * Runs the single-instance guard inside this test process and checks how it answers other starts
 * and other clients. SetUp points XDG_RUNTIME_DIR at a private folder before CheckPrevInstance, so
 * the guard's socket is made there, and TearDown closes the guard before restoring the variable.
 * StartSecondInstance launches a copied orvdesk and keeps this process's events moving while it
 * runs, so the guard here can serve its request. The second start must then end with code 0 and
 * leave no log or settings file in its own folder. A separate test checks that LogCurrentException
 * writes both the message and the thrown type into the log.
 */
#include "VxInstance.h"
#include "VxLog.h"
#include "VxMainForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLocalSocket>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// This test process plays the running instance; a copy of orvdesk plays the second start.
class InstanceGuard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved so TearDown can put it back for the later tests in this process.
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Set before CheckPrevInstance, so this run's socket lands in the private folder and no
        // other guard on the machine is found.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeDir.path()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BIN_DIR "orvdesk"),
                                m_programDir.filePath(u"orvdesk"_s)));
        // This process becomes the running instance here; the check must succeed and leave the
        // socket file at InstanceSocketPath.
        ASSERT_TRUE(CheckPrevInstance());
        ASSERT_TRUE(QFile::exists(InstanceSocketPath()));
    }

    void TearDown() override
    {
        // Closed before the variable is restored; the QTemporaryDir members are destroyed after
        // TearDown and take the socket's folder with them.
        CloseInstanceGuard();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }

    // Starts the second instance and serves its request until it has ended.
    void StartSecondInstance()
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // No environment is set, so the child inherits the XDG_RUNTIME_DIR changed in SetUp and
        // finds this process's socket.
        second.start(m_programDir.filePath(u"orvdesk"_s), {});
        ASSERT_TRUE(second.waitForStarted());
        const QDeadlineTimer deadline(30000);
        // processEvents rather than waitForFinished: a blocking wait would stall this process's
        // event loop, and the request could go unanswered until the deadline.
        while (second.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(second.state(), QProcess::NotRunning);
        EXPECT_EQ(second.exitCode(), 0);
        // The second start hands over to this instance and ends, so it must create neither a log
        // nor settings in its program folder.
        EXPECT_FALSE(QFile::exists(m_programDir.filePath(u"log.txt"_s)));
        EXPECT_FALSE(QFile::exists(m_programDir.filePath(u"config.ini"_s)));
    }

    // Polls Condition while processing events for up to 10 seconds, then returns one last check,
    // so a condition met right at the deadline still counts.
    static bool WaitFor(const std::function<bool()> &Condition)
    {
        const QDeadlineTimer deadline(10000);
        while (!Condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return Condition();
    }

    QTemporaryDir m_programDir;
    QTemporaryDir m_runtimeDir;
    QByteArray m_oldRuntime;
};

// An exception type with no what(), thrown below; the log line must call it an unknown exception
// and still name its class.
struct TStrange
{
};

// Counts WindowActivate events on the object it is installed on; returning false lets each event
// reach its target unchanged.
class TActivations final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::WindowActivate)
            ++m_count;
        return false;
    }
    int m_count = 0;
};

} // namespace

TEST_F(InstanceGuard, HiddenMainWindowThenItsModalDialogComeForward)
{
    QMainWindow main;
    main.setWindowTitle(u"main"_s);
    // The window is never shown here, so only the guard's answer to the second start can make it
    // visible.
    PublishInstanceWindow(&main);
    StartSecondInstance();
    EXPECT_TRUE(WaitFor([&] { return main.isVisible(); }));

    QDialog dialog(&main);
    // open() shows the dialog window-modal over main; main is then minimized, so the next raise
    // must restore main and still show the dialog.
    dialog.open();
    main.showMinimized();
    ASSERT_TRUE(WaitFor([&] { return main.isMinimized(); }));
    // Other tests share the X server and may take the focus later: record the activation.
    TActivations activations;
    dialog.installEventFilter(&activations);
    StartSecondInstance();
    EXPECT_TRUE(WaitFor([&] { return !main.isMinimized() && dialog.isVisible(); }));
    EXPECT_TRUE(WaitFor([&] { return activations.m_count > 0; }));
}

// Any program of the user may connect: one that sends an endless line is cut off long before
// its bytes are all taken, as are clients beyond the few served at once and clients that only
// linger; a second start is still answered afterwards.
TEST_F(InstanceGuard, CutsOffEndlessLinesAndTooManyOrLingeringClients)
{
    QLocalSocket flood;
    flood.connectToServer(InstanceSocketPath());
    ASSERT_TRUE(WaitFor([&] { return flood.state() == QLocalSocket::ConnectedState; }));
    qint64 written = 0;
    QObject::connect(&flood, &QLocalSocket::bytesWritten, &flood,
                     [&written](qint64 bytes) { written += bytes; });
    const QByteArray block(1024 * 1024, 'x');
    for (int i = 0; i < 64; ++i)
        flood.write(block);
    // 64 MiB with no newline: the guard must drop the connection while most of it is still unsent.
    EXPECT_TRUE(WaitFor([&] { return flood.state() == QLocalSocket::UnconnectedState; }));
    // What the kernel's socket buffers took, far from all of it.
    EXPECT_LT(written, 16 * block.size());

    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(InstanceSocketPath());
    }
    const auto connectedCount = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto &socket) {
            return socket->state() == QLocalSocket::ConnectedState;
        });
    };
    // Of the 20 silent clients at most 8 may stay connected together, and in time none, since none
    // of them ever sends a line.
    EXPECT_TRUE(WaitFor([&] { return connectedCount() <= 8; }));
    EXPECT_TRUE(WaitFor([&] { return connectedCount() == 0; }));

    QLocalSocket asker;
    asker.connectToServer(InstanceSocketPath());
    // After all the dropped clients, a well-formed request still gets the one-line answer.
    asker.write("raise\n");
    EXPECT_TRUE(WaitFor([&] { return asker.canReadLine(); }));
    EXPECT_EQ(asker.readLine(), QByteArray("ok\n"));
}

TEST(ExceptionLogger, NamesMessageAndClass)
{
    QTemporaryDir dir;
    ASSERT_TRUE(OpenLog(dir.filePath(u"log.txt"_s)));
    try {
        throw std::runtime_error("disk on fire");
    } catch (...) {
        // Called from inside catch (...), so the logger has to find the active exception itself.
        LogCurrentException(nullptr);
    }
    try {
        throw TStrange();
    } catch (...) {
        LogCurrentException(nullptr);
    }
    CloseLog();
    QFile file(dir.filePath(u"log.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Skips the two bytes that open the log, then reads the rest as UTF-16 in two-byte units; an
    // odd trailing byte would be dropped by the division.
    const QByteArray bytes = file.readAll().mid(2);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                            bytes.size() / 2);
    // Only the start is compared, so whatever CloseLog appends after these two lines does not
    // matter.
    EXPECT_TRUE(
        text.startsWith(u"EXCEPTION| disk on fire [std::runtime_error]\r\n"
                        u"EXCEPTION| unknown exception [(anonymous namespace)::TStrange]\r\n"_s))
        << text.toStdString();
}
