/*
 * Tests the engine list a TVxSpeech builds: its size against the voice counts the flite and
 * espeak-ng programs report, and the family of each index. It checks unique GUID-shaped IDs that a
 * second instance reads back unchanged, and the same list when engines were prepared ahead. It
 * also checks the log sections written at start, and that selection ignores indexes out of range
 * and reads the speed, pitch, volume and real-time limits.
 */
#include "SpeechTestSupport.h"
#include "TestLog.h"
#include "VxLog.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns standard output whatever the exit code; after 30 s it returns what was read so far, and
// empty text if the program never started.
QString toolOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Voices available: kal awb_time ..." of the flite program.
int fliteVoiceCount()
{
    const QString out = toolOutput(u"flite"_s, { u"-lv"_s });
    // Counts the space-separated words after the first colon, e.g. "Voices available: kal awb"
    // gives 2; no output gives 0.
    return int(out.section(u':', 1).simplified().split(u' ', Qt::SkipEmptyParts).size());
}

// One line per voice below espeak-ng's header line.
int espeakVoiceCount()
{
    // Non-empty lines minus the header; with no output this gives -1.
    return int(toolOutput(u"espeak-ng"_s, { u"--voices"_s })
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size())
        - 1;
}

QStringList ids(const TVxSpeech &speech)
{
    QStringList result;
    for (const TEngineInfo &info : speech.Engines())
        result.append(info.ID);
    return result;
}

TEST(EngineListTest, HoldsEveryVoiceWithUniqueStableIds)
{
    TempRegistry registry;
    TVxSpeech first;
    const int count4 = fliteVoiceCount();
    const int count5 = espeakVoiceCount();
    ASSERT_GT(count4, 0);
    ASSERT_GT(count5, 0);
    // flite voices come first, indexes 0 to count4 - 1 as sapi4, then espeak-ng's as sapi5.
    ASSERT_EQ(first.EngineCount(), count4 + count5);
    for (int i = 0; i < first.EngineCount(); ++i)
        EXPECT_EQ(first.GetSAPIVersion(i), i < count4 ? sapi4 : sapi5) << i;
    // Indexes just outside the list give sapiError.
    EXPECT_EQ(first.GetSAPIVersion(-1), sapiError);
    EXPECT_EQ(first.GetSAPIVersion(first.EngineCount()), sapiError);

    const QStringList firstIds = ids(first);
    // The set is as large as the list only if no ID repeats.
    EXPECT_EQ(QSet<QString>(firstIds.begin(), firstIds.end()).size(), firstIds.size());
    // Only upper-case hexadecimal digits in groups of 8-4-4-4-12 inside braces pass.
    const QRegularExpression guid(
        u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_s);
    for (const TEngineInfo &info : first.Engines()) {
        EXPECT_TRUE(guid.match(info.ID).hasMatch()) << qPrintable(info.ID);
        EXPECT_FALSE(info.Name.isEmpty()) << qPrintable(info.ID);
    }

    // A later run, with the tokens the first one wrote already in the registry.
    TVxSpeech second;
    // Same IDs in the same order, not merely the same set.
    EXPECT_EQ(ids(second), firstIds);
    EXPECT_EQ(second.Engines(), first.Engines());
}

// The engines may still be starting on their worker when the component is made: it waits for
// them and lists every voice all the same.
TEST(EngineListTest, EnginesStartedAheadListEveryVoice)
{
    TempRegistry registry;
    TVxSpeech::prepareEngines();
    TVxSpeech ahead;
    ASSERT_EQ(ahead.EngineCount(), fliteVoiceCount() + espeakVoiceCount());
    // Called again before later, so two starts with engines prepared ahead must list the same
    // engines.
    TVxSpeech::prepareEngines();
    TVxSpeech later;
    EXPECT_EQ(later.Engines(), ahead.Engines());
}

TEST(EngineListTest, LogsEachFamilyAndTheWholeList)
{
    TempRegistry registry;
    QTemporaryDir dir;
    const QString logFile = dir.filePath(u"log.txt"_s);
    ASSERT_TRUE(OpenLog(logFile));
    int count = 0;
    {
        // Scoped so the component is destroyed before the log is closed and read.
        TVxSpeech speech;
        count = speech.EngineCount();
    }
    CloseLog();
    const QString log = readLogText(logFile);
    ASSERT_FALSE(log.isEmpty());
    // Log lines end in CR LF.
    const QStringList lines = log.split(u"\r\n"_s);
    const qsizetype sapi4 = lines.indexOf(u"SAPI4 Speech Engines:"_s);
    const qsizetype sapi5 = lines.indexOf(u"SAPI5 Speech Engines:"_s);
    const qsizetype all = lines.indexOf(u"All Speech Engines:"_s);
    ASSERT_GE(sapi4, 0);
    ASSERT_GT(sapi5, sapi4);
    ASSERT_GT(all, sapi5);
    // Each underline is as long as its heading: 21 characters for "SAPI4 Speech Engines:", 19 for
    // "All Speech Engines:".
    EXPECT_EQ(lines[sapi4 + 1], QString(21, u'='));
    EXPECT_EQ(lines[sapi5 + 1], QString(21, u'='));
    EXPECT_EQ(lines[all + 1], QString(19, u'='));
    EXPECT_TRUE(lines[sapi4 + 2].startsWith(u"gEngineID={"_s)) << qPrintable(lines[sapi4 + 2]);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(lines[all + 2 + i].startsWith(u"ID={"_s)) << qPrintable(lines[all + 2 + i]);
    // An empty line right after the last entry ends the whole list.
    EXPECT_EQ(lines[all + 2 + count], QString());
}

TEST(EngineListTest, SelectionOutsideTheListChangesNothing)
{
    TempRegistry registry;
    TVxSpeech speech;
    SpeechEvents events(speech);
    const int sapi5 = EnglishSapi5Voice(speech);
    ASSERT_GE(sapi5, 0);
    ASSERT_TRUE(speech.SelectEngine(sapi5));
    // EngineCount is one past the end; both out-of-range calls return false, keep the sapi5
    // selection and send no events.
    EXPECT_FALSE(speech.SelectEngine(speech.EngineCount()));
    EXPECT_FALSE(speech.SelectEngine(-1));
    EXPECT_EQ(speech.VocIdx(), sapi5);
    EXPECT_EQ(speech.CurEngineVer(), TSAPIVersion::sapi5);
    EXPECT_TRUE(events.log.isEmpty());
}

TEST(EngineListTest, SelectionReadsTheLimits)
{
    TempRegistry registry;
    TVxSpeech speech;
    ASSERT_TRUE(speech.SelectEngine(FirstSapi4Voice(speech)));
    // For speed and pitch, min <= default < max, and both defaults are positive.
    EXPECT_LE(speech.MinSpeed(), speech.DefSpeed());
    EXPECT_LT(speech.DefSpeed(), speech.MaxSpeed());
    EXPECT_LE(speech.MinPitch(), speech.DefPitch());
    EXPECT_LT(speech.DefPitch(), speech.MaxPitch());
    EXPECT_GT(speech.DefSpeed(), 0);
    EXPECT_GT(speech.DefPitch(), 0);
    // The probing leaves the engine as it found it.
    EXPECT_EQ(int(speech.Speed()), speech.DefSpeed());
    EXPECT_EQ(int(speech.Pitch()), speech.DefPitch());
    EXPECT_EQ(speech.MinVolume(), 0);
    EXPECT_EQ(speech.MaxVolume(), 100);

    ASSERT_TRUE(speech.SelectEngine(EnglishSapi5Voice(speech)));
    // For the espeak-ng voice: rate from -10 to 10 with default 0, no pitch or real-time range,
    // volume from 0 to 100.
    EXPECT_EQ(
        QList<int>({ speech.MinSpeed(), speech.MaxSpeed(), speech.DefSpeed(), speech.MinPitch(),
                     speech.MaxPitch(), speech.DefPitch(), speech.MinRealTime(),
                     speech.MaxRealTime(), speech.MinVolume(), speech.MaxVolume() }),
        QList<int>({ -10, 10, 0, 0, 0, 0, 0, 0, 0, 100 }));
}

} // namespace
