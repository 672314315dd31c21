#include "Registry.h"
#include "TempRegistry.h"

#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orv::registry;

// Reads come from memory while the hive file stays the same; a change made by someone else
// (another process replacing the file, even with one of the same size) is read at once.
TEST(HiveCache, ReadsWhatTheFileHoldsAfterAnotherWriter)
{
    TempRegistry registry;
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Orvanta\\Cache"_s, true));
    reg.WriteString(u"Value"_s, u"aaaa"_s);
    EXPECT_EQ(reg.ReadString(u"Value"_s), u"aaaa"_s);
    EXPECT_EQ(reg.ReadString(u"Value"_s), u"aaaa"_s);

    const QString file = TRegistry::hiveFile(HKEY_CURRENT_USER);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    in.close();
    ASSERT_TRUE(text.contains("aaaa"));
    text.replace("aaaa", "bbbb");
    QSaveFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(reg.ReadString(u"Value"_s), u"bbbb"_s);

    reg.WriteString(u"Value"_s, u"cccc"_s);
    TRegistry other(HKEY_CURRENT_USER);
    ASSERT_TRUE(other.OpenKeyReadOnly(u"\\Software\\Orvanta\\Cache"_s));
    EXPECT_EQ(other.ReadString(u"Value"_s), u"cccc"_s);
}
