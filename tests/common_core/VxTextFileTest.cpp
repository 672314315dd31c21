/*
 * Tests the text-file and file-name helpers. Loading picks UTF-8 or UTF-16 from a byte-order mark,
 * otherwise reads valid UTF-8 as such and keeps each byte of other files as a character. It joins
 * the lines with CR LF and drops one final break. Saving writes UTF-8 without a mark and ends
 * every line with CR LF. Failures are logged and reported, and a failed write keeps the old file.
 * The name helpers count up from (2) past any taken name, find the documents folder, turn titles
 * into names within a byte limit, and drop a folder and extension.
 */
#include "VxTextFile.h"

#include "CaseName.h"
#include "FakeSystem.h"
#include "FileBytes.h"
#include "TempRegistry.h"
#include "TestLog.h"
#include "VxLog.h"
#include "VxRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct LoadCase
{
    const char *name;
    QByteArray bytes;
    QString text;
};

class LoadText : public ::testing::TestWithParam<LoadCase>
{
};

// Each case's bytes are written to a file, loaded back, and must give the listed text with ok set.
TEST_P(LoadText, DecodesAndJoinsLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"in.txt"_s);
    ASSERT_TRUE(writeFileBytes(path, GetParam().bytes));
    bool ok = false;
    EXPECT_EQ(LoadTextFromFile(path, &ok), GetParam().text);
    EXPECT_TRUE(ok);
}

// Lone CR and LF count as breaks just as CR LF does. Lines are rejoined with CR LF, and one final
// break is dropped, including in UTF-16. A stray byte inside otherwise valid UTF-8 becomes the
// code unit shown rather than a replacement mark.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadText,
    ::testing::Values(
        LoadCase { "OneLineWithBreak", "abc\r\n", u"abc"_s },
        LoadCase { "OnlyAnEmptyLine", "\r\n", u"\r\n"_s }, LoadCase { "Empty", "", QString() },
        LoadCase { "NoFinalBreak", "a\nb", u"a\r\nb"_s },
        LoadCase { "MixedBreaksOneDropped", "a\rb\nc\r\n\r\n", u"a\r\nb\r\nc\r\n"_s },
        LoadCase { "Utf8Mark", "\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F", u"grüß"_s },
        LoadCase { "Utf8NoMark", "gr\xC3\xBC\xC3\x9F\n", u"grüß"_s },
        LoadCase { "Utf16LE", QByteArray("\xFF\xFEh\0i\0\r\0\n\0", 10), u"hi"_s },
        LoadCase { "Utf16BE", QByteArray("\xFE\xFF\0h\0i", 6), u"hi"_s },
        // A legacy single-byte file keeps every byte rather than turning into replacement marks.
        LoadCase { "NotUtf8", "caf\xE9", u"café"_s },
        LoadCase { "Utf8WithAStrayByte", "\xC3\xA9\xFF", u"\u00e9\xDCFF"_s }),
    CaseName());

struct SaveCase
{
    const char *name;
    QString text;
    QByteArray bytes;
};

class SaveText : public ::testing::TestWithParam<SaveCase>
{
};

// Saving must produce exactly the listed bytes.
TEST_P(SaveText, WritesCrLfUtf8WithoutMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.txt"_s);
    ASSERT_TRUE(SaveTextToFile(GetParam().text, path));
    EXPECT_EQ(readFileBytes(path), GetParam().bytes);
}

// Every line gets CR LF, including the last, but a text that already ends in a break gets no
// second one; an empty text gives an empty file. The code unit that loading makes from a stray
// byte is written back as that same byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, SaveText,
    ::testing::Values(SaveCase { "Empty", QString(), QByteArray() },
                      SaveCase { "OneLine", u"abc"_s, "abc\r\n" },
                      SaveCase { "LoneBreaks", u"a\nb\rc\r\n"_s, "a\r\nb\r\nc\r\n" },
                      SaveCase { "BlankLines", u"\n\n"_s, "\r\n\r\n" },
                      SaveCase { "BeyondLatin1", u"Ω ☃ 😀"_s,
                                 "\xCE\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80\r\n" },
                      SaveCase { "StrayByte", u"\u00e9\xDCFF"_s, "\xC3\xA9\xFF\r\n" }),
    CaseName());

TEST(TextFile, FailuresAreLoggedAndReported)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(u"log.txt"_s);
    // The log is opened first so the entries both failures write can be read back after CloseLog.
    ASSERT_TRUE(OpenLog(logPath));
    // Folders that do not exist make both save and load fail.
    const QString missing = dir.filePath(u"no/such/folder/file.txt"_s);
    EXPECT_FALSE(SaveTextToFile(u"x"_s, missing));
    // ok starts true, so the check proves that a failed load clears it.
    bool ok = true;
    // A failed load returns an empty string.
    EXPECT_EQ(LoadTextFromFile(missing, &ok), QString());
    EXPECT_FALSE(ok);
    CloseLog();
    const QString text = readLogText(logPath);
    // Each failure is logged under the function's name, followed by the path it was given.
    EXPECT_TRUE(text.contains(u"EXCEPTION| SaveTextToFile("_s + missing)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"EXCEPTION| LoadTextFromFile("_s + missing)) << qPrintable(text);
}

TEST(TextFile, SaveReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"doc.txt"_s);
    ASSERT_TRUE(writeFileBytes(path, QByteArray(10000, 'x')));
    // A 10000-byte file replaced by 7 bytes must end up 7 bytes long, so the old tail may not
    // survive.
    ASSERT_TRUE(SaveTextToFile(u"short"_s, path));
    EXPECT_EQ(readFileBytes(path), QByteArray("short\r\n"));
    // A name past 260 characters is used whole.
    const QString longName
        = dir.filePath(QString(200, u'n') + u'/' + QString(200, u'm') + u".txt"_s);
    // Each folder part is 200 characters, under the usual 255-byte name limit, while the whole
    // path is longer than 260.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(longName).absolutePath()));
    ASSERT_TRUE(SaveTextToFile(u"long"_s, longName));
    EXPECT_EQ(LoadTextFromFile(longName), u"long"_s);
}

// A write that fails half-way (the disk refuses more bytes) is reported and keeps the old file.
TEST(TextFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"doc.txt"_s);
    ASSERT_TRUE(writeFileBytes(path, "old text\r\n"));
    // The save runs in a child process so that the file-size limit and the ignored signal never
    // touch the test process.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is far below the 100000 characters the child tries to write.
        const rlimit limit { 4096, 4096 };
        setrlimit(RLIMIT_FSIZE, &limit);
        // The exit status carries the outcome: 0 if the save reported failure, 1 if it claimed
        // success. _exit leaves the forked copy without running exit handlers.
        _exit(SaveTextToFile(QString(100000, u'x'), path) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the failed write was not reported";
    // The old content must still be there byte for byte after the failed save.
    EXPECT_EQ(readFileBytes(path), QByteArray("old text\r\n"));
}

TEST(FileNames, UniqueNamesCountUpFromTwo)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    EXPECT_EQ(GetUniqueFileName(base, u"name"_s, u"txt"_s), base + u"/name.txt"_s);
    // The extension may be given with or without its dot, and a trailing slash on the folder is
    // not doubled.
    EXPECT_EQ(GetUniqueFileName(base + u'/', u"name"_s, u".txt"_s), base + u"/name.txt"_s);
    ASSERT_TRUE(writeFileBytes(base + u"/name.txt"_s, "1"));
    ASSERT_TRUE(writeFileBytes(base + u"/name (2).txt"_s, "2"));
    // With name.txt and "name (2).txt" both taken, the counter moves on to 3.
    EXPECT_EQ(GetUniqueFileName(base, u"name"_s, u"txt"_s), base + u"/name (3).txt"_s);
    // Splitting a full path into folder, name and extension gives the same answer.
    EXPECT_EQ(UniqueFileName(base + u"/name.txt"_s), base + u"/name (3).txt"_s);
    // An empty extension adds no dot.
    EXPECT_EQ(GetUniqueFileName(base, u"noext"_s, QString()), base + u"/noext"_s);
    // An empty folder puts the name under the root.
    EXPECT_EQ(GetUniqueFileName(QString(), u"x"_s, u"y"_s), u"/x.y"_s);
}

struct TakenNameCase
{
    const char *name;
    // Makes the entry standing under the path; false when it could not.
    std::function<bool(const QString &path, const QString &dir)> make;
};

class TakenName : public ::testing::TestWithParam<TakenNameCase>
{
};

// Whatever stands under a name takes it: output under the name found is never written into a
// folder, through a link out of the folder or into a pipe that would hold the writer for ever.
TEST_P(TakenName, IsPassedOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Page.wav"_s);
    // The helpers must pass over the name whatever kind of entry holds it, even a link whose
    // target is missing.
    ASSERT_TRUE(GetParam().make(path, dir.path()));
    EXPECT_EQ(GetUniqueFileName(dir.path(), u"Page"_s, u"wav"_s), dir.filePath(u"Page (2).wav"_s));
    EXPECT_EQ(UniqueFileName(path), dir.filePath(u"Page (2).wav"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TakenName,
    ::testing::Values(TakenNameCase { "Folder",
                                      [](const QString &p, const QString &) {
                                          return QDir().mkdir(p);
                                      } },
                      TakenNameCase { "LinkLeadingNowhere",
                                      [](const QString &p, const QString &d) {
                                          // The link's target, outside the temporary folder, does
                                          // not exist, so the link leads nowhere.
                                          return QFile::link(d + u"/../elsewhere.wav"_s, p);
                                      } },
                      TakenNameCase { "LinkToAFile",
                                      [](const QString &p, const QString &d) {
                                          return writeFileBytes(d + u"/real.wav"_s, "1")
                                              && QFile::link(d + u"/real.wav"_s, p);
                                      } },
                      TakenNameCase { "Pipe",
                                      [](const QString &p, const QString &) {
                                          // mkfifo returns 0 on success, and the pipe is readable
                                          // and writable by the owner only.
                                          return ::mkfifo(QFile::encodeName(p).constData(), 0600)
                                              == 0;
                                      } }),
    CaseName());

TEST(FileNames, DocumentsFolderFromTheShellFoldersValueElseTheDesktops)
{
    TempRegistry registry;
    ASSERT_TRUE(registry.isValid());
    orv::system::FakeSystem system;
    // With no Shell Folders value in the scratch registry, the answer is the folder FakeSystem
    // reports.
    EXPECT_EQ(GetMyDocumentsDir(), system.documents);
    RegWriteStr(u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"_s,
                u"Personal"_s, u"/home/u/My Texts"_s);
    // Once the Personal value is written, it wins over that fallback.
    EXPECT_EQ(GetMyDocumentsDir(), u"/home/u/My Texts"_s);
}

struct ValidNameCase
{
    const char *name;
    QString text;
    QString valid;
};

class ValidName : public ::testing::TestWithParam<ValidNameCase>
{
};

TEST_P(ValidName, MakesAPageTitleAFileName)
{
    // Each title must give exactly the listed name, with no byte limit passed.
    EXPECT_EQ(ValidFileName(GetParam().text), GetParam().valid);
}

// Refused characters become blanks, while direction marks, line separators and control characters
// are removed. A trailing blank and then one final stop are dropped, so "x . " gives "x ". Leading
// blanks and stops go so that no hidden name results. A name left empty, or made only of blanks
// and stops, becomes Temp.
INSTANTIATE_TEST_SUITE_P(
    Titles, ValidName,
    ::testing::Values(
        ValidNameCase { "RefusedCharactersBecomeBlanks", u"a/b:c"_s, u"a b c"_s },
        ValidNameCase { "EveryRefusedCharacter", u"1\"2*3/4:5<6>7?8\\9|0"_s,
                        u"1 2 3 4 5 6 7 8 9 0"_s },
        ValidNameCase { "OneFinalStopGoes", u"Report."_s, u"Report"_s },
        ValidNameCase { "OfTwoFinalStopsOneStays", u"Report.."_s, u"Report."_s },
        ValidNameCase { "BlankBeforeTheFinalStopStays", u"x . "_s, u"x "_s },
        ValidNameCase { "NoHiddenFile", u".profile"_s, u"profile"_s },
        ValidNameCase { "NoHiddenFileBehindBlanksAndStops", u" .. profile"_s, u"profile"_s },
        ValidNameCase { "OnlyStops", u"..."_s, u"Temp"_s },
        ValidNameCase { "OnlyBlanksAndStops", u" . . "_s, u"Temp"_s },
        ValidNameCase { "StopsInsideStay", u"v1.2 . notes"_s, u"v1.2 . notes"_s },
        ValidNameCase { "DirectionMarksGo", u"invoice\u202Egpj.exe\u200F\u2066x\u2069\u061C"_s,
                        u"invoicegpj.exex"_s },
        ValidNameCase { "LineSeparatorsGo", u"a\u2028b\u2029c"_s, u"abc"_s },
        ValidNameCase { "OnlyBlanks", u"  \t "_s, u"Temp"_s },
        ValidNameCase { "OnlyRefusedCharacters", u"\"*/:<>?\\|"_s, u"Temp"_s },
        ValidNameCase { "Empty", QString(), u"Temp"_s },
        ValidNameCase { "ControlCharactersInsideGo", u"Line\none\ttab\u0007\u0085x"_s,
                        u"Lineonetabx"_s },
        ValidNameCase { "TwoStopsWouldNameTheParentFolder", u".."_s, u"Temp"_s },
        ValidNameCase { "LettersOfOtherScriptsStay", u"Ülkü · 東京 😀"_s, u"Ülkü · 東京 😀"_s }),
    CaseName());

TEST(FileNames, ValidNameFitsTheNameLimitCutAtACharacter)
{
    // Three bytes of UTF-8 each: 255 bytes hold exactly 85 of them.
    const QString wide(300, QChar(0x6771));
    EXPECT_EQ(ValidFileName(wide), QString(85, QChar(0x6771)));
    // Room left for ".wav" and a counter: a name one byte over is cut before its last character.
    EXPECT_EQ(ValidFileName(QString(246, u'a'), 245), QString(245, u'a'));
    // A character of four bytes is never split, nor its surrogate pair.
    const QString emoji = QString(243, u'a') + u"😀😀"_s;
    // With a 250-byte limit, 243 bytes of 'a' plus one four-byte emoji make 247 and fit, but a
    // second emoji would make 251.
    EXPECT_EQ(ValidFileName(emoji, 250), QString(243, u'a') + u"😀"_s);
    // With 246 bytes, even one emoji (243 + 4 = 247) is too much, so both go.
    EXPECT_EQ(ValidFileName(emoji, 246), QString(243, u'a'));
    // A cut that ends on a blank or a stop leaves neither at the end.
    EXPECT_EQ(ValidFileName(u"abc .def"_s, 5), u"abc"_s);

    // The name with its extension and a counter is one the file system takes.
    QTemporaryDir dir;
    // A 240-byte limit gives 80 three-byte characters, which leaves room for " (2).wav" (8 bytes)
    // within 255.
    const QString first = GetUniqueFileName(dir.path(), ValidFileName(wide, 240), u"wav"_s);
    ASSERT_TRUE(writeFileBytes(first, "1"));
    const QString second = GetUniqueFileName(dir.path(), ValidFileName(wide, 240), u"wav"_s);
    EXPECT_TRUE(second.endsWith(u" (2).wav"_s));
    EXPECT_TRUE(writeFileBytes(second, "2"));
}

TEST(FileNames, NameOnlyDropsFolderAndLastExtension)
{
    // Only the last extension goes, and a dot in a folder name is ignored.
    EXPECT_EQ(ExtractFileNameOnly(u"/a.b/c.tar.gz"_s), u"c.tar"_s);
    EXPECT_EQ(ExtractFileNameOnly(u"/a.b/c"_s), u"c"_s);
    EXPECT_EQ(ExtractFileNameOnly(u"Untitled1"_s), u"Untitled1"_s);
}

} // namespace
