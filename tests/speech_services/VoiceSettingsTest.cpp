/*
 * Tests the free helpers behind the voice settings and the program's options. EnumVoiceSettings is
 * run against three fixed engines and different "Voices" sections to check the order of voices and
 * how stored values are parsed. FindEngineIndex and IsCtrlAltShortcut are checked on tables of
 * inputs. InitDefaultDocuments runs against the process-wide AppDir and AppConfig, which the
 * fixture points at a test folder and store. The wave-out volume wrappers are checked against the
 * audio layer's channel values, and the device volume is put back at the end.
 */
#include "VoiceSettings.h"

#include "AudioDevice.h"
#include "DefaultDocuments.h"
#include "ScopedValue.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "WaveOutVolume.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The fields are ID, name, vendor and gender; the callback passes name, gender and vendor, so the
// expected tuples swap the last two.
const TEngineInfoList Engines {
    { u"{AAAA-0001}"_s, u"Alpha"_s, u"Acme"_s, u"Female"_s },
    { u"{BBBB-0002}"_s, u"Beta"_s, u"Bolt"_s, u"Male"_s },
    { u"{CCCC-0003}"_s, u"Gamma"_s, u"Acme"_s, u"Male"_s },
};

using Voice = std::tuple<bool, QString, QString, QString, int>;

// The keys are written in list order, which becomes the stored order that the listing must follow.
struct VoiceOrderCase
{
    const char *name;
    QList<std::pair<QString, QString>> section; // key, stored value
    QList<Voice> expected;
};

void PrintTo(const VoiceOrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class EnumVoiceSettingsTable : public ::testing::TestWithParam<VoiceOrderCase>
{
};

TEST_P(EnumVoiceSettingsTable, ListsVoicesInTheOneOrder)
{
    const VoiceOrderCase &c = GetParam();
    TVxConfig config { QString() };
    for (const auto &[key, value] : c.section)
        config.SetStr(key, value, VoicesSection.toString());
    QList<Voice> got;
    // The callback receives enabled, name, gender, vendor and engine index for each voice.
    EnumVoiceSettings(Engines, config,
                      [&](bool enabled, const QString &name, const QString &gender,
                          const QString &vendor, int index) {
                          got.append({ enabled, name, gender, vendor, index });
                      });
    EXPECT_EQ(got, c.expected);
}

const Voice DefaultA { true, u"Alpha"_s, u"Female"_s, u"Acme"_s, 0 };
const Voice DefaultB { true, u"Beta"_s, u"Male"_s, u"Bolt"_s, 1 };
const Voice DefaultC { true, u"Gamma"_s, u"Male"_s, u"Acme"_s, 2 };

// Voices from the section come first in stored order and the rest follow in engine order. A key no
// engine has is skipped, and the first field counts as enabled unless it is "0"; "yes" passes. An
// empty value gives an enabled voice with an empty name, and text after the second field is
// dropped. Blanks in a name are kept, and a key differing only in letter case still matches its
// engine.
INSTANTIATE_TEST_SUITE_P(
    Sections, EnumVoiceSettingsTable,
    ::testing::Values(
        VoiceOrderCase { "EmptySection", {}, { DefaultA, DefaultB, DefaultC } },
        VoiceOrderCase { "ConfiguredFirstInStoredOrder",
                         { { u"{BBBB-0002}"_s, u"1;Bee"_s }, { u"{AAAA-0001}"_s, u"1;Ay"_s } },
                         { { true, u"Bee"_s, u"Male"_s, u"Bolt"_s, 1 },
                           { true, u"Ay"_s, u"Female"_s, u"Acme"_s, 0 },
                           DefaultC } },
        VoiceOrderCase { "UninstalledKeySkipped",
                         { { u"{GONE-9999}"_s, u"1;Old"_s } },
                         { DefaultA, DefaultB, DefaultC } },
        VoiceOrderCase { "FlagAndNameFields",
                         { { u"{AAAA-0001}"_s, u"0;Quiet"_s },
                           { u"{BBBB-0002}"_s, u""_s },
                           { u"{CCCC-0003}"_s, u"yes;Name;extra"_s } },
                         { { false, u"Quiet"_s, u"Female"_s, u"Acme"_s, 0 },
                           { true, u""_s, u"Male"_s, u"Bolt"_s, 1 },
                           { true, u"Name"_s, u"Male"_s, u"Acme"_s, 2 } } },
        VoiceOrderCase { "NameWithBlanksAtTheEnds",
                         { { u"{CCCC-0003}"_s, u"1; Spaced "_s } },
                         { { true, u" Spaced "_s, u"Male"_s, u"Acme"_s, 2 }, DefaultA, DefaultB } },
        VoiceOrderCase { "KeyInOtherLetterCaseIsThatVoice",
                         { { u"{bbbb-0002}"_s, u"0;Lower"_s } },
                         { { false, u"Lower"_s, u"Male"_s, u"Bolt"_s, 1 }, DefaultA, DefaultC } }));

TEST(FindEngineIndex, ComparesIdsExactly)
{
    // Unlike the Voices section lookup above, this lookup is case sensitive, so "{bbbb-0002}"
    // finds nothing.
    EXPECT_EQ(FindEngineIndex(Engines, u"{BBBB-0002}"_s), 1);
    EXPECT_EQ(FindEngineIndex(Engines, u"{bbbb-0002}"_s), -1);
    EXPECT_EQ(FindEngineIndex(Engines, u"{NONE}"_s), -1);
    EXPECT_EQ(FindEngineIndex(TEngineInfoList(), u"{BBBB-0002}"_s), -1);
}

TEST(IsCtrlAltShortcut, NeedsBothCtrlAndAlt)
{
    // Ctrl and Alt must both be present; Shift may be added, and an empty text is no shortcut.
    const QList<std::pair<QString, bool>> cases {
        { u"Ctrl+Alt+Z"_s, true },   { u"Shift+Ctrl+Alt+Z"_s, true },
        { u"Ctrl+Alt+Del"_s, true }, { u"Ctrl+Alt+F12"_s, true },
        { u"Ctrl+Z"_s, false },      { u"Alt+Z"_s, false },
        { u"Shift+Alt+Z"_s, false }, { u"Shift+Ctrl+Z"_s, false },
        { u"Z"_s, false },           { u""_s, false },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(IsCtrlAltShortcut(text), expected) << text.toStdString();
    // The same rule holds for key combinations as for shortcut text.
    EXPECT_TRUE(IsCtrlAltShortcut(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    EXPECT_TRUE(IsCtrlAltShortcut(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_Z));
    EXPECT_FALSE(IsCtrlAltShortcut(Qt::CTRL | Qt::Key_Z));
    EXPECT_FALSE(IsCtrlAltShortcut(Qt::SHIFT | Qt::ALT | Qt::Key_Z));
}

// InitDefaultDocuments works on the process-wide store and program folder.
class DefaultDocumentsTest : public ::testing::Test
{
protected:
    QStringList documents()
    {
        QStringList docs;
        m_config.ReadStrings(DocumentsSection.toString(), &docs);
        return docs;
    }

    TVxConfig m_config { QString() };
    // Points the process-wide program folder and option store at test values while the fixture
    // lives; m_config must be declared before m_appConfig takes its address.
    ScopedValue<QString> m_appDir { AppDir, u"/opt/orv/"_s };
    ScopedValue<TVxConfig *> m_appConfig { AppConfig, &m_config };
};

TEST_F(DefaultDocumentsTest, FirstRunGetsSamplesAndFolders)
{
    InitDefaultDocuments();
    const QStringList docs = documents();
    // With nothing stored, the three samples are listed under AppDir plus "Documents/", and both
    // folders are set from AppDir.
    EXPECT_EQ(
        docs,
        (QStringList { u"/opt/orv/Documents/Sample1.txt"_s, u"/opt/orv/Documents/Sample2.txt"_s,
                       u"/opt/orv/Documents/Sample3.txt"_s }));
    EXPECT_EQ(GetOptStr(u"edtDocDir"_s, QString()), u"/opt/orv/Documents/"_s);
    EXPECT_EQ(GetOptStr(u"edtOutDir"_s, QString()), u"/opt/orv/Output/"_s);
}

TEST_F(DefaultDocumentsTest, UserValuesAreLeftAlone)
{
    m_config.WriteStrings(DocumentsSection.toString(), { u"/home/u/notes.txt"_s });
    SetOptStr(u"edtDocDir"_s, u"/home/u/docs/"_s);
    SetOptStr(u"edtOutDir"_s, u"/home/u/audio/"_s);
    // Values that are already stored, documents and folders alike, are not replaced.
    InitDefaultDocuments();
    const QStringList docs = documents();
    EXPECT_EQ(docs, QStringList { u"/home/u/notes.txt"_s });
    EXPECT_EQ(GetOptStr(u"edtDocDir"_s, QString()), u"/home/u/docs/"_s);
    EXPECT_EQ(GetOptStr(u"edtOutDir"_s, QString()), u"/home/u/audio/"_s);
}

TEST_F(DefaultDocumentsTest, EmptiedDocumentListGetsTheSamplesAgain)
{
    m_config.WriteStrings(DocumentsSection.toString(), { u"/home/u/notes.txt"_s });
    // An erased list and an empty document folder count as unset, so the samples and the folder
    // are filled in again.
    m_config.EraseSection(DocumentsSection.toString());
    SetOptStr(u"edtDocDir"_s, u""_s);
    InitDefaultDocuments();
    const QStringList docs = documents();
    EXPECT_EQ(docs.size(), 3);
    EXPECT_EQ(GetOptStr(u"edtDocDir"_s, QString()), u"/opt/orv/Documents/"_s);
}

TEST(WaveOutVolume, SetsBothChannelsAndIgnoresValuesOutOfRange)
{
    // The current device volume is saved so the test can put it back at the end.
    const orv::audio::WaveOutVolume saved = orv::audio::waveOutVolume();
    SetWaveOutVolume(65535);
    EXPECT_EQ(orv::audio::waveOutVolume(), (orv::audio::WaveOutVolume { 65535, 65535 }));
    SetWaveOutVolume(30000);
    EXPECT_EQ(orv::audio::waveOutVolume(), (orv::audio::WaveOutVolume { 30000, 30000 }));
    EXPECT_EQ(GetWaveOutVolume(), 30000);
    // Values outside 0 to 65535 are ignored, leaving 30000 in place.
    for (const int bad : { -1, 65536, 1 << 20 }) {
        SetWaveOutVolume(bad);
        EXPECT_EQ(GetWaveOutVolume(), 30000) << bad;
    }
    // The level that reaches the volume track bar comes from the right channel.
    orv::audio::setWaveOutVolume({ 1000, 2000 });
    EXPECT_EQ(GetWaveOutVolume(), 2000);
    orv::audio::setWaveOutVolume(saved);
}

} // namespace
