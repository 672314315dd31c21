/*
 * Checks that creating and destroying a TVxSpeech repairs voice tokens whose Attributes key has an
 * empty or missing Language value by writing "409;9" and logging one "Iffy speech engine … fixed!"
 * line for each. The test builds four tokens in a TempRegistry and runs the speech object twice.
 * It then reads back the repaired values and confirms that the others are unchanged.
 */
#include "Registry.h"
#include "SpeechTestSupport.h"
#include "TestLog.h"
#include "VxLog.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace {

const QString Tokens = u"\\Software\\Microsoft\\Speech\\Voices\\Tokens"_s;

QStringList logLines(const QString &file)
{
    // Splitting on CR LF gives whole lines, so contains() below matches exact messages only.
    return readLogText(file).split(u"\r\n"_s);
}

// Voice tokens registered without a language get the US English one, once, with a log line.
TEST(FixRegistryTest, GivesTokensWithoutLanguageUsEnglish)
{
    TempRegistry registry;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(Tokens + u"\\OrvEmpty\\Attributes"_s, true));
    reg.WriteString(u"Language"_s, QString());
    ASSERT_TRUE(reg.OpenKey(Tokens + u"\\OrvMissing\\Attributes"_s, true));
    reg.WriteString(u"Name"_s, u"Missing"_s);
    ASSERT_TRUE(reg.OpenKey(Tokens + u"\\OrvSet\\Attributes"_s, true));
    reg.WriteString(u"Language"_s, u"809"_s);
    // This token has no Attributes subkey, and the final check shows the repair never creates one.
    ASSERT_TRUE(reg.OpenKey(Tokens + u"\\OrvNoAttributes"_s, true));
    reg.CloseKey();

    QTemporaryDir dir;
    const QString logFile = dir.filePath(u"log.txt"_s);
    // The second run must log no fix, which proves the first run's repairs persisted.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(OpenLog(logFile));
        {
            // Only the object's lifetime matters here; the repair happens between construction and
            // destruction.
            TVxSpeech speech;
        }
        CloseLog();
        const QStringList lines = logLines(logFile);
        EXPECT_EQ(lines.contains(u"Iffy speech engine OrvEmpty fixed!"_s), run == 0);
        EXPECT_EQ(lines.contains(u"Iffy speech engine OrvMissing fixed!"_s), run == 0);
        EXPECT_FALSE(lines.contains(u"Iffy speech engine OrvSet fixed!"_s));
        EXPECT_FALSE(lines.contains(u"ERR: FixRegistry5"_s));
    }
    for (const QString &name : { u"OrvEmpty"_s, u"OrvMissing"_s }) {
        ASSERT_TRUE(reg.OpenKeyReadOnly(Tokens + u"\\"_s + name + u"\\Attributes"_s));
        EXPECT_EQ(reg.ReadString(u"Language"_s), u"409;9"_s) << qPrintable(name);
    }
    ASSERT_TRUE(reg.OpenKeyReadOnly(Tokens + u"\\OrvSet\\Attributes"_s));
    EXPECT_EQ(reg.ReadString(u"Language"_s), u"809"_s);
    EXPECT_FALSE(reg.KeyExists(Tokens + u"\\OrvNoAttributes\\Attributes"_s));
}

} // namespace
