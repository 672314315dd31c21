#include "VxInstance.h"
#include "VxLog.h"
#include "VxMainForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// This test process plays the running instance; a copy of orvdesk plays the second start.
class InstanceGuard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeDir.path()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BIN_DIR "orvdesk"),
                                m_programDir.filePath(u"orvdesk"_s)));
        ASSERT_TRUE(CheckPrevInstance());
        ASSERT_TRUE(QFile::exists(InstanceSocketPath()));
    }

    void TearDown() override
    {
        CloseInstanceGuard();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }

    // Starts the second instance and serves its request until it has ended.
    void StartSecondInstance()
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(m_programDir.filePath(u"orvdesk"_s), {});
        ASSERT_TRUE(second.waitForStarted());
        const QDeadlineTimer deadline(30000);
        while (second.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(second.state(), QProcess::NotRunning);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(m_programDir.filePath(u"log.txt"_s)));
        EXPECT_FALSE(QFile::exists(m_programDir.filePath(u"config.ini"_s)));
    }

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

struct TStrange
{
};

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
    PublishInstanceWindow(&main);
    StartSecondInstance();
    EXPECT_TRUE(WaitFor([&] { return main.isVisible(); }));

    QDialog dialog(&main);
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

TEST(ExceptionLogger, NamesMessageAndClass)
{
    QTemporaryDir dir;
    ASSERT_TRUE(OpenLog(dir.filePath(u"log.txt"_s)));
    try {
        throw std::runtime_error("disk on fire");
    } catch (...) {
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
    const QByteArray bytes = file.readAll().mid(2);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                            bytes.size() / 2);
    EXPECT_TRUE(
        text.startsWith(u"EXCEPTION| disk on fire [std::runtime_error]\r\n"
                        u"EXCEPTION| unknown exception [(anonymous namespace)::TStrange]\r\n"_s))
        << text.toStdString();
}
