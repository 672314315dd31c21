/*
 * InitCommonLibrary takes a folder, sets AppDir, ImagesDir and OutputDir from it, loads the
 * options and opens the log. FinalizeCommonLibrary writes the options to config.ini, closes the
 * log and clears the globals. When no config.ini is present the options come from config.def. The
 * tests cover a first run, the quoted command line in the log and the module folder used as
 * AppDir. They also cover a config.ini that cannot be read, and a pipe or folder standing under
 * that name.
 */
#include "CaseName.h"
#include "FakeSystem.h"
#include "FileBytes.h"
#include "VxApp.h"
#include "VxLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST(Startup, FreshFolderStartsFromDefaultsAndShutDownWritesEverything)
{
    QTemporaryDir dir;
    // Only config.def exists, so the option read below can come only from the defaults.
    ASSERT_TRUE(
        writeFileBytes(dir.filePath(u"config.def"_s), "[frmOptions]\r\nchkTray.Checked=1\r\n"));
    QString error;
    ASSERT_TRUE(InitCommonLibrary(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(AppDir, dir.path() + u'/');
    EXPECT_EQ(ImagesDir, AppDir + u"Images/"_s);
    EXPECT_EQ(OutputDir, AppDir + u"Output/"_s);
    EXPECT_EQ(QCoreApplication::applicationName(), u"Orvanta"_s);
    ASSERT_NE(AppConfig, nullptr);
    EXPECT_TRUE(GetOptChk(u"chkTray"_s, false));
    SetOptStr(u"edtName"_s, u"mine"_s);
    FinalizeCommonLibrary();

    EXPECT_EQ(AppConfig, nullptr);
    EXPECT_TRUE(AppDir.isEmpty());
    // config.ini holds the default and the new option as CRLF lines, each name followed by a
    // property suffix (Checked, Text), and a blank line after the section.
    EXPECT_EQ(readFileBytes(dir.filePath(u"config.ini"_s)),
              QByteArray("[frmOptions]\r\nchkTray.Checked=1\r\nedtName.Text=mine\r\n\r\n"));
    // The log begins with the UTF-16LE mark and a header line and ends with the closing lines.
    const QByteArray log = readFileBytes(dir.filePath(u"log.txt"_s));
    EXPECT_TRUE(
        log.startsWith(QByteArray(QByteArray("\xFF\xFE") + Utf16LeBytes(u"Log for Orvanta "_s))));
    EXPECT_TRUE(log.endsWith(Utf16LeBytes(u"\r\n\r\nEnd of log\r\n"_s)));
}

TEST(Startup, LogQuotesTheCommandLineAsTheProcessWasStarted)
{
    orv::system::FakeSystem system;
    // A path with a space, an empty argument, embedded quotes and a tab are each quoted, inner
    // quotes escaped with a backslash, while "plain" stays bare.
    system.args
        = { u"/opt/my apps/orvdesk"_s, u"plain"_s, QString(), u"say \"hi\""_s, u"tab\there"_s };
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(InitCommonLibrary(dir.path(), &error)) << error.toStdString();
    FinalizeCommonLibrary();
    EXPECT_TRUE(readFileBytes(dir.filePath(u"log.txt"_s))
                    .contains(Utf16LeBytes(u"\r\nCommand line: \"/opt/my apps/orvdesk\" plain \"\" "
                                           u"\"say \\\"hi\\\"\" \"tab\there\"\r\n"_s)));
}

TEST(Startup, AppDirIsTheFolderOfTheRunningModule)
{
    orv::system::FakeSystem system;
    system.executable = u"/usr/bin/orvbandhost"_s;
    system.module = u"/opt/orvanta/orvband.so"_s;
    // The module's folder, not the executable's, becomes AppDir, with a trailing slash.
    EXPECT_EQ(GetAppDir(), u"/opt/orvanta/"_s);
}

TEST(Startup, StoreThatCannotBeLoadedIsReportedBeforeTheLogIsTouched)
{
    QTemporaryDir dir;
    // A link to itself cannot be read, even by root.
    ASSERT_TRUE(QFile::link(dir.filePath(u"config.ini"_s), dir.filePath(u"config.ini"_s)));
    QString error;
    // The error names the file, and since it comes before the log is opened no log.txt exists;
    // finalizing after the failed start creates none either.
    EXPECT_FALSE(InitCommonLibrary(dir.path(), &error));
    EXPECT_TRUE(error.contains(dir.filePath(u"config.ini"_s))) << error.toStdString();
    EXPECT_EQ(AppConfig, nullptr);
    EXPECT_FALSE(IsLogOpen());
    EXPECT_FALSE(QFile::exists(dir.filePath(u"log.txt"_s)));
    FinalizeCommonLibrary();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"log.txt"_s)));
}

// A case name plus a function that creates a non-regular entry at the path and reports whether
// that worked.
struct PlantedConfig
{
    const char *name;
    std::function<bool(const QString &path)> plant;
};

class StartupWithSpecialConfig : public testing::TestWithParam<PlantedConfig>
{
};

// What stands under the name config.ini but is no regular file is neither read (a pipe kept
// the start waiting for ever) nor replaced at the end: the program starts from the shipped
// defaults, and the log says why.
TEST_P(StartupWithSpecialConfig, StartsFromDefaultsAndLeavesItAlone)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(GetParam().plant(ini));
    ASSERT_TRUE(
        writeFileBytes(dir.filePath(u"config.def"_s), "[frmOptions]\r\nchkTray.Checked=1\r\n"));
    // Inode and mode are recorded so the end can show the entry was neither replaced nor changed.
    struct stat before = {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &before), 0);

    QString error;
    ASSERT_TRUE(InitCommonLibrary(dir.path(), &error)) << error.toStdString();
    EXPECT_TRUE(GetOptChk(u"chkTray"_s, false));
    SetOptStr(u"edtName"_s, u"mine"_s);
    FinalizeCommonLibrary();

    struct stat after = {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    const QByteArray log = readFileBytes(dir.filePath(u"log.txt"_s));
    // The log gives both the reason the entry was not loaded and the failed write at shutdown.
    EXPECT_TRUE(log.contains(Utf16LeBytes(ini + u" is not loaded: It is not a regular file."_s)));
    EXPECT_TRUE(log.contains(Utf16LeBytes(u"Cannot write "_s + ini)));
    EXPECT_TRUE(log.endsWith(Utf16LeBytes(u"\r\n\r\nEnd of log\r\n"_s)));
}

// Two instances: a FIFO created with mode 0600, and a directory.
INSTANTIATE_TEST_SUITE_P(
    Configs, StartupWithSpecialConfig,
    testing::Values(PlantedConfig { "Pipe",
                                    [](const QString &path) {
                                        return ::mkfifo(QFile::encodeName(path).constData(), 0600)
                                            == 0;
                                    } },
                    PlantedConfig { "Folder",
                                    [](const QString &path) { return QDir().mkdir(path); } }),
    CaseName());
