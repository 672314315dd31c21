/*
 * Checks that RegistryHive::save, when the disk cannot take the new contents, returns false with
 * an error naming the file and leaves the earlier file's bytes untouched. Each case first saves a
 * small hive. It then saves a changed value, either after filling the disk or with a value of 20
 * << 20 characters on a disk that was not filled.
 */
#include "CaseName.h"
#include "FileBytes.h"
#include "RegistryHive.h"
#include "SmallDisk.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace {

struct TFullDiskCase
{
    const char *name;
    qsizetype size;
    // Whether the disk is filled up before the save.
    bool full;
};

class HiveOnAFullDisk : public testing::TestWithParam<TFullDiskCase>
{
};

TEST_P(HiveOnAFullDisk, FailsAndKeepsTheOldFile)
{
    const TFullDiskCase &c = GetParam();
    SmallDisk disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << SmallDisk::NotMounted;
    }
    const QString file = disk.filePath(u"HKEY_CURRENT_USER"_s);
    QString error;
    RegistryHive hive;
    TRegKey *key = hive.create(u"Software\\Orvanta"_s);
    RegistryHive::setValue(*key, { u"Data"_s, rdString, QString(1000, u'o'), 0 });
    ASSERT_TRUE(hive.save(file, &error)) << error.toStdString();
    const QByteArray old = readFileBytes(file);
    // The disk is filled only after the first save, so only the second save meets a full disk.
    if (c.full) {
        ASSERT_TRUE(disk.fill());
    }

    // For TwentyMegabytes this value is 20 << 20 = 20,971,520 characters.
    RegistryHive::setValue(*key, { u"Data"_s, rdString, QString(c.size, u'n'), 0 });
    EXPECT_FALSE(hive.save(file, &error));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_EQ(readFileBytes(file), old);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HiveOnAFullDisk,
                         testing::Values(TFullDiskCase { "OneKilobyte", 1024, true },
                                         TFullDiskCase { "TwentyMegabytes", 20 << 20, false }),
                         CaseName());

} // namespace
