/*
 * Runs the orvregsvr program as a child process on a copy of the band library. Each run gets a
 * registry root through ORV_REGISTRY_ROOT, normally the temporary registry of TempRegistryTest.
 * RunRegSvr returns the exit code and both output streams, and BandListed reads the toolbar list
 * back from that registry. The first test registers and then silently unregisters, checking what
 * is listed before and after. The second runs each failure case twice, plainly and with /s, and
 * expects exit code 1 both times but an error message only in the plain run.
 */
#include "BandLibrary.h"
#include "LibraryBytes.h"
#include "Registry.h"
#include "TempRegistry.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace {

struct RegSvrRun
{
    // The value stays -1 when the process times out or does not exit normally, so a hung or
    // crashed run fails both the check for 0 and the check for 1.
    int exitCode = -1;
    QString out;
    QString err;
};

// orvregsvr as a user runs it, without a display: messages go to the terminal.
RegSvrRun RunRegSvr(const QStringList &arguments, const QString &registryRoot)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORV_REGISTRY_ROOT"_s, registryRoot);
    // The offscreen Qt platform lets the tool start where no display exists.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORV_REGSVR), arguments);
    RegSvrRun run;
    // The wait is up to 120000 ms. On timeout or abnormal exit, the run is returned with no output
    // read.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool BandListed()
{
    TRegistry machine(HKEY_LOCAL_MACHINE, KEY_READ);
    // This is true only when both the toolbar key and the band's value under it exist; a missing
    // key gives false.
    return machine.OpenKeyReadOnly(u"\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"_s)
        && machine.ValueExists(u"{CFE40ED8-564E-4693-A9D9-80DB70C8E460}"_s);
}

} // namespace

class RegSvrTest : public TempRegistryTest
{
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // The library is copied into the test's own folder, so each test works on its own file.
        m_library = m_folder.filePath(u"orvband.so"_s);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BAND_LIBRARY), m_library));
    }

    QTemporaryDir m_folder;
    QString m_library;
};

TEST_F(RegSvrTest, RegistersAndUnregistersTheBand)
{
    RegSvrRun run = RunRegSvr({ m_library }, m_registry.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(u"DllRegisterServer"_s)) << run.out.toStdString();
    EXPECT_TRUE(BandListed());

    // /u unregisters and /s keeps the tool silent.
    run = RunRegSvr({ u"/u"_s, u"/s"_s, m_library }, m_registry.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << "/s says nothing";
    EXPECT_FALSE(BandListed());
    // Both the toolbar value and the class key must be gone.
    EXPECT_FALSE(TRegistry(HKEY_CLASSES_ROOT)
                     .KeyExists(u"\\CLSID\\{CFE40ED8-564E-4693-A9D9-80DB70C8E460}"_s));
}

// Every failure ends with 1 and, unless /s, says what failed.
TEST_F(RegSvrTest, ReportsEachFailure)
{
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    // No folder can be created beneath a regular file, so every registry write under this root
    // fails.
    const QString unwritable = notAFolder.fileName() + u"/registry"_s;
    // An interrupted copy, and a pipe no one writes into.
    const QString cut = m_folder.filePath(u"cut.so"_s);
    ASSERT_TRUE(WriteCutLibrary(m_library, cut));
    const QString pipe = m_folder.filePath(u"pipe.so"_s);
    // This makes a named pipe with owner read and write permission only. The tool is expected to
    // refuse it as not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case
    {
        const char *what;
        QStringList arguments;
        QString registry;
        QString said;
    };
    const Case cases[] = {
        { "no library", {}, m_registry.path(), u"Usage: orvregsvr"_s },
        { "two libraries", { m_library, m_library }, m_registry.path(), u"Usage: orvregsvr"_s },
        { "missing library",
          { m_folder.filePath(u"missing.so"_s) },
          m_registry.path(),
          u"failed to load"_s },
        { "not a band",
          { QStringLiteral(ORV_NOT_A_BAND) },
          m_registry.path(),
          u"entry point DllRegisterServer was not found"_s },
        { "registry not writable", { m_library }, unwritable, u"0x80004005"_s },
        { "library cut short", { cut }, m_registry.path(), u"cut short"_s },
        { "pipe", { pipe }, m_registry.path(), u"not a regular file"_s },
    };
    // Each case runs once plainly and once with /s put before its arguments, and both runs must
    // end with 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RegSvrRun run = RunRegSvr(c.arguments, c.registry);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        run = RunRegSvr(QStringList { u"/s"_s } + c.arguments, c.registry);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // No failing case may have left the band listed.
    EXPECT_FALSE(BandListed());
}
