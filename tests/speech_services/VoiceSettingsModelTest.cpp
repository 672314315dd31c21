/*
 * Tests TVoiceSettings, the model that lists the voices of a real TVxSpeech in the order and under
 * the names stored in the "Voices" section of a TVxConfig. It selects one voice and keeps a speed
 * and pitch for each voice under that voice's ID in the "Speed" and "Pitch" sections. The fixture
 * finds two flite voices (sapi4) and one espeak-ng voice (sapi5) by their family. The cases cover:
 * which stored VocIdx is honoured and what the fallback is; clamping stored values to the limits
 * the component reports once a voice is selected; one signal per real change; rereading values
 * written by another model and applying them; and logging when no voice can be selected.
 */
#include "AudioDevice.h"
#include "CaseName.h"
#include "TempRegistry.h"
#include "TestLog.h"
#include "VoiceSettings.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxSpeech.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <array>
#include <climits>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Section names are passed as QStrings to the TVxConfig calls below.
const QString Voices = VoicesSection.toString();
const QString Speed = u"Speed"_s;
const QString Pitch = u"Pitch"_s;

// The model over the installed espeak-ng and flite voices and a configuration of its own.
class VoiceSettingsModelTest : public TempRegistryTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first so the temporary registry exists; an ASSERT failing here
        // stops the test before its body runs.
        TempRegistryTest::SetUp();
        // A second flite voice can only be found once a first exists, so this check covers flite0
        // too.
        ASSERT_GE(flite1, 0) << "two flite voices are needed";
        ASSERT_GE(espeak, 0);
    }

    // The engine index of the N-th voice of a family; -1 when there is none.
    [[nodiscard]] int voiceOf(TSAPIVersion family, int n = 0) const
    {
        // n counts down once per match of the family; with n = 1 the first match compares 1 and
        // the second compares 0, which returns that voice's index.
        for (int i = 0; i < m_speech.EngineCount(); ++i) {
            if (m_speech.GetSAPIVersion(i) == family && n-- == 0)
                return i;
        }
        return -1;
    }

    [[nodiscard]] QString id(int engineIndex) const { return m_speech.Engines()[engineIndex].ID; }
    void storeVocIdx(int engineIndex) { m_config.SetInt(u"VocIdx"_s, engineIndex, u"Numbers"_s); }
    [[nodiscard]] int storedVocIdx() const
    {
        // The default of -2 tells "nothing stored" apart from a stored -1, which means no voice is
        // selected.
        return m_config.GetInt(u"VocIdx"_s, -2, u"Numbers"_s);
    }
    [[nodiscard]] int stored(int engineIndex, const QString &section) const
    {
        // INT_MIN stands for "no value stored for this voice in that section".
        return m_config.GetInt(id(engineIndex), INT_MIN, section);
    }

    // Must be declared before flite0, flite1 and espeak, whose initializers call voiceOf on it.
    TVxSpeech m_speech;
    TVxConfig m_config { QString() };
    // Both "SAPI 4" voices can change their pitch and have other default pitches.
    const int flite0 = voiceOf(sapi4);
    const int flite1 = voiceOf(sapi4, 1);
    const int espeak = voiceOf(sapi5);
};

TEST_F(VoiceSettingsModelTest, ListsTheEnabledVoicesInTheStoredOrder)
{
    // Writing flite1 first makes it the first entry in the stored order; flite0 is stored as
    // disabled.
    m_config.SetStr(id(flite1), u"1;Second"_s, Voices);
    m_config.SetStr(id(flite0), u"0;Off"_s, Voices);
    m_config.SetStr(id(espeak), u"1;Renamed"_s, Voices);
    const TVoiceSettings model(m_speech, m_config);

    const TEngineInfoList &engines = m_speech.Engines();
    QList<TVoiceSettings::Voice> expected {
        { flite1, u"Second"_s, engines[flite1].Gender, engines[flite1].Vendor },
        { espeak, u"Renamed"_s, engines[espeak].Gender, engines[espeak].Vendor },
    };
    // Voices missing from the section follow in engine order under their engine names.
    for (int i = 0; i < m_speech.EngineCount(); ++i) {
        if (i != flite0 && i != flite1 && i != espeak)
            expected.append({ i, engines[i].Name, engines[i].Gender, engines[i].Vendor });
    }
    EXPECT_EQ(model.voices(), expected);
    // Non-empty gender and vendor mean the comparison above really checks that they are copied.
    EXPECT_FALSE(engines[espeak].Gender.isEmpty());
    EXPECT_FALSE(engines[espeak].Vendor.isEmpty());
}

// Absent: no voice stored at all, as on a first run.
enum class Pick { Flite0, Flite1, Espeak, PastTheList, None, Absent };

// One row of the table: what VocIdx holds beforehand and which voice the model must end up on.
struct StoredVoiceCase
{
    const char *name;
    Pick stored;
    Pick selected;
};

// gtest prints a parameter with this overload, so a failure shows the case name.
void PrintTo(const StoredVoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoredVoiceTest : public VoiceSettingsModelTest,
                        public ::testing::WithParamInterface<StoredVoiceCase>
{
protected:
    // PastTheList gives EngineCount, one past the last valid index; None gives -1; Absent also
    // gives -1 but is never stored.
    [[nodiscard]] int engineIndex(Pick pick) const
    {
        switch (pick) {
        case Pick::Flite0:
            return flite0;
        case Pick::Flite1:
            return flite1;
        case Pick::Espeak:
            return espeak;
        case Pick::PastTheList:
            return m_speech.EngineCount();
        case Pick::None:
        case Pick::Absent:
            break;
        }
        return -1;
    }
};

// The list starts with the espeak-ng voice and leaves out the first flite voice. Showing a voice
// is no choice of the user's: the stored key stays as it was, so another program's choice written
// meanwhile is not overwritten; the user's choice is stored.
TEST_P(StoredVoiceTest, SelectsTheStoredVoiceOrTheFirstListedAndStoresOnlyTheUsersChoice)
{
    // espeak-ng heads the list and flite0 is disabled, so every fallback lands on espeak.
    m_config.SetStr(id(espeak), u"1;First"_s, Voices);
    m_config.SetStr(id(flite0), u"0;Off"_s, Voices);
    const bool absent = GetParam().stored == Pick::Absent;
    if (!absent)
        storeVocIdx(engineIndex(GetParam().stored));
    // A textual snapshot of the whole configuration proves that the constructor writes nothing.
    const QString before = m_config.ToText();
    TVoiceSettings model(m_speech, m_config);

    const int selected = engineIndex(GetParam().selected);
    EXPECT_EQ(model.voiceIndex(), selected);
    EXPECT_EQ(model.voices().at(model.indexInList()).engineIndex, selected);
    EXPECT_EQ(model.voiceId(), id(selected));
    // Only espeak has a stored name; any other selected voice shows its engine name.
    EXPECT_EQ(model.voiceName(),
              selected == espeak ? u"First"_s : m_speech.Engines()[selected].Name);
    EXPECT_EQ(m_speech.VocIdx(), selected);
    EXPECT_EQ(m_config.ToText(), before);

    // Choosing a voice through the model is the user's choice, so this time VocIdx is written.
    model.setVoiceIndex(flite1);
    EXPECT_EQ(storedVocIdx(), flite1);
}

// For example, the Disabled row stores flite0, which is off, so the model falls back to espeak,
// the first voice listed.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredVoiceTest,
    ::testing::Values(StoredVoiceCase { "Listed", Pick::Flite1, Pick::Flite1 },
                      StoredVoiceCase { "Disabled", Pick::Flite0, Pick::Espeak },
                      StoredVoiceCase { "NoLongerInstalled", Pick::PastTheList, Pick::Espeak },
                      StoredVoiceCase { "NoneSelected", Pick::None, Pick::Espeak },
                      StoredVoiceCase { "NoneStored", Pick::Absent, Pick::Espeak }),
    CaseName());

TEST_F(VoiceSettingsModelTest, WithoutAListedVoiceNothingIsSelectedOrStored)
{
    // Every voice is disabled, so the list is empty although VocIdx still names espeak.
    for (int i = 0; i < m_speech.EngineCount(); ++i)
        m_config.SetStr(id(i), u"0;Off"_s, Voices);
    storeVocIdx(espeak);
    TVoiceSettings model(m_speech, m_config);
    EXPECT_TRUE(model.voices().isEmpty());
    EXPECT_EQ(model.voiceIndex(), -1);
    EXPECT_EQ(model.indexInList(), -1);
    EXPECT_EQ(model.voiceId(), QString());
    EXPECT_EQ(model.voiceName(), QString());
    EXPECT_FALSE(model.hasPitch());
    EXPECT_FALSE(model.isRate());
    EXPECT_EQ(storedVocIdx(), espeak);

    // With nothing listed, each setter is ignored: no voice gets selected and no Speed or Pitch
    // section is created.
    model.setVoiceIndex(espeak);
    model.selectByIndexInList(0);
    model.setSpeed(5);
    model.resetPitch();
    EXPECT_EQ(model.voiceIndex(), -1);
    EXPECT_EQ(m_speech.VocIdx(), -1);
    EXPECT_FALSE(m_config.SectionExists(Speed));
    EXPECT_FALSE(m_config.SectionExists(Pitch));
}

TEST_F(VoiceSettingsModelTest, FamilyDecidesPitchAndRate)
{
    // flite0 is a sapi4 voice: it has a pitch, its speed is not a rate, and speed changes are not
    // applied at once.
    storeVocIdx(flite0);
    TVoiceSettings model(m_speech, m_config);
    EXPECT_TRUE(model.hasPitch());
    EXPECT_FALSE(model.isRate());
    EXPECT_FALSE(model.appliesSpeedAtOnce());
    EXPECT_LT(model.minPitch(), model.defPitch());
    EXPECT_LT(model.defPitch(), model.maxPitch());
    EXPECT_EQ(model.pitch(), model.defPitch());

    model.setVoiceIndex(espeak);
    EXPECT_FALSE(model.hasPitch());
    EXPECT_TRUE(model.isRate());
    EXPECT_TRUE(model.appliesSpeedAtOnce());
    // espeak-ng reports its speed as a rate from -10 to 10 with a default of 0.
    EXPECT_EQ(model.minSpeed(), -10);
    EXPECT_EQ(model.maxSpeed(), 10);
    EXPECT_EQ(model.defSpeed(), 0);
    // A voice without pitch keeps none, whatever is asked.
    model.setPitch(150);
    EXPECT_EQ(model.pitch(), 0);
    // A voice without pitch reports a maximum of 0, and nothing is stored under Pitch.
    EXPECT_EQ(model.maxPitch(), 0);
    EXPECT_EQ(stored(espeak, Pitch), INT_MIN);
}

enum class Bound { Min, Max, Def, Stored };

struct ClampCase
{
    const char *name;
    TSAPIVersion family;
    bool pitch;
    // The value is text, so an unreadable entry such as "fast" can be stored.
    QString stored; // empty: nothing stored
    Bound expected;
};

void PrintTo(const ClampCase &c, std::ostream *os)
{
    *os << c.name;
}

class ClampTest : public VoiceSettingsModelTest, public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(ClampTest, StoredValueIsClampedIntoTheSelectedVoicesLimits)
{
    const ClampCase &c = GetParam();
    // The first voice of the family is made the stored selection, so the model selects it on
    // construction.
    const int voice = voiceOf(c.family);
    storeVocIdx(voice);
    if (!c.stored.isEmpty())
        m_config.SetStr(id(voice), c.stored, c.pitch ? Pitch : Speed);
    const TVoiceSettings model(m_speech, m_config);

    // The component holds the limits of the voice the model selected.
    ASSERT_EQ(m_speech.VocIdx(), voice);
    const int min = c.pitch ? m_speech.MinPitch() : m_speech.MinSpeed();
    const int max = c.pitch ? m_speech.MaxPitch() : m_speech.MaxSpeed();
    const int def = c.pitch ? m_speech.DefPitch() : m_speech.DefSpeed();
    ASSERT_LT(min, max);
    const std::array<int, 3> bounds { min, max, def };
    const int expected
        = c.expected == Bound::Stored ? c.stored.toInt() : bounds.at(size_t(c.expected));
    EXPECT_EQ(c.pitch ? model.pitch() : model.speed(), expected);
    EXPECT_EQ(c.pitch ? model.minPitch() : model.minSpeed(), min);
    EXPECT_EQ(c.pitch ? model.maxPitch() : model.maxSpeed(), max);
    EXPECT_EQ(c.pitch ? model.defPitch() : model.defSpeed(), def);
}

// For espeak the limits are -10 and 10, so 11 gives 10, -11 gives -10 and -4 is kept; an
// unreadable or missing value gives the default.
INSTANTIATE_TEST_SUITE_P(
    Table, ClampTest,
    ::testing::Values(ClampCase { "FliteSpeedAboveMax", sapi4, false, u"100000"_s, Bound::Max },
                      ClampCase { "FliteSpeedBelowMin", sapi4, false, u"1"_s, Bound::Min },
                      ClampCase { "FliteSpeedInRange", sapi4, false, u"321"_s, Bound::Stored },
                      ClampCase { "FliteSpeedUnreadable", sapi4, false, u"fast"_s, Bound::Def },
                      ClampCase { "FlitePitchAboveMax", sapi4, true, u"100000"_s, Bound::Max },
                      ClampCase { "FlitePitchBelowMin", sapi4, true, u"-3"_s, Bound::Min },
                      ClampCase { "FliteNothingStored", sapi4, true, QString(), Bound::Def },
                      ClampCase { "EspeakRateAboveMax", sapi5, false, u"11"_s, Bound::Max },
                      ClampCase { "EspeakRateBelowMin", sapi5, false, u"-11"_s, Bound::Min },
                      ClampCase { "EspeakRateInRange", sapi5, false, u"-4"_s, Bound::Stored },
                      ClampCase { "EspeakNothingStored", sapi5, false, QString(), Bound::Def }),
    CaseName());

// Each voice's limits come from its own selection, so one voice's value never clamps
// another's: a rate of 7 is far below flite's slowest speed, and flite's speeds far above
// espeak-ng's highest rate.
TEST_F(VoiceSettingsModelTest, SwitchingVoicesRestoresEachVoicesOwnValues)
{
    storeVocIdx(flite0);
    {
        // Each voice change below selects the new voice in the component, so min, max and def are
        // read again for that voice.
        TVoiceSettings model(m_speech, m_config);
        model.setSpeed(model.maxSpeed());
        model.setPitch(model.minPitch());
        const int fliteMax = model.maxSpeed();
        const int flitePitch = model.minPitch();

        model.setVoiceIndex(flite1);
        // Nothing is stored yet for flite1, so it starts at the defaults the component reports for
        // it.
        EXPECT_EQ(model.speed(), m_speech.DefSpeed());
        EXPECT_EQ(model.pitch(), m_speech.DefPitch());
        model.setSpeed(model.minSpeed());
        const int fliteMin = model.minSpeed();

        model.setVoiceIndex(espeak);
        // espeak-ng's default rate is 0; flite0's stored maximum is not carried over.
        EXPECT_EQ(model.speed(), 0);
        model.setSpeed(7);

        model.setVoiceIndex(flite0);
        EXPECT_EQ(model.speed(), fliteMax);
        EXPECT_EQ(model.pitch(), flitePitch);
        // With nothing stored in "Voices" the list follows the engines.
        model.selectByIndexInList(flite1);
        EXPECT_EQ(model.voiceIndex(), flite1);
        EXPECT_EQ(model.speed(), fliteMin);
        model.setVoiceIndex(espeak);
        EXPECT_EQ(model.speed(), 7);

        EXPECT_EQ(stored(flite0, Speed), fliteMax);
        EXPECT_EQ(stored(flite0, Pitch), flitePitch);
        EXPECT_EQ(stored(flite1, Speed), fliteMin);
        // flite1's pitch was never set, so switching to it stored no pitch.
        EXPECT_EQ(stored(flite1, Pitch), INT_MIN);
        EXPECT_EQ(stored(espeak, Speed), 7);
    }
    // A later run finds it all in the configuration.
    const TVoiceSettings later(m_speech, m_config);
    EXPECT_EQ(later.voiceIndex(), espeak);
    EXPECT_EQ(later.speed(), 7);
}

// What a case may reach: the model starts on the first flite voice at its defaults, and the
// list starts with the second flite voice.
struct Setup
{
    // References to the model and configuration under test, plus the indices and IDs a case needs
    // to act on them.
    TVoiceSettings &model;
    TVxConfig &config;
    int flite1;
    int espeak;
    QString flite0Id;
    QString flite1Id;
};

struct SignalCase
{
    const char *name;
    // A plain function pointer, so each table entry is a lambda without captures that reaches
    // everything through Setup.
    void (*act)(const Setup &);
    std::array<int, 4> expected; // voicesChanged, voiceChanged, speedChanged, pitchChanged
};

void PrintTo(const SignalCase &c, std::ostream *os)
{
    *os << c.name;
}

class SignalTest : public VoiceSettingsModelTest, public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(SignalTest, FiresOncePerRealChange)
{
    // flite1 is listed first under the name Kept, and flite0, the stored selection, follows it in
    // engine order.
    m_config.SetStr(id(flite1), u"1;Kept"_s, Voices);
    storeVocIdx(flite0);
    TVoiceSettings model(m_speech, m_config);
    ASSERT_EQ(model.speed(), model.defSpeed());
    ASSERT_EQ(model.pitch(), model.defPitch());

    QSignalSpy voices(&model, &TVoiceSettings::voicesChanged);
    QSignalSpy voice(&model, &TVoiceSettings::voiceChanged);
    QSignalSpy speed(&model, &TVoiceSettings::speedChanged);
    QSignalSpy pitch(&model, &TVoiceSettings::pitchChanged);
    GetParam().act({ model, m_config, flite1, espeak, id(flite0), id(flite1) });
    // Counts in the same order as SignalCase::expected.
    const std::array<int, 4> counts { int(voices.count()), int(voice.count()), int(speed.count()),
                                      int(pitch.count()) };
    EXPECT_EQ(counts, GetParam().expected);
    // Each signal carries the value the model holds.
    if (!speed.isEmpty()) {
        // The last signal's argument must equal the value the model holds afterwards.
        EXPECT_EQ(speed.last().at(0).toInt(), model.speed());
    }
    if (!pitch.isEmpty()) {
        EXPECT_EQ(pitch.last().at(0).toInt(), model.pitch());
    }
}

// The two flite voices share their speeds and differ in pitch.
INSTANTIATE_TEST_SUITE_P(
    Table, SignalTest,
    ::testing::Values(
        SignalCase { "SameSpeed",
                     [](const Setup &s) { s.model.setSpeed(s.model.speed()); },
                     { 0, 0, 0, 0 } },
        SignalCase { "NewSpeed",
                     [](const Setup &s) { s.model.setSpeed(s.model.minSpeed()); },
                     { 0, 0, 1, 0 } },
        SignalCase { "PastTheMaxTwice",
                     [](const Setup &s) {
                         // Both values clamp to the same maximum, so only the first call is a
                         // change and only it emits speedChanged.
                         s.model.setSpeed(s.model.maxSpeed() + 1);
                         s.model.setSpeed(INT_MAX);
                         EXPECT_EQ(s.model.speed(), s.model.maxSpeed());
                     },
                     { 0, 0, 1, 0 } },
        SignalCase { "NewPitch",
                     [](const Setup &s) { s.model.setPitch(s.model.maxPitch()); },
                     { 0, 0, 0, 1 } },
        SignalCase { "ResetAtTheDefaults",
                     [](const Setup &s) {
                         // Resetting values that are already at their defaults changes nothing and
                         // emits nothing.
                         s.model.resetSpeed();
                         s.model.resetPitch();
                     },
                     { 0, 0, 0, 0 } },
        SignalCase { "ResetAfterAChange",
                     [](const Setup &s) {
                         // A move to the minimum and back to the default is two real changes, so
                         // pitchChanged fires twice.
                         s.model.setPitch(s.model.minPitch());
                         s.model.resetPitch();
                         EXPECT_EQ(s.model.pitch(), s.model.defPitch());
                     },
                     { 0, 0, 0, 2 } },
        SignalCase { "SameVoiceAgain",
                     [](const Setup &s) { s.model.setVoiceIndex(s.model.voiceIndex()); },
                     { 0, 0, 0, 0 } },
        SignalCase { "OtherFliteVoice",
                     [](const Setup &s) { s.model.setVoiceIndex(s.flite1); },
                     { 0, 1, 0, 1 } },
        SignalCase { "EspeakVoice",
                     [](const Setup &s) { s.model.setVoiceIndex(s.espeak); },
                     { 0, 1, 1, 1 } },
        SignalCase { "UnlistedVoiceGivesTheFirstListed",
                     [](const Setup &s) {
                         // -5 names no listed voice, so the first listed, flite1, is chosen; the
                         // speed is shared between the flite voices, so only voice and pitch
                         // signal.
                         s.model.setVoiceIndex(-5);
                         EXPECT_EQ(s.model.voiceIndex(), s.flite1);
                     },
                     { 0, 1, 0, 1 } },
        SignalCase { "ReloadUnchanged", [](const Setup &s) { s.model.reload(); }, { 0, 0, 0, 0 } },
        SignalCase { "ReloadRenamesTheVoice",
                     [](const Setup &s) {
                         // Renaming the selected voice changes both the list and the current
                         // voice's name.
                         s.config.SetStr(s.flite0Id, u"1;New"_s, Voices);
                         s.model.reload();
                         EXPECT_EQ(s.model.voiceName(), u"New"_s);
                     },
                     { 1, 1, 0, 0 } },
        SignalCase { "ReloadRenamesAnotherVoice",
                     [](const Setup &s) {
                         // Renaming a voice that is not selected changes only the list.
                         s.config.SetStr(s.flite1Id, u"1;Other"_s, Voices);
                         s.model.reload();
                     },
                     { 1, 0, 0, 0 } },
        SignalCase { "ReloadDisablesTheVoice",
                     [](const Setup &s) {
                         // Disabling the selected voice moves the selection to flite1, which has a
                         // different pitch.
                         s.config.SetStr(s.flite0Id, u"0;Off"_s, Voices);
                         s.model.reload();
                         EXPECT_EQ(s.model.voiceIndex(), s.flite1);
                     },
                     { 1, 1, 0, 1 } }),
    CaseName());

// Resetting a flite voice selects it again, which also resets the engine's own speed; an
// espeak-ng voice is left as it is.
TEST_F(VoiceSettingsModelTest, ResetSpeedSelectsOnlyAFliteVoiceAgain)
{
    // The engine's speed is set behind the model's back, so the test can see whether resetSpeed
    // selects the voice again.
    for (const int voice : { flite0, espeak }) {
        SCOPED_TRACE(voice);
        storeVocIdx(voice);
        TVoiceSettings model(m_speech, m_config);
        m_speech.SetSpeed(quint32(model.minSpeed()));
        model.setSpeed(model.maxSpeed());
        model.resetSpeed();
        EXPECT_EQ(model.speed(), model.defSpeed());
        EXPECT_EQ(stored(voice, Speed), model.defSpeed());
        // espeak-ng keeps the speed that was set directly, whereas selecting the flite voice again
        // restores its default speed.
        EXPECT_EQ(qint32(m_speech.Speed()), voice == espeak ? model.minSpeed() : model.defSpeed());
    }
}

TEST_F(VoiceSettingsModelTest, ResetPitchSelectsTheVoiceAgain)
{
    storeVocIdx(flite0);
    TVoiceSettings model(m_speech, m_config);
    m_speech.SetPitch(quint16(model.minPitch()));
    model.setPitch(model.maxPitch());
    model.resetPitch();
    EXPECT_EQ(model.pitch(), model.defPitch());
    EXPECT_EQ(stored(flite0, Pitch), model.defPitch());
    EXPECT_EQ(m_speech.Pitch(), model.defPitch());
}

// What another window stored since is read again, clamped as at a selection and told once;
// a request then gets it, with the pitch only where the voice has one.
TEST_F(VoiceSettingsModelTest, RereadsWhatAnotherWindowStoredAndAppliesIt)
{
    for (const int voice : { flite0, espeak }) {
        SCOPED_TRACE(voice);
        storeVocIdx(voice);
        TVoiceSettings model(m_speech, m_config);
        // A second model on the same configuration plays the other window, whose setSpeed stores a
        // value.
        TVoiceSettings other(m_speech, m_config);
        QSignalSpy speed(&model, &TVoiceSettings::speedChanged);
        other.setSpeed(model.minSpeed());
        // A pitch above the maximum is stored, so the reread must clamp it just as a selection
        // would.
        m_config.SetInt(id(voice), model.maxPitch() + 1000, Pitch);
        model.rereadStored();
        EXPECT_EQ(model.speed(), model.minSpeed());
        EXPECT_EQ(model.pitch(), model.hasPitch() ? model.maxPitch() : 0);
        EXPECT_EQ(speed.count(), 1);
        // Nothing changed since the last reread, so no further signal fires.
        model.rereadStored();
        EXPECT_EQ(speed.count(), 1);

        // The component is set to the opposite limits so that applyToSpeech visibly writes the
        // model's values over them.
        m_speech.SetSpeed(quint32(model.maxSpeed()));
        m_speech.SetPitch(quint16(model.minPitch()));
        const int pitchBefore = m_speech.Pitch();
        model.applyToSpeech();
        EXPECT_EQ(qint32(m_speech.Speed()), model.minSpeed());
        EXPECT_EQ(m_speech.Pitch(), model.hasPitch() ? model.maxPitch() : pitchBefore);
    }
}

// A speech component whose sound card cannot be opened: no "SAPI 4" voice can be selected for
// it, which the installed engines never refuse on their own.
TEST(VoiceSettingsModelFailure, AVoiceThatCannotBeSelectedIsLogged)
{
    TempRegistry registry;
    // A device factory that returns no device makes the sound card impossible to open.
    TVxSpeech speech(nullptr, [] { return std::unique_ptr<orv::audio::AudioDevice>(); });
    ASSERT_EQ(speech.GetSAPIVersion(0), sapi4);
    TVxConfig config { QString() };
    // The first engine is listed and enabled under a known name, which the log message must name.
    config.SetStr(speech.Engines()[0].ID, u"1;Unreachable"_s, Voices);
    QTemporaryDir dir;
    const QString logFile = dir.filePath(u"log.txt"_s);
    ASSERT_TRUE(OpenLog(logFile));
    {
        const TVoiceSettings model(speech, config);
        // The voice stays chosen, so choosing it again may work later.
        EXPECT_EQ(model.voiceIndex(), 0);
        EXPECT_EQ(speech.VocIdx(), -1);
        EXPECT_FALSE(model.hasPitch());
    }
    CloseLog();
    // Log lines end in CRLF, so the text is split on that to find the exact line.
    EXPECT_TRUE(readLogText(logFile).split(u"\r\n"_s).contains(
        u"The voice Unreachable could not be selected"_s));
}

} // namespace
