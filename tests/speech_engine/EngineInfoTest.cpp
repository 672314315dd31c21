/*
 * Tests three helpers from EngineInfo. MakeUniqueEngineID numbers an ID that already occurs within
 * an existing one, MakeSAPI4EngineName builds a display name from a mode name and a speaker, and
 * GenderName gives text for codes 0 to 2 only.
 */
#include "EngineInfo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Only the ID of each entry is set; the other three members stay default.
TEngineInfoList listOf(const QStringList &ids)
{
    TEngineInfoList list;
    for (const QString &id : ids)
        list.append({ id, {}, {}, {} });
    return list;
}

struct UniqueIdCase
{
    QStringList existing;
    QString id;
    QString expected;
};

class MakeUniqueEngineIDTest : public testing::TestWithParam<UniqueIdCase>
{
};

TEST_P(MakeUniqueEngineIDTest, NumbersDuplicates)
{
    const UniqueIdCase &c = GetParam();
    EXPECT_EQ(MakeUniqueEngineID(listOf(c.existing), c.id), c.expected);
}

// Numbering starts at 2 and skips numbers taken: X with X and X2 present becomes X3. Matching is
// case-sensitive, so x does not make X numbered.
INSTANTIATE_TEST_SUITE_P(Table, MakeUniqueEngineIDTest,
                         testing::Values(UniqueIdCase { {}, u"X"_s, u"X"_s },
                                         UniqueIdCase { { u"X"_s }, u"X"_s, u"X2"_s },
                                         UniqueIdCase { { u"X"_s, u"X2"_s }, u"X"_s, u"X3"_s },
                                         // Contained in an earlier, longer ID: numbered as well.
                                         UniqueIdCase { { u"{AB}"_s }, u"AB"_s, u"AB2"_s },
                                         UniqueIdCase { { u"x"_s }, u"X"_s, u"X"_s },
                                         // An empty ID is contained in none and never numbered.
                                         UniqueIdCase { { u""_s, u"Y"_s }, u""_s, u""_s }));

struct NameCase
{
    QString modeName;
    QString speaker;
    QString expected;
};

class MakeSAPI4EngineNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(MakeSAPI4EngineNameTest, Names)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(MakeSAPI4EngineName(c.modeName, c.speaker), c.expected);
}

// A mode name without parentheses is kept whole, e.g. kal for speaker Kal. With parentheses the
// result starts with the speaker, e.g. Mary. A word between the number and the parentheses goes in
// parentheses, as in Carl (Test); other layouts leave the parentheses empty.
INSTANTIATE_TEST_SUITE_P(Table, MakeSAPI4EngineNameTest,
                         testing::Values(NameCase { u"kal"_s, u"Kal"_s, u"kal"_s },
                                         NameCase { u"Mary (TruVoice)"_s, u"Mary"_s, u"Mary"_s },
                                         NameCase { u"Male #1 Test (L&H)"_s, u"Carl"_s,
                                                    u"Carl (Test)"_s },
                                         NameCase { u"Male #1 (L&H)"_s, u"Carl"_s, u"Carl ()"_s },
                                         NameCase { u"(L&H)"_s, u"Carl"_s, u"Carl ()"_s },
                                         NameCase { u"Odd (L&H) #2"_s, u"Carl"_s, u"Carl ()"_s }));

TEST(GenderNameTest, OnlyThreeCodesHaveText)
{
    EXPECT_EQ(GenderName(0), u"Nature"_s);
    EXPECT_EQ(GenderName(1), u"Male"_s);
    EXPECT_EQ(GenderName(2), u"Female"_s);
    // Any other code, negative ones included, gives an empty string.
    EXPECT_TRUE(GenderName(7).isEmpty());
    EXPECT_TRUE(GenderName(-1).isEmpty());
}

} // namespace
