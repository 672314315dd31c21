/*
 * Checks the clipboard filter by feeding, for each case, a run of copied texts through one
 * TClipboardFilter and comparing every verdict and the text kept as the last clipboard text at the
 * end. Small builders make options with a single filter switched on, so a case states only what it
 * tests, and a case that needs two filters combines them in a lambda. Verdicts are compared by
 * name so a failure prints a readable value. A second test reads the options from a fresh
 * configuration, first with no keys at all and then with every key set under its option's name.
 */
#include "ClipboardFilter.h"

#include "CaseName.h"
#include "DeskCoreSupport.h"
#include "VxApp.h"
#include "VxConfig.h"

#include <QString>

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using V = TClipVerdict;

// Verdicts are turned into names so that EXPECT_STREQ shows, for example, "Prefix" against
// "Passed" on a mismatch instead of two bare numbers; "?" is returned for any value outside the
// listed ones.
const char *VerdictName(TClipVerdict Verdict)
{
    switch (Verdict) {
    case V::Passed:
        return "Passed";
    case V::NoText:
        return "NoText";
    case V::Same:
        return "Same";
    case V::Short:
        return "Short";
    case V::Prefix:
        return "Prefix";
    case V::Contains:
        return "Contains";
    }
    return "?";
}

// Only the prefix filter is switched on; List is the ";"-separated text as the option holds it,
// and its pieces are not trimmed, as the APrefixKeepsItsSpaces case expects.
TClipboardFilterOptions Starts(const QString &List)
{
    TClipboardFilterOptions o;
    o.ignoreStart = true;
    o.starts = List;
    return o;
}

// Only the substring filter is switched on, with List in the same ";"-separated form as the
// prefixes.
TClipboardFilterOptions Contains(const QString &List)
{
    TClipboardFilterOptions o;
    o.ignoreContain = true;
    o.contains = List;
    return o;
}

// Same additionally switches on the comparison with the previously kept text, which stays off by
// default.
TClipboardFilterOptions MinLen(int Len, bool Same = false)
{
    TClipboardFilterOptions o;
    o.ignoreLen = true;
    o.minLen = Len;
    o.ignoreSame = Same;
    return o;
}

// Combines the web-address prefixes with the same-text check, so one case can show that a copy
// ignored for its prefix does not replace the text the next copy is compared with.
TClipboardFilterOptions SameWithWebPrefixes()
{
    TClipboardFilterOptions o = Starts(u"http://;https://;ftp://"_s);
    o.ignoreSame = true;
    return o;
}

// Texts copied one after another through one filter, each with the verdict it must get, and
// the last clipboard text kept at the end.
struct TFilterCase
{
    const char *name;
    TClipboardFilterOptions options;
    // The copies are fed in this order, and each verdict may depend on the ones before it.
    std::vector<std::pair<QString, TClipVerdict>> copies;
    QString last;
};

class ClipboardFilterTable : public testing::TestWithParam<TFilterCase>
{
};

} // namespace

TEST_P(ClipboardFilterTable, GivesEachCopyItsVerdict)
{
    const TFilterCase &c = GetParam();
    // A fresh filter per case starts with no kept text, so a case's first copy can never be judged
    // Same.
    TClipboardFilter filter;
    for (const auto &[text, verdict] : c.copies)
        EXPECT_STREQ(VerdictName(filter.Accept(text, c.options)), VerdictName(verdict))
            << '"' << text.toStdString() << '"';
    // In AnIgnoredTextDoesNotBecomeTheLast, "abc" passes and is kept, the web address gets Prefix
    // and is not kept, so the next "abc" gets Same; "ABC" passes because the comparison is
    // case-sensitive, and the final "abc" passes against it and is left as the last text.
    EXPECT_EQ(filter.LastClipText(), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardFilterTable,
    testing::Values(TFilterCase { "WebAddressesAreIgnoredCaseSensitively",
                                  Starts(u"http://;https://;ftp://"_s),
                                  { { u"http://example.org"_s, V::Prefix },
                                    { u"ftp://host/file"_s, V::Prefix },
                                    { u"HTTPS://EXAMPLE.ORG"_s, V::Passed },
                                    { u"see http://example.org"_s, V::Passed } },
                                  u"see http://example.org"_s },
                    TFilterCase { "APrefixKeepsItsSpaces",
                                  Starts(u" http://;a "_s),
                                  { { u"http://example.org"_s, V::Passed },
                                    { u" http://example.org"_s, V::Prefix },
                                    { u"a b"_s, V::Prefix },
                                    { u"ab"_s, V::Passed } },
                                  u"ab"_s },
                    TFilterCase { "EmptyPiecesMatchNothing",
                                  Starts(u";;"_s),
                                  { { u"anything"_s, V::Passed } },
                                  u"anything"_s },
                    TFilterCase { "SubstringsAnywhereCaseSensitively",
                                  Contains(u"secret;;pass word"_s),
                                  { { u"top secret plans"_s, V::Contains },
                                    { u"my pass word"_s, V::Contains },
                                    { u"Secret Garden"_s, V::Passed },
                                    { u"password"_s, V::Passed } },
                                  u"password"_s },
                    TFilterCase { "TheMinimumLengthIsKept",
                                  MinLen(10),
                                  { { u"123456789"_s, V::Short }, { u"1234567890"_s, V::Passed } },
                                  u"1234567890"_s },
                    TFilterCase { "AnIgnoredTextDoesNotBecomeTheLast",
                                  SameWithWebPrefixes(),
                                  { { u"abc"_s, V::Passed },
                                    { u"http://example.org"_s, V::Prefix },
                                    { u"abc"_s, V::Same },
                                    { u"ABC"_s, V::Passed },
                                    { u"abc"_s, V::Passed } },
                                  u"abc"_s },
                    TFilterCase { "TheSameTextPassesWhenNotIgnored",
                                  MinLen(2),
                                  { { u"abc"_s, V::Passed }, { u"abc"_s, V::Passed } },
                                  u"abc"_s },
                    TFilterCase { "TheLengthIsTestedBeforeThePrefixes",
                                  [] {
                                      // With the length checked first, "abc" (3 characters, fewer
                                      // than 5) gets Short even though it starts with "ab", and
                                      // "abcdef" gets Prefix; neither is kept, so the last text
                                      // stays empty.
                                      TClipboardFilterOptions o = Starts(u"ab"_s);
                                      o.ignoreLen = true;
                                      o.minLen = 5;
                                      return o;
                                  }(),
                                  { { u"abc"_s, V::Short }, { u"abcdef"_s, V::Prefix } },
                                  QString() },
                    TFilterCase { "SwitchedOffFiltersIgnoreNothing",
                                  [] {
                                      TClipboardFilterOptions o;
                                      o.starts = u"http://"_s;
                                      o.contains = u"x"_s;
                                      o.minLen = 100;
                                      return o;
                                  }(),
                                  { { u"http://x"_s, V::Passed }, { u"http://x"_s, V::Passed } },
                                  u"http://x"_s },
                    TFilterCase { "ACopyWithoutTextIsNotActedOn",
                                  TClipboardFilterOptions {},
                                  { { u"kept"_s, V::Passed }, { QString(), V::NoText } },
                                  u"kept"_s }),
    CaseName());

// A configuration without the keys filters nothing but copies without text; the keys are read
// under the options' names, the minimum length as a plain number.
TEST(ClipboardFilterOptions, ReadTheOptionsWithTheirCodeDefaults)
{
    // The fixture starts the common library in an empty folder, so FromConfig finds none of its
    // keys here.
    DeskCoreFixture fixture;
    const TClipboardFilterOptions none = TClipboardFilterOptions::FromConfig();
    EXPECT_FALSE(none.ignoreSame || none.ignoreLen || none.ignoreStart || none.ignoreContain);
    EXPECT_EQ(none.minLen, 0);
    EXPECT_TRUE(none.starts.isEmpty() && none.contains.isEmpty());

    SetOptChk(u"chkIgnoreSameClipboard"_s, true);
    SetOptChk(u"chkIgnoreLen"_s, true);
    // The minimum length is stored as the plain integer value "spnIgnoreLen.Value" under the
    // options form, not as a checkbox or string option.
    AppConfig->SetInt(u"spnIgnoreLen.Value"_s, 7, u"frmOptions"_s);
    SetOptChk(u"chkIgnoreStart"_s, true);
    SetOptStr(u"edtIgnoreStart"_s, u"http://;ftp://"_s);
    SetOptChk(u"chkIgnoreContain"_s, true);
    SetOptStr(u"edtIgnoreContain"_s, u"a;b"_s);
    const TClipboardFilterOptions set = TClipboardFilterOptions::FromConfig();
    EXPECT_TRUE(set.ignoreSame && set.ignoreLen && set.ignoreStart && set.ignoreContain);
    EXPECT_EQ(set.minLen, 7);
    EXPECT_EQ(set.starts, u"http://;ftp://"_s);
    EXPECT_EQ(set.contains, u"a;b"_s);
}
