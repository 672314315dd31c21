/*
 * Tests the mode enumerator. It checks the full voice list, the cursor behaviour of Reset, Skip
 * and Next, and the stable name-based mode IDs. It also checks the argument checks and interface
 * queries of Select, and that sinks are registered by interface ID. allModes drains an enumerator
 * from wherever its cursor stands, and every test except the last starts from a fresh
 * CreateTTSEnum.
 */
#include "Sapi4TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace orv::sapi4;
using namespace Qt::StringLiterals;

namespace {

// Fetches one mode at a time until Next stops returning S_OK with one fetched. It leaves the
// cursor at the end, which ResetSkipAndNextWalkTheSameOrder relies on.
std::vector<TTSMODEINFOW> allModes(ITTSEnumW &modes)
{
    std::vector<TTSMODEINFOW> list;
    TTSMODEINFOW mode;
    quint32 fetched = 0;
    while (modes.Next(1, &mode, &fetched) == S_OK && fetched == 1)
        list.push_back(mode);
    return list;
}

} // namespace

// Besides the exact names in order, every mode must have a non-empty speaker and a gender that is
// male or female.
TEST(Sapi4Enumerator, ListsEveryFliteVoiceOnceWithItsOwnDescription)
{
    std::shared_ptr<ITTSEnumW> modes;
    ASSERT_EQ(CreateTTSEnum(&modes), S_OK);
    const std::vector<TTSMODEINFOW> list = allModes(*modes);
    QStringList names;
    for (const TTSMODEINFOW &m : list) {
        names << m.szModeName;
        EXPECT_EQ(m.szMfgName, u"Carnegie Mellon University"_s);
        EXPECT_FALSE(m.szSpeaker.isEmpty());
        EXPECT_TRUE(m.wGender == GENDER_MALE || m.wGender == GENDER_FEMALE)
            << m.szModeName.toStdString();
    }
    // Every voice flite1-dev ships (flite -lv: kal, awb_time, kal16, awb, rms, slt).
    EXPECT_EQ(names,
              (QStringList { u"Flite SLT"_s, u"Flite Kal"_s, u"Flite AWB"_s, u"Flite RMS"_s,
                             u"Flite Kal (8 kHz)"_s, u"Flite AWB Time"_s }));
    // The first mode listed, Flite SLT, is the female one.
    EXPECT_EQ(list.front().wGender, GENDER_FEMALE);
}

TEST(Sapi4Enumerator, ResetSkipAndNextWalkTheSameOrder)
{
    std::shared_ptr<ITTSEnumW> modes;
    ASSERT_EQ(CreateTTSEnum(&modes), S_OK);
    const std::vector<TTSMODEINFOW> list = allModes(*modes);
    ASSERT_GE(list.size(), 3u);

    TTSMODEINFOW mode;
    // fetched starts at 7, so the check below proves that Next at the end clears it to 0 as well
    // as returning S_FALSE.
    quint32 fetched = 7;
    EXPECT_EQ(modes->Next(1, &mode, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u) << "the end shows as nothing fetched";

    // For each k, Reset, then Skip(k), then Next must yield list[k]. For example, skip 2 yields
    // the third mode from allModes.
    for (quint32 skip = 0; skip < list.size(); ++skip) {
        ASSERT_EQ(modes->Reset(), S_OK);
        ASSERT_EQ(modes->Skip(skip), S_OK);
        ASSERT_EQ(modes->Next(1, &mode, &fetched), S_OK);
        ASSERT_EQ(fetched, 1u);
        EXPECT_EQ(mode.gModeID, list[skip].gModeID) << "skip " << skip;
    }

    modes->Reset();
    // Asking for two more modes than exist returns S_FALSE and still reports every mode fetched.
    std::vector<TTSMODEINFOW> many(list.size() + 2);
    EXPECT_EQ(modes->Next(quint32(many.size()), many.data(), &fetched), S_FALSE);
    EXPECT_EQ(fetched, list.size());
    modes->Reset();
    // Skipping past the end returns S_FALSE, and the cursor stays at the end.
    EXPECT_EQ(modes->Skip(quint32(list.size() + 1)), S_FALSE);
    EXPECT_EQ(modes->Next(1, &mode, &fetched), S_FALSE);
}

// Two separate enumerators must give the same IDs in the same order. Each ID is a SHA-1 name-based
// UUID, all modes share one engine ID, and the set below catches any duplicate.
TEST(Sapi4Enumerator, ModeIdsAreUniqueNameBasedAndStable)
{
    std::shared_ptr<ITTSEnumW> first;
    std::shared_ptr<ITTSEnumW> second;
    ASSERT_EQ(CreateTTSEnum(&first), S_OK);
    ASSERT_EQ(CreateTTSEnum(&second), S_OK);
    const std::vector<TTSMODEINFOW> a = allModes(*first);
    const std::vector<TTSMODEINFOW> b = allModes(*second);
    ASSERT_EQ(a.size(), b.size());
    QSet<QUuid> ids;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].gModeID, b[i].gModeID);
        EXPECT_EQ(a[i].gModeID.version(), QUuid::Sha1);
        EXPECT_EQ(a[i].gEngineID, a.front().gEngineID);
        ids.insert(a[i].gModeID);
    }
    // If two modes had the same ID, the set would be smaller than the list.
    EXPECT_EQ(size_t(ids.size()), a.size());
    // Settings are kept under these IDs: they must never change between versions.
    EXPECT_EQ(modeIdOf(u"Flite SLT"_s).toString(QUuid::WithBraces).toUpper().toStdString(),
              "{90A10013-331A-5C4C-9830-1B69D856965A}");
}

// Select rejects a random UUID with E_INVALIDARG and leaves central null. It rejects a null
// destination with E_POINTER, and an IAudio not made by this library with E_NOINTERFACE.
TEST(Sapi4Enumerator, SelectRefusesUnknownModesAndForeignDestinations)
{
    std::shared_ptr<ITTSEnumW> modes;
    ASSERT_EQ(CreateTTSEnum(&modes), S_OK);
    std::shared_ptr<IAudioFile> file;
    ASSERT_EQ(CreateAudioFile(&file), S_OK);
    std::shared_ptr<ITTSCentralW> central;
    EXPECT_EQ(modes->Select(QUuid::createUuid(), &central, file), E_INVALIDARG);
    EXPECT_FALSE(central);
    EXPECT_EQ(modes->Select(modeIdOf(u"Flite Kal"_s), &central, nullptr), E_POINTER);

    // Implements only the bare IAudio, which is why Select answers E_NOINTERFACE.
    class OtherAudio final : public IAudio
    {
    };
    EXPECT_EQ(modes->Select(modeIdOf(u"Flite Kal"_s), &central, std::make_shared<OtherAudio>()),
              E_NOINTERFACE);

    ASSERT_EQ(modes->Select(modeIdOf(u"Flite Kal"_s), &central, file), S_OK);
    std::shared_ptr<ITTSAttributesW> attributes;
    std::shared_ptr<ITTSDialogsW> dialogs;
    std::shared_ptr<ITTSEnumW> notAnEngineInterface;
    // The central object answers for the attributes and dialogs interfaces but not for the
    // enumerator interface.
    EXPECT_EQ(QueryInterface<ITTSAttributesW>(central, &attributes), S_OK);
    EXPECT_EQ(QueryInterface<ITTSDialogsW>(central, &dialogs), S_OK);
    EXPECT_EQ(QueryInterface<ITTSEnumW>(central, &notAnEngineInterface), E_NOINTERFACE);
    TTSMODEINFOW mode;
    ASSERT_EQ(central->ModeGet(&mode), S_OK);
    EXPECT_EQ(mode.szModeName, u"Flite Kal"_s);
}

// Register compares the requested IID with what the sink implements. OldSink implements only
// ITTSNotifySinkW, so the two other IDs are refused.
TEST(Sapi4Enumerator, RegistersSinksUnderTheInterfaceTheyImplement)
{
    auto voice = selectForFile(u"Flite Kal"_s);
    ASSERT_TRUE(voice);
    class OldSink final : public ITTSNotifySinkW
    {
    public:
        HRESULT AttribChanged(quint32) override { return S_OK; }
        HRESULT AudioStart(QWORD) override { return S_OK; }
        HRESULT AudioStop(QWORD) override { return S_OK; }
        HRESULT Visual(QWORD, char16_t, char, quint32, const TTSMOUTH *) override { return S_OK; }
    };
    const auto old = std::make_shared<OldSink>();
    quint32 key = 0;
    EXPECT_EQ(voice->central->Register(old, IID_ITTSNotifySink2W, &key), E_NOINTERFACE);
    EXPECT_EQ(voice->central->Register(old, IID_ITTSBufNotifySink, &key), E_NOINTERFACE);
    ASSERT_EQ(voice->central->Register(old, IID_ITTSNotifySinkW, &key), S_OK);
    // A successful registration gives a non-zero key, and that key can be unregistered only once:
    // the second call fails with E_INVALIDARG.
    EXPECT_NE(key, 0u);
    EXPECT_EQ(voice->central->UnRegister(key), S_OK);
    EXPECT_EQ(voice->central->UnRegister(key), E_INVALIDARG);

    // Text comes as plain characters with its buffer sink under that sink's interface ID.
    EXPECT_EQ(voice->central->TextData(CHARSET_IPAPHONETIC, 0, u"h"_s, voice->sink,
                                       IID_ITTSBufNotifySink),
              E_INVALIDARG);
    // A sink passed under the notify-sink IID rather than the buffer-sink IID is refused with
    // E_NOINTERFACE.
    EXPECT_EQ(voice->central->TextData(CHARSET_TEXT, 0, u"h"_s, voice->sink, IID_ITTSNotifySinkW),
              E_NOINTERFACE);
}
