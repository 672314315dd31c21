/*
 * Checks the voice tokens a speech voice publishes against the voices espeak-ng itself lists, and
 * against what was written under HKEY_LOCAL_MACHINE. One test matches tokens to installed voice
 * files. Another edits the token keys between two voice constructions to see what a new voice
 * keeps and deletes. A third checks how rate and volume are clamped.
 */
#include "Registry.h"
#include "RegistryRoot.h"
#include "SpVoice.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

using namespace orv::registry;
using namespace orv::sapi5;
using namespace Qt::StringLiterals;

namespace {

// The voice files espeak-ng's own program lists.
QStringList installedVoiceFiles()
{
    // If espeak-ng cannot start, nothing is read and the list comes back empty, which the first
    // test rejects.
    QProcess espeak;
    espeak.start(u"espeak-ng"_s, { u"--voices"_s });
    espeak.waitForFinished(10000);
    QStringList files;
    const QStringList lines
        = QString::fromUtf8(espeak.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Skips the header line, collapses runs of spaces and keeps the fifth column, so the line "a
    // b c d e f" gives "e".
    for (const QString &line : lines.mid(1))
        files.append(line.simplified().section(u' ', 4, 4));
    return files;
}

class VoiceTokens : public PrivateRegistry
{
};

} // namespace

TEST_F(VoiceTokens, EveryInstalledVoiceHasATokenInTheRegistry)
{
    SpVoice voice;
    ASSERT_TRUE(voice.isAvailable()) << voice.errorString().toStdString();
    const SpObjectTokens tokens = voice.GetVoices();
    const QStringList files = installedVoiceFiles();
    ASSERT_FALSE(files.isEmpty());
    // Equal counts, together with each token's identifier being found among the files below, tie
    // tokens to voice files.
    ASSERT_EQ(int(tokens.size()), files.size());

    static const QRegularExpression guid(
        u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_s);
    QSet<QString> ids;
    TRegistry registry(HKEY_LOCAL_MACHINE, KEY_READ);
    for (const SpObjectToken &token : tokens) {
        EXPECT_TRUE(files.contains(token.voiceIdentifier()))
            << token.voiceIdentifier().toStdString();
        const QString clsid = token.GetStringValue(u"CLSID"_s);
        EXPECT_TRUE(guid.match(clsid).hasMatch()) << clsid.toStdString();
        EXPECT_EQ(clsid, voiceClsid(token.voiceIdentifier()));
        // Collected so the final check can show that no two tokens share a CLSID.
        ids.insert(clsid);
        EXPECT_FALSE(token.GetDescription().trimmed().isEmpty());
        EXPECT_EQ(token.GetAttribute(u"Name"_s), token.GetDescription());
        EXPECT_EQ(token.GetAttribute(u"Vendor"_s), u"eSpeak NG"_s);
        EXPECT_TRUE(QStringList({ u"Male"_s, u"Female"_s, u"Neutral"_s })
                        .contains(token.GetAttribute(u"Gender"_s)));
        // Written into the registry, not only held in memory.
        ASSERT_TRUE(
            registry.OpenKeyReadOnly(SpVoiceTokensKey + u'\\' + token.Id() + u"\\Attributes"_s));
        EXPECT_EQ(registry.ReadString(u"Name"_s), token.GetDescription());
        // Closed on each pass so the next token's key can be opened on the same registry object.
        registry.CloseKey();
    }
    EXPECT_EQ(ids.size(), qsizetype(tokens.size()));
}

TEST_F(VoiceTokens, ExistingTokensKeepTheirRepairsAndStaleOnesGo)
{
    {
        // This first voice is destroyed at once, and the tokens it leaves are what the edits below
        // start from.
        SpVoice first;
    }
    const SpObjectTokens tokens = SpVoice().GetVoices();
    ASSERT_FALSE(tokens.empty());
    const QString repaired = SpVoiceTokensKey + u'\\' + tokens.front().Id() + u"\\Attributes"_s;
    const QString stale = SpVoiceTokensKey + u"\\eSpeakNG_gone"_s;
    // The stale key carries the eSpeakNG_ prefix and the foreign one does not. Only the stale one
    // is expected to be deleted by the next voice.
    const QString foreign = SpVoiceTokensKey + u"\\Other-Voice"_s;
    {
        TRegistry registry(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(repaired, false));
        registry.WriteString(u"Language"_s, u"409;9"_s);
        ASSERT_TRUE(registry.CreateKey(stale));
        ASSERT_TRUE(registry.CreateKey(foreign));
    }
    // Constructed only after the writing registry object above has gone out of scope.
    SpVoice again;
    TRegistry registry(HKEY_LOCAL_MACHINE, KEY_READ);
    ASSERT_TRUE(registry.OpenKeyReadOnly(repaired));
    EXPECT_EQ(registry.ReadString(u"Language"_s), u"409;9"_s);
    EXPECT_FALSE(registry.KeyExists(stale));
    EXPECT_TRUE(registry.KeyExists(foreign));
    // The IDs are the same in every run.
    EXPECT_EQ(again.GetVoices().front().GetStringValue(u"CLSID"_s),
              tokens.front().GetStringValue(u"CLSID"_s));
}

TEST_F(VoiceTokens, RateAndVolumeAreClampedAndReadBackClamped)
{
    struct Case
    {
        int set;
        int rate;
        int volume;
    };
    // Each case sets rate and volume to the same value. Rate must read back within -10..10 and
    // volume within 0..100. For example, 55 gives rate 10 and volume 55, and -20 gives -10 and 0.
    const Case cases[] = { { -20, -10, 0 }, { -10, -10, 0 }, { 0, 0, 0 },      { 7, 7, 7 },
                           { 10, 10, 10 },  { 55, 10, 55 },  { 100, 10, 100 }, { 150, 10, 100 } };
    SpVoice voice;
    for (const Case &c : cases) {
        voice.setRate(c.set);
        voice.setVolume(c.set);
        EXPECT_EQ(voice.Rate(), c.rate) << c.set;
        EXPECT_EQ(voice.Volume(), c.volume) << c.set;
    }
}
