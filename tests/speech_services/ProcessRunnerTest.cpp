/*
 * Tests the program runner through RunAndWait, RunProgram and FindProgram. RunAndWait returns a
 * process's exit code, or -1 when the program cannot start or is killed by a signal. RunProgram
 * takes TRunOptions for output handling, a timeout, an output bound and resource limits, and
 * returns a TRunResult whose fields the tests check. Every test runs a real system program such as
 * sh, printf or sleep. The ProgramFolder fixture writes shell scripts into a temporary directory
 * that is passed as the program folder, and holds a ScopedEnv on PATH for the tests that change
 * it.
 */
#include "ProcessRunner.h"

#include "ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the exit-code table: a program name given as Latin-1, its arguments, and the code
// RunAndWait must return.
struct ExitCase
{
    const char *program;
    QStringList args;
    int exitCode;
};

class RunAndWaitExit : public ::testing::TestWithParam<ExitCase>
{
};

TEST_P(RunAndWaitExit, ReturnsTheExitCode)
{
    const ExitCase &c = GetParam();
    // The empty third argument gives RunAndWait no program folder to search.
    EXPECT_EQ(RunAndWait(QString::fromLatin1(c.program), c.args, QString()), c.exitCode);
}

// The cases cover exit codes 0, 1, 3 and 7, a name not on PATH, a path that does not exist, and a
// shell killing itself; in the last three, -1 means there is no exit code.
INSTANTIATE_TEST_SUITE_P(Programs, RunAndWaitExit,
                         ::testing::Values(ExitCase { "true", {}, 0 }, ExitCase { "false", {}, 1 },
                                           ExitCase { "sh", { u"-c"_s, u"exit 3"_s }, 3 },
                                           ExitCase { "/bin/sh", { u"-c"_s, u"exit 7"_s }, 7 },
                                           ExitCase { "orv-no-such-program", {}, -1 },
                                           ExitCase { "/nonexistent/folder/true", {}, -1 },
                                           // ended by a signal: no exit code of its own
                                           ExitCase { "sh", { u"-c"_s, u"kill -9 $$"_s }, -1 }));

// Arguments reach the program one by one, whatever characters they hold.
TEST(ProcessRunner, ArgumentsAreNeverInterpretedByAShell)
{
    // A shell would split, expand or run each of these, and the empty last argument must still
    // arrive and print as [].
    const QStringList args { u"a b"_s, u"\"q\""_s, u"$HOME"_s, u"`id`"_s, u"x;y"_s, u""_s };
    TRunOptions options;
    options.output = TRunOutput::Capture;
    // printf reuses its format for each argument, so every argument prints on its own bracketed
    // line.
    const TRunResult r = RunProgram(u"printf"_s, QStringList { u"[%s]\\n"_s } + args, options);
    ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
    EXPECT_EQ(r.output, QByteArray("[a b]\n[\"q\"]\n[$HOME]\n[`id`]\n[x;y]\n[]\n"));
}

TEST(ProcessRunner, CapturesLargeOutputWithoutBlocking)
{
    TRunOptions options;
    options.output = TRunOutput::Capture;
    options.timeoutMs = 60000;
    // Far more than a pipe buffer on both streams.
    const TRunResult r = RunProgram(
        u"sh"_s, { u"-c"_s, u"head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2; exit 4"_s },
        options);
    // Unless both pipes are drained while the program runs, it blocks on a full pipe and the run
    // ends by timeout instead.
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 4);
    // Only standard output is captured, so the 3,000,000 bytes written to standard error are not
    // counted.
    EXPECT_EQ(r.output.size(), 3000000);
}

TEST(ProcessRunner, WritesOutputToAFile)
{
    QTemporaryDir dir;
    TRunOptions options;
    options.output = TRunOutput::File;
    options.outputFile = dir.filePath(u"out.txt"_s);
    // The é reaches the file as the two UTF-8 bytes C3 A9.
    const TRunResult r = RunProgram(u"printf"_s, { u"caf\u00e9"_s }, options);
    ASSERT_TRUE(r.succeeded());
    QFile file(options.outputFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("caf\xc3\xa9"));
}

TEST(ProcessRunner, DiscardedOutputIsNotKept)
{
    TRunOptions options;
    const TRunResult r = RunProgram(u"echo"_s, { u"hello"_s }, options);
    EXPECT_TRUE(r.succeeded());
    EXPECT_TRUE(r.output.isEmpty());
}

TEST(ProcessRunner, KillsAProgramThatOutlivesItsTimeOut)
{
    TRunOptions options;
    // A 200 ms timeout against a 30 s sleep forces the run to end by timeout, with no exit code
    // and an error text.
    options.timeoutMs = 200;
    const TRunResult r = RunProgram(u"sleep"_s, { u"30"_s }, options);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(r.succeeded());
}

class ProgramFolder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    void writeScript(const QString &name, const QByteArray &body, bool executable = true)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        // Without ExeOwner the file exists but must not be chosen as the program to run.
        file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       : QFile::ReadOwner | QFile::WriteOwner);
    }

    QTemporaryDir m_dir;
    ScopedEnv m_path { "PATH" };
};

TEST_F(ProgramFolder, IsSearchedBeforePath)
{
    // The script named true exits 9 where the system true exits 0, so a result of 9 shows the
    // folder was searched first.
    writeScript(u"true"_s, "exit 9");
    EXPECT_EQ(RunAndWait(u"true"_s, {}, m_dir.path()), 9);
    EXPECT_EQ(FindProgram(u"true"_s, m_dir.path()), m_dir.filePath(u"true"_s));
}

TEST_F(ProgramFolder, NonExecutableFileIsPassedOver)
{
    writeScript(u"true"_s, "exit 9", false);
    // The non-executable script is skipped and the system true from PATH runs, giving 0.
    EXPECT_EQ(RunAndWait(u"true"_s, {}, m_dir.path()), 0);
}

TEST_F(ProgramFolder, EmptyPathFindsOnlyTheProgramFolder)
{
    writeScript(u"mine"_s, "exit 5");
    // With PATH empty, sh cannot be found at all, while the script in the program folder still
    // runs.
    qputenv("PATH", "");
    EXPECT_EQ(FindProgram(u"sh"_s, m_dir.path()), QString());
    EXPECT_EQ(RunAndWait(u"sh"_s, { u"-c"_s, u"exit 0"_s }, m_dir.path()), -1);
    EXPECT_EQ(RunAndWait(u"mine"_s, {}, m_dir.path()), 5);
}

} // namespace

// A program writing without end is stopped at the bound and its output dropped; one
// within the bound gives all of it.
TEST(ProcessRunner, CapturedOutputIsBounded)
{
    TRunOptions options;
    options.output = TRunOutput::Capture;
    // yes writes without end, so it must be stopped past 1,000,000 bytes, while exactly 1,000,000
    // bytes stays within the bound.
    options.maxOutputBytes = 1000000;
    const TRunResult endless = RunProgram(u"yes"_s, {}, options);
    EXPECT_TRUE(endless.outputTooLarge);
    EXPECT_FALSE(endless.error.isEmpty());
    EXPECT_TRUE(endless.output.isEmpty());

    const TRunResult within
        = RunProgram(u"head"_s, { u"-c"_s, u"1000000"_s, u"/dev/zero"_s }, options);
    ASSERT_TRUE(within.succeeded()) << within.error.toStdString();
    EXPECT_EQ(within.output.size(), 1000000);
}

// The program itself runs within the limits asked for.
TEST(ProcessRunner, ProgramRunsWithinItsLimits)
{
    TRunOptions options;
    options.output = TRunOutput::Capture;
    // 512 MiB is 524288 KiB, the unit ulimit -v prints, and ulimit -t prints the CPU seconds.
    options.limits.maxMemoryBytes = 512LL * 1024 * 1024;
    options.limits.maxCpuSeconds = 7;
    const TRunResult r = RunProgram(u"sh"_s, { u"-c"_s, u"ulimit -v; ulimit -t"_s }, options);
    ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
    EXPECT_EQ(r.output, QByteArray("524288\n7\n"));
}
