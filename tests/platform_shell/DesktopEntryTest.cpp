#include "DesktopEntry.h"

#include "CaseName.h"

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
    EXPECT_FALSE(desktopExecLine(u"/opt/a\nExec=rm"_s, {}, {}, &line, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writeAutostartEntry(u"Orvanta"_s, u"/tmp/x\rTerminal=true"_s, &error));
    EXPECT_FALSE(writeAutostartEntry(u"../../evil"_s, u"/opt/orv/orvdesk"_s, &error));
}

TEST(DesktopEntry, AutostartEntryEscapesTheFileAndGoesAway)
{
    QString error;
    ASSERT_TRUE(writeAutostartEntry(u"Orvanta"_s, u"/opt/my\\apps/orvdesk"_s, &error))
        << qPrintable(error);
    QFile file(autostartFolder() + u"/Orvanta.desktop"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
    // The argument's backslash is escaped for the quoting, then again for the file's strings.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my\\\\\\\\apps/orvdesk\"\n")) << text.constData();
    EXPECT_TRUE(removeAutostartEntry(u"Orvanta"_s));
    EXPECT_FALSE(removeAutostartEntry(u"Orvanta"_s));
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
    EXPECT_TRUE(text.contains("\nMimeType=text/plain;\n"));
    EXPECT_TRUE(removeTextFileVerb(u"orvanta-read-aloud"_s));
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(writeTextFileVerb(u"../x"_s, u"X"_s, u"/opt/orvspeak"_s, u"/tts"_s, &error));
}

} // namespace
