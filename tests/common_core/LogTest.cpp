/*
 * Each test opens a log in a fresh QTemporaryDir, writes through WriteLog and its variants, closes
 * the log and reads the raw bytes back. The log is UTF-16LE with an FF FE mark and CRLF line ends,
 * and closing adds a blank line and "End of log". Other cases plant a symbolic link, a named pipe,
 * a hard link and a file under another descriptor's exclusive flock. OpenLog must then refuse, or
 * give the log a file of its own, and leave the other file's bytes alone. The system block is
 * checked against the live machine and against FakeSystem values.
 */
#include "FakeSystem.h"
#include "FileBytes.h"
#include "VxFormat.h"
#include "VxLog.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// TearDown calls CloseLog, so a test that stops on a failed assertion does not leave the log open
// for the next test.
class Log : public ::testing::Test
{
protected:
    void TearDown() override { CloseLog(); }
    QString Path(const QString &Name) const { return m_dir.filePath(Name); }
    QTemporaryDir m_dir;
};

// Decodes UTF-16 after skipping the two-byte mark; callers check the mark and the minimum size
// themselves, and the division drops an odd trailing byte.
QString LogText(const QByteArray &Bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(Bytes.constData() + 2),
                              (Bytes.size() - 2) / 2);
}

} // namespace

TEST_F(Log, WritesUtf16LeWithMarkAndCrlf)
{
    const QString file = Path(u"log.txt"_s);
    // Longer text is written first so the exact-match check below shows OpenLog empties the file
    // instead of writing over its start.
    ASSERT_TRUE(writeFileBytes(file, "an older, longer log that must be gone"));
    ASSERT_TRUE(OpenLog(file));
    WriteLog(u"Zoë 日本"_s);
    // An empty entry still yields its own CRLF line.
    WriteLog(QString());
    LogException(u"boom"_s);
    WriteLogFmt(u"%s has %d voices"_s, u"espeak-ng"_s, 3);
    LogExceptionFmt(u"%s [%s]"_s, u"bad thing"_s, u"std::runtime_error"_s);
    // A format with a missing or wrong-kind argument writes nothing, not even an empty line, as
    // the expected text shows.
    WriteLogFmt(u"%d missing"_s);
    WriteLogFmt(u"%d wrong kind"_s, u"text"_s);
    CloseLog();

    const QByteArray bytes = readFileBytes(file);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE"));
    EXPECT_EQ(LogText(bytes),
              u"Zoë 日本\r\n\r\nEXCEPTION| boom\r\nespeak-ng has 3 voices\r\n"
              u"EXCEPTION| bad thing [std::runtime_error]\r\n\r\nEnd of log\r\n"_s);
    // CR and LF as little-endian 16-bit units; the explicit length 4 keeps the NUL bytes in the
    // array.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x0D\x00\x0A\x00", 4)));
}

TEST_F(Log, LeavesAPlantedLinkAndItsTargetAlone)
{
    const QString victim = Path(u"victim.txt"_s);
    ASSERT_TRUE(writeFileBytes(victim, "precious"));
    // A symbolic link under the log's name points at the victim; OpenLog refuses it, and a
    // WriteLog with no open log leaves the victim's bytes as they were.
    ASSERT_TRUE(QFile::link(victim, Path(u"log.txt"_s)));
    EXPECT_FALSE(OpenLog(Path(u"log.txt"_s)));
    WriteLog(u"lost"_s);
    EXPECT_EQ(readFileBytes(victim), QByteArray("precious"));

    const QString pipe = Path(u"pipe-log.txt"_s);
    // A named pipe under a log name is refused as well.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(OpenLog(pipe));
}

// A hard link planted under the log's name shares the file with another name: the log gets a
// file of its own and the other name keeps its bytes.
TEST_F(Log, GivesAHardLinkedNameAFileOfItsOwn)
{
    const QString victim = Path(u"victim.txt"_s);
    const QString file = Path(u"log.txt"_s);
    ASSERT_TRUE(writeFileBytes(victim, "precious"));
    // A hard link, so both names share one inode with a link count of 2 before OpenLog.
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(file).constData()),
              0);
    ASSERT_TRUE(OpenLog(file));
    WriteLog(u"mine"_s);
    CloseLog();
    EXPECT_EQ(readFileBytes(victim), QByteArray("precious"));
    EXPECT_EQ(LogText(readFileBytes(file)), u"mine\r\n\r\nEnd of log\r\n"_s);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &st), 0);
    // Back to one link: the log name now has a new file and the victim keeps the original inode.
    EXPECT_EQ(st.st_nlink, 1u);
}

TEST_F(Log, NeverWipesALogAnotherProcessHolds)
{
    const QString file = Path(u"log.txt"_s);
    const QByteArray live = QByteArray("\xFF\xFE") + Utf16LeBytes(u"live entry\r\n"_s);
    ASSERT_TRUE(writeFileBytes(file, live));
    // The test plays the other process, holding an exclusive flock through a descriptor of its
    // own.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // While the lock is held OpenLog fails, and the WriteLog that follows neither truncates nor
    // appends.
    EXPECT_FALSE(OpenLog(file));
    WriteLog(u"from the second process"_s);
    EXPECT_EQ(readFileBytes(file), live);
    ::close(fd);
    // Closing the descriptor drops the lock, and the same file opens.
    EXPECT_TRUE(OpenLog(file));
}

TEST_F(Log, SystemInformationBlock)
{
    const QString file = Path(u"log.txt"_s);
    ASSERT_TRUE(OpenLog(file));
    LogSystemInfo();
    CloseLog();
    // After splitting on CRLF the block is an empty line, the title, an 18-character '='
    // underline, the System, CPU and Memory lines and a closing empty line.
    const QStringList lines = LogText(readFileBytes(file)).split(u"\r\n"_s);
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], u"System Information"_s);
    EXPECT_EQ(lines[2], QString(18, u'='));
    EXPECT_TRUE(lines[3].startsWith(u"System: "_s + GetWindowsName() + u' '))
        << lines[3].toStdString();
    // The version after the system name has three dot-separated numbers.
    EXPECT_TRUE(
        QRegularExpression(u"^System: .+ \\d+\\.\\d+\\.\\d+ "_s).match(lines[3]).hasMatch());
    EXPECT_TRUE(lines[4].startsWith(u"CPU:    "_s));
    EXPECT_FALSE(GetCpuName().isEmpty());
    // Sizes are whole megabytes, and only the total must be above zero.
    const QRegularExpressionMatch memory
        = QRegularExpression(u"^Memory: Total: (\\d+)MB, Free: (\\d+)MB$"_s).match(lines[5]);
    ASSERT_TRUE(memory.hasMatch()) << lines[5].toStdString();
    EXPECT_GT(memory.captured(1).toULongLong(), 0u);
    EXPECT_EQ(lines[6], QString());
}

TEST_F(Log, SystemLinesSayWhatTheSystemAnswers)
{
    orv::system::FakeSystem system;
    const QString file = Path(u"log.txt"_s);
    ASSERT_TRUE(OpenLog(file));
    // The first block logs FakeSystem's starting values, the second the values set below.
    LogSystemInfo();
    system.name = u"Linux"_s;
    system.systemVersion = { 6, 8, 0, QString() };
    // A cleared CPU name and a reset memory status leave only the labels, and the empty fourth
    // version part still leaves a space after 6.8.0.
    system.cpu.clear();
    system.memoryStatus.reset();
    LogSystemInfo();
    CloseLog();
    EXPECT_EQ(LogText(readFileBytes(file)),
              u"\r\nSystem Information\r\n==================\r\n"
              u"System: Debian GNU/Linux 12 (bookworm) 6.1.0 18-amd64\r\n"
              u"CPU:    Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\r\n"
              u"Memory: Total: 512MB, Free: 100MB\r\n\r\n"
              u"\r\nSystem Information\r\n==================\r\n"
              u"System: Linux 6.8.0 \r\nCPU:    \r\nMemory: \r\n\r\n"
              u"\r\nEnd of log\r\n"_s);
}

// Byte counts are 64-bit, so totals of 4 GiB and above print in full, as the 4096MB and 65536MB
// rows show.
TEST(LogMemoryText, CountsIn64Bits)
{
    struct TCase
    {
        quint64 Total;
        quint64 Free;
        const char *Expected;
    };
    const TCase cases[] = {
        { 536248320ull, 104857600ull, "Total: 512MB, Free: 100MB" },
        { 4ull << 30, 1ull << 30, "Total: 4096MB, Free: 1024MB" },
        { (64ull << 30) - 400 * 1024, 0, "Total: 65536MB, Free: 0MB" },
        { (1ull << 20) + 300 * 1024, 0, "Total: 1MB, Free: 0MB" },
    };
    for (const TCase &c : cases)
        EXPECT_EQ(FormatMemoryText(c.Total, c.Free), QString::fromLatin1(c.Expected));
}

// TryFormat takes printf-style conversions plus index:conversion positions and * widths; on any
// failure it returns false and leaves out as it was.
TEST(Format, FollowsTheRunTimeLibraryRules)
{
    struct TCase
    {
        QString Fmt;
        QVariantList Args;
        const char *Expected; // nullptr: the format fails
    };
    // %.2f of 1.005 gives 1.00 because the double lies just below 1.005. %1:s %0:s picks the
    // arguments by index. A missing argument, a wrong kind, an unknown conversion and a lone
    // trailing % all fail.
    const TCase cases[] = {
        { u"%s [%s]"_s, FormatArgs(u"msg"_s, u"EFoo"_s), "msg [EFoo]" },
        { u"%d%%"_s, FormatArgs(-42), "-42%" },
        { u"%5d|%-5d|%.3d"_s, FormatArgs(7, 7, 7), "    7|7    |007" },
        { u"%x %.4X"_s, FormatArgs(255, 10), "FF 000A" },
        { u"%.2f %g"_s, FormatArgs(1.005, 0.5), "1.00 0.5" },
        { u"%1:s %0:s"_s, FormatArgs(u"a"_s, u"b"_s), "b a" },
        { u"%*d"_s, FormatArgs(4, 1), "   1" },
        { u"%.2s"_s, FormatArgs(u"abc"_s), "ab" },
        { u"%s|%s|%u"_s, FormatArgs("bytes", std::string("std"), 7u), "bytes|std|7" },
        { u"%d"_s, {}, nullptr },
        { u"%d"_s, FormatArgs(u"1"_s), nullptr },
        { u"%q"_s, FormatArgs(1), nullptr },
        { u"trailing %"_s, {}, nullptr },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Fmt.toStdString());
        // Pre-set so a failing format can be seen to leave the output untouched.
        QString out = u"untouched"_s;
        EXPECT_EQ(TryFormat(c.Fmt, c.Args, out), c.Expected != nullptr);
        EXPECT_EQ(out, c.Expected ? QString::fromLatin1(c.Expected) : u"untouched"_s);
    }
}
