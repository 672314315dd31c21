/*
 * Tests writeWholeFile, which replaces a file's contents as a whole. On a small mounted disk, each
 * failing case must return false with an error, keep the old contents byte for byte and leave no
 * extra entry in the folder. A second test checks that a replace keeps the file's permissions,
 * that an empty write still creates the file, and that a missing parent folder fails with an
 * error.
 */
#include "WholeFile.h"

#include "CaseName.h"
#include "FileBytes.h"
#include "SmallDisk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using orv::system::writeWholeFile;

namespace {

// One disk case; name labels the instance through CaseName, sizes are in bytes.
struct FullDiskCase
{
    const char *name;
    qsizetype oldSize;
    qsizetype newSize;
    // Whether the disk is filled up before the write.
    bool full;
};

class WholeFileOnAFullDisk : public testing::TestWithParam<FullDiskCase>
{
};

TEST_P(WholeFileOnAFullDisk, FailsAndKeepsTheOldFile)
{
    const FullDiskCase &c = GetParam();
    SmallDisk disk;
    // Skipped rather than failed when the small disk is not mounted.
    if (!disk.isMounted()) {
        GTEST_SKIP() << SmallDisk::NotMounted;
    }
    const QString path = disk.filePath(u"doc.txt"_s);
    const QByteArray old(c.oldSize, 'o');
    ASSERT_TRUE(writeFileBytes(path, old));
    if (c.full) {
        ASSERT_TRUE(disk.fill());
    }
    // Listed after filling, so a temporary file left by the failed write would show as a
    // difference.
    const QStringList before = disk.entries();

    QString error;
    EXPECT_FALSE(writeWholeFile(path, QByteArray(c.newSize, 'n'), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFileBytes(path), old);
    EXPECT_EQ(disk.entries(), before);
}

// A short text stays in Qt's buffer until the file is committed: the case that once put an
// empty file in the old one's place.
INSTANTIATE_TEST_SUITE_P(Sizes, WholeFileOnAFullDisk,
                         testing::Values(FullDiskCase { "ShortText", 1024, 1024, true },
                                         FullDiskCase { "HalfFits", 600 * 1024, 600 * 1024, false },
                                         FullDiskCase { "FarTooLarge", 1024, 20 << 20, false }),
                         CaseName());

TEST(WholeFile, ReplacesTheFileKeepingItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(path, QByteArray(10000, 'o')));
    // Owner read and write only, so a replacement made with default permissions would show.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QFile::Permissions permissions = QFile::permissions(path);
    QString error;
    ASSERT_TRUE(writeWholeFile(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(readFileBytes(path), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(path), permissions);
    // An empty byte array still creates the file.
    EXPECT_TRUE(writeWholeFile(dir.filePath(u"new.txt"_s), QByteArray()));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"new.txt"_s)));
    EXPECT_FALSE(writeWholeFile(dir.filePath(u"no/folder.txt"_s), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
