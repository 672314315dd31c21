/*
 * Tests the engine's attribute interface: speed, pitch, real-time and volume getters and setters,
 * how out-of-range values are clamped, how each new selection starts again from the voice
 * defaults, and how tags injected through the central interface change the attributes and raise
 * notifications. probe finds each attribute's default and limits by driving it to both ends of its
 * type and reading back, and current takes a snapshot of all four values. Each test gets a fresh
 * engine and recording sink from selectForFile.
 */
#include "Sapi4TestSupport.h"

#include <gtest/gtest.h>

using namespace orv::sapi4;
using namespace Qt::StringLiterals;

namespace {

// Holds what probe found; realTime is the default real-time value, beside its clamped minimum and
// maximum.
struct Limits
{
    quint32 defSpeed, minSpeed, maxSpeed;
    quint16 defPitch, minPitch, maxPitch;
    quint32 realTime, minRealTime, maxRealTime;
};

// Probes one attribute as the speech component does: set far out of range, read the clamped
// value, and put the default back.
template<class T>
void probeOne(ITTSAttributesW &a, HRESULT (ITTSAttributesW::*get)(T *),
              HRESULT (ITTSAttributesW::*set)(T), T *def, T *min, T *max)
{
    (a.*get)(def);
    (a.*set)(T(~T(0)));
    (a.*get)(max);
    (a.*set)(T(0));
    (a.*get)(min);
    (a.*set)(*def);
}

// What the attributes read now.
struct Current
{
    quint32 speed = 0;
    quint16 pitch = 0;
    quint32 realTime = 0;
    quint32 volume = 0;
};

// Return codes are ignored, so a getter that fails leaves its field at 0.
Current current(ITTSAttributesW &a)
{
    Current c;
    a.SpeedGet(&c.speed);
    a.PitchGet(&c.pitch);
    a.RealTimeGet(&c.realTime);
    a.VolumeGet(&c.volume);
    return c;
}

// probeOne first sets ~T(0), the type's largest value (0xFFFF for pitch, 0xFFFFFFFF for speed),
// and then sets 0. Each call puts the default back before the next one starts, so later probes see
// the earlier attributes at their defaults. Volume is not probed.
Limits probe(ITTSAttributesW &a)
{
    Limits l {};
    probeOne(a, &ITTSAttributesW::PitchGet, &ITTSAttributesW::PitchSet, &l.defPitch, &l.minPitch,
             &l.maxPitch);
    probeOne(a, &ITTSAttributesW::RealTimeGet, &ITTSAttributesW::RealTimeSet, &l.realTime,
             &l.minRealTime, &l.maxRealTime);
    probeOne(a, &ITTSAttributesW::SpeedGet, &ITTSAttributesW::SpeedSet, &l.defSpeed, &l.minSpeed,
             &l.maxSpeed);
    return l;
}

} // namespace

// An empty fixture whose parameter is the mode name to select.
class Sapi4Attributes : public ::testing::TestWithParam<QString>
{
};

TEST_P(Sapi4Attributes, ClampOutOfRangeValuesAndReportTheClampedValue)
{
    auto voice = selectForFile(GetParam());
    ASSERT_TRUE(voice);
    const Limits l = probe(*voice->attributes);
    EXPECT_GT(l.defSpeed, 0u);
    EXPECT_GT(l.defPitch, 0u);
    EXPECT_LE(l.minSpeed, l.defSpeed);
    EXPECT_LE(l.defSpeed, l.maxSpeed);
    // Strict here but not for pitch on the next line, because a voice may have only one pitch (see
    // VoicesFliteCannotPitchHaveOnePitch).
    EXPECT_LT(l.minSpeed, l.maxSpeed);
    EXPECT_LE(l.minPitch, l.defPitch);
    EXPECT_LE(l.defPitch, l.maxPitch);
    EXPECT_LE(l.minRealTime, l.realTime);
    EXPECT_LE(l.realTime, l.maxRealTime);

    // The probing leaves the engine as it was.
    const Current after = current(*voice->attributes);
    // These checks hold only if probeOne's last step, setting the default again, took effect.
    EXPECT_EQ(after.speed, l.defSpeed);
    EXPECT_EQ(after.pitch, l.defPitch);
    EXPECT_EQ(after.realTime, l.realTime);

    // A value inside the range is kept as given.
    voice->attributes->SpeedSet(l.minSpeed + 1);
    EXPECT_EQ(current(*voice->attributes).speed, l.minSpeed + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryVoiceKind, Sapi4Attributes,
                         ::testing::Values(u"Flite Kal"_s, u"Flite SLT"_s, u"Flite RMS"_s,
                                           u"Flite AWB Time"_s));

// Speed, pitch, real-time and volume are all changed on one selection, and a second selection of
// the same mode must read none of those changes.
TEST(Sapi4Attributes, EachSelectionStartsFromTheVoiceDefaults)
{
    Current defaults;
    {
        auto first = selectForFile(u"Flite SLT"_s);
        ASSERT_TRUE(first);
        // first is destroyed at the closing brace, before second is selected.
        defaults = current(*first->attributes);
        first->attributes->SpeedSet(defaults.speed + 77);
        first->attributes->PitchSet(quint16(defaults.pitch + 20));
        first->attributes->RealTimeSet(0x400);
        ASSERT_EQ(first->central->Inject(u"\\Vol=1000\\"_s), S_OK);
    }
    auto second = selectForFile(u"Flite SLT"_s);
    ASSERT_TRUE(second);
    const Current now = current(*second->attributes);
    EXPECT_EQ(now.speed, defaults.speed);
    EXPECT_EQ(now.pitch, defaults.pitch);
    EXPECT_EQ(now.realTime, defaults.realTime);
    // Volume is checked against 0xFFFFFFFF rather than against the captured defaults, so this line
    // fixes the value a fresh selection must report.
    EXPECT_EQ(now.volume, 0xFFFFFFFFu);
}

// For Flite RMS the probe finds a single pitch: both extremes clamp to the default.
TEST(Sapi4Attributes, VoicesFliteCannotPitchHaveOnePitch)
{
    auto voice = selectForFile(u"Flite RMS"_s);
    ASSERT_TRUE(voice);
    const Limits l = probe(*voice->attributes);
    EXPECT_EQ(l.minPitch, l.maxPitch);
    EXPECT_EQ(l.defPitch, l.maxPitch);
}

TEST(Sapi4Attributes, InjectedTagsSetTheAttributesAndNotifyTheChange)
{
    auto voice = selectForFile(u"Flite Kal"_s);
    ASSERT_TRUE(voice);
    struct Case
    {
        QString tag;
        quint32 speed;
    };
    // Out-of-range speeds clamp to this voice's ends: 99999 reads back as 500 and 1 reads back as
    // 50. The RSpd row follows the clamped 50 and expects 100.
    const Case cases[] = {
        { u"\\Spd=300\\"_s, 300 },
        { u"\\Spd=99999\\"_s, 500 },
        { u"\\Spd=1\\"_s, 50 },
        { u"\\RSpd=200\\"_s, 100 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(voice->central->Inject(c.tag), S_OK) << c.tag.toStdString();
        quint32 speed = 0;
        voice->attributes->SpeedGet(&speed);
        EXPECT_EQ(speed, c.speed) << c.tag.toStdString();
    }
    EXPECT_EQ(voice->central->Inject(u"\\Vol=2147450879\\"_s), S_OK);
    quint32 volume = 0;
    voice->attributes->VolumeGet(&volume);
    EXPECT_EQ(volume, 2147450879u);
    // A string with no control tag is rejected rather than ignored.
    EXPECT_EQ(voice->central->Inject(u"no tag here"_s), E_INVALIDARG);

    // Notifications can arrive after Inject returns, so the test pumps until at least 5 arrive:
    // four from the speed tags and one from volume. Front and back refer to the whole event list.
    ASSERT_TRUE(
        voice->sink->waitFor([&] { return voice->sink->count(RecordingSink::Attrib) >= 5; }));
    EXPECT_EQ(voice->sink->events().front().value, TTSNSAC_SPEED);
    EXPECT_EQ(voice->sink->events().back().value, TTSNSAC_VOLUME);
}
