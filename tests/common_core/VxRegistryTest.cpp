/*
 * Each test runs in the TempRegistryTest fixture. Key paths match without regard to case or to
 * leading and trailing backslashes, the current-user root is the default, and the local-machine
 * root is separate. Reads give an empty string for missing keys and non-string values, and
 * deleting a missing value reports false. A bad key name or an unaccepted root makes a write raise
 * ERegistryException.
 */
#include "VxRegistry.h"

#include "TempRegistry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace {

using VxRegistryTest = TempRegistryTest;

TEST_F(VxRegistryTest, WritesReadsAndDeletesStrings)
{
    // The trailing backslash here and the leading one in the read below are both ignored, and key
    // and value names match regardless of case.
    const QString run = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\"_s;
    RegWriteStr(run, u"Orvanta"_s, u"\"/opt/orvanta/orvdesk\""_s);
    EXPECT_EQ(RegReadStr(u"\\software\\microsoft\\windows\\currentversion\\run"_s, u"orvanta"_s),
              u"\"/opt/orvanta/orvdesk\""_s);
    // The value went under the default root, so the local-machine root does not see it.
    EXPECT_EQ(RegReadStr(run, u"Orvanta"_s, HKEY_LOCAL_MACHINE), QString());
    EXPECT_TRUE(RegDeleteValue(run, u"Orvanta"_s));
    // A second delete finds nothing and returns false.
    EXPECT_FALSE(RegDeleteValue(run, u"Orvanta"_s));
    EXPECT_EQ(RegReadStr(run, u"Orvanta"_s), QString());
}

TEST_F(VxRegistryTest, ReadsNothingButStringsAndNeverCreates)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // Opened with true to get a key in which to plant an integer value; RegReadStr then returns
    // empty for it, as it reads strings only.
    ASSERT_TRUE(reg.OpenKey(u"\\Hardware\\Description\\System\\CentralProcessor\\0"_s, true));
    reg.WriteInteger(u"~MHz"_s, 2400);
    EXPECT_EQ(RegReadStr(u"Hardware\\Description\\System\\CentralProcessor\\0"_s, u"~MHz"_s,
                         HKEY_LOCAL_MACHINE),
              QString());
    EXPECT_EQ(RegReadStr(u"Missing\\Key"_s, u"Value"_s), QString());
    // The failed read of the missing key left no key behind.
    EXPECT_FALSE(TRegistry(HKEY_CURRENT_USER).KeyExists(u"\\Missing\\Key"_s));
}

TEST_F(VxRegistryTest, DeletingAMissingValueCreatesTheKey)
{
    // Unlike a read, deleting a missing value creates the key on the way, while still reporting
    // false.
    EXPECT_FALSE(RegDeleteValue(u"Software\\New\\Key"_s, u"Value"_s));
    EXPECT_TRUE(TRegistry(HKEY_CURRENT_USER).KeyExists(u"\\Software\\New\\Key"_s));
}

TEST_F(VxRegistryTest, WriteFailureRaises)
{
    // A newline in the key name makes the write raise instead of returning quietly.
    EXPECT_THROW(RegWriteStr(u"Software\\Bad\nName"_s, u"V"_s, u"x"_s), ERegistryException);
    EXPECT_THROW(RegWriteStr(u"Software"_s, u"V"_s, u"x"_s, 0x80000003u), ERegistryException);
}

} // namespace
