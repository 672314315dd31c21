#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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
