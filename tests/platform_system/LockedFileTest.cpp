/*
 * Tests LockedFile: the first holder of a path gets it emptied, and a second LockedFile on that
 * path is refused until the first closes. The refused one neither truncates nor writes, and a
 * closed one writes nothing. A missing file is created; a folder is refused.
 */
#include "LockedFile.h"

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using orv::system::LockedFile;

namespace {

TEST(LockedFile, EmptiesTheFileOnlyForTheFirstHolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.txt"_s);
    ASSERT_TRUE(writeFileBytes(path, "the last run's entries"));
    LockedFile first;
    ASSERT_TRUE(first.openEmptied(path));
    EXPECT_TRUE(first.write("now"));

    LockedFile second;
    // Refused while first holds the file; the read below shows "now" survived, so the refusal did
    // not empty it.
    EXPECT_FALSE(second.openEmptied(path));
    EXPECT_FALSE(second.isOpen());
    EXPECT_FALSE(second.write("lost"));
    EXPECT_EQ(readFileBytes(path), QByteArray("now"));

    first.close();
    EXPECT_FALSE(first.write("after"));
    // Once first closes, second gets the file and empties what first wrote.
    ASSERT_TRUE(second.openEmptied(path));
    EXPECT_EQ(readFileBytes(path), QByteArray());
}

TEST(LockedFile, CreatesAMissingFileAndRefusesAFolder)
{
    QTemporaryDir dir;
    LockedFile file;
    ASSERT_TRUE(file.openEmptied(dir.filePath(u"new.txt"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"new.txt"_s)));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"log.txt"_s));
    // Refusing the folder also leaves file closed, though it had just opened new.txt.
    EXPECT_FALSE(file.openEmptied(dir.filePath(u"log.txt"_s)));
    EXPECT_FALSE(file.isOpen());
}

} // namespace
