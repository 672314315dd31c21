/*
 * Tests how desktop-entry Exec lines are built, and how autostart and text-file verb entries are
 * written, detected and removed. The ExecLine cases feed a program, arguments and field codes to
 * desktopExecLine and compare the exact line. The file tests write through the library, read the
 * .desktop file back and then remove it. ForeignEntry writes files by hand to show which files
 * detection and removal leave alone.
 */
#include "DesktopEntry.h"

#include "CaseName.h"
#include "WholeFile.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orv::shell;

namespace {

struct ExecCase
{
    const char *name;
    QString program;
    QStringList arguments;
    // Appended after the arguments without quoting, as the Verb case shows with %f.
    QStringList fieldCodes;
    QString line;
};

class ExecLine : public ::testing::TestWithParam<ExecCase>
{
};

TEST_P(ExecLine, QuotesWhatTheRulesReserve)
{
    const ExecCase &c = GetParam();
    QString line;
    QString error;
    ASSERT_TRUE(desktopExecLine(c.program, c.arguments, c.fieldCodes, &line, &error));
    EXPECT_EQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ExecLine,
    ::testing::Values(
        ExecCase { "Plain", u"/opt/orv/orvdesk"_s, {}, {}, u"/opt/orv/orvdesk"_s },
        ExecCase { "Blank", u"/opt/my apps/orvdesk"_s, {}, {}, u"\"/opt/my apps/orvdesk\""_s },
        ExecCase { "ShellCharacters",
                   u"/opt/a\"b$c`d\\e;f"_s,
                   {},
                   {},
                   u"\"/opt/a\\\"b\\$c\\`d\\\\e;f\""_s },
        ExecCase { "Percent", u"/opt/100%/orvspeak"_s, {}, {}, u"/opt/100%%/orvspeak"_s },
        ExecCase { "Verb",
                   u"/opt/orv/orvspeak"_s,
                   { u"/tts"_s },
                   { u"%f"_s },
                   u"/opt/orv/orvspeak /tts %f"_s },
        ExecCase { "EmptyArgument",
                   u"/opt/orv/orvspeak"_s,
                   { QString() },
                   {},
                   u"/opt/orv/orvspeak \"\""_s }),
    CaseName());

TEST(DesktopEntry, RefusesLineBreaks)
{
    QString line;
    QString error;
    // Each call carries a line break or an id that climbs out of its folder, and each must be
    // refused.
    EXPECT_FALSE(desktopExecLine(u"/opt/a\nExec=rm"_s, {}, {}, &line, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(
        writeAutostartEntry(u"orvanta"_s, u"Orvanta"_s, u"/tmp/x\rTerminal=true"_s, &error));
    EXPECT_FALSE(writeAutostartEntry(u"../../evil"_s, u"Orvanta"_s, u"/opt/orv/orvdesk"_s, &error));
}

TEST(DesktopEntry, AutostartEntryEscapesTheFileAndGoesAway)
{
    QString error;
    ASSERT_TRUE(writeAutostartEntry(u"orvanta"_s, u"Orvanta"_s, u"/opt/my\\apps/orvdesk"_s, &error))
        << qPrintable(error);
    EXPECT_TRUE(isAutostartEntryInstalled(u"orvanta"_s));
    QFile file(autostartFolder() + u"/orvanta.desktop"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
    // The argument's backslash is escaped for the quoting, then again for the file's strings.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my\\\\\\\\apps/orvdesk\"\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nX-Orvanta-Entry=orvanta\n"));
    EXPECT_TRUE(removeAutostartEntry(u"orvanta"_s, &error)) << qPrintable(error);
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(isAutostartEntryInstalled(u"orvanta"_s));
    // Removing an entry that is already gone still reports success.
    EXPECT_TRUE(removeAutostartEntry(u"orvanta"_s, &error));
}

TEST(DesktopEntry, TextFileVerbRunsTheProgramOnTheChosenFile)
{
    QString error;
    ASSERT_TRUE(writeTextFileVerb(u"orvanta-read-aloud"_s, u"Read Aloud"_s,
                                  u"/opt/my apps/orvspeak"_s, u"/tts"_s, &error))
        << qPrintable(error);
    QFile file(applicationsFolder() + u"/orvanta-read-aloud.desktop"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.contains("\nName=Read Aloud\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my apps/orvspeak\" /tts %f\n")) << text.constData();
    // TryExec holds the bare path, unquoted even though it contains a blank, unlike Exec.
    EXPECT_TRUE(text.contains("\nTryExec=/opt/my apps/orvspeak\n"));
    EXPECT_TRUE(text.contains("\nMimeType=text/plain;\n"));
    EXPECT_TRUE(isTextFileVerbInstalled(u"orvanta-read-aloud"_s));
    EXPECT_TRUE(removeTextFileVerb(u"orvanta-read-aloud"_s, &error)) << qPrintable(error);
    EXPECT_FALSE(file.exists());
    // An id that climbs out of the applications folder is refused.
    EXPECT_FALSE(writeTextFileVerb(u"../x"_s, u"X"_s, u"/opt/orvspeak"_s, u"/tts"_s, &error));
}

// Files under our names that this program did not write: the user's own copy, or one the
// desktop's session settings turned off.
struct ForeignCase
{
    const char *name;
    // File contents, in which each line ending in the placeholder id is rewritten to carry the
    // case's own id.
    QByteArray text;
    // The expected answer of isAutostartEntryInstalled, paired with whether removeAutostartEntry
    // is expected to delete the file.
    bool installed;
    bool removed;
};

class ForeignEntry : public ::testing::TestWithParam<ForeignCase>
{
};

TEST_P(ForeignEntry, IsNeitherShownInstalledNorRemoved)
{
    const ForeignCase &c = GetParam();
    // Each case has a name of its own: the cases run side by side over one autostart folder.
    const QByteArray id = "orvanta-" + QByteArray(c.name).toLower();
    // The lower-cased case name is appended to a fixed prefix, so each case gets its own file.
    const QString fileName = autostartFolder() + u'/' + QString::fromLatin1(id) + u".desktop"_s;
    QString error;
    ASSERT_TRUE(orv::system::writeWholeFile(
        fileName, QByteArray(c.text).replace("orvanta\n", QByteArray(id + '\n')), &error))
        << qPrintable(error);
    EXPECT_EQ(isAutostartEntryInstalled(QString::fromLatin1(id)), c.installed);
    // Removal reports success even when it leaves a foreign file in place; only the exists check
    // tells the two apart.
    EXPECT_TRUE(removeAutostartEntry(QString::fromLatin1(id), &error)) << qPrintable(error);
    EXPECT_EQ(QFile::exists(fileName), !c.removed);
    // Deletes whatever removal left behind, so no case's file outlives the test.
    QFile::remove(fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ForeignEntry,
    ::testing::Values(
        ForeignCase { "Unmarked", "[Desktop Entry]\nType=Application\nExec=/x\n", false, false },
        ForeignCase { "OtherMark", "[Desktop Entry]\nX-Orvanta-Entry=other\n", false, false },
        ForeignCase { "MarkInOtherGroup",
                      "[Desktop Entry]\nExec=/x\n[Desktop Action a]\nX-Orvanta-Entry=orvanta\n",
                      false, false },
        ForeignCase { "OursHidden", "[Desktop Entry]\nX-Orvanta-Entry=orvanta\nHidden=true\n",
                      false, true },
        ForeignCase { "Ours", "[Desktop Entry]\nX-Orvanta-Entry = orvanta\n", true, true }),
    CaseName());

} // namespace
