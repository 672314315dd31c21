/*
 * Table-driven gtest cases pin down the text, number and list helpers: each table is a local
 * struct array walked in a loop, and SCOPED_TRACE or streamed values name the failing row. They
 * fix case folding, whole-word matching and replace-once versus replace-all for the replace
 * helpers. They fix NUL and wide-character handling for the character helpers, and out-of-range
 * indexes and empty fields for the delimited-field helpers. They fix sign, grouping, clamping and
 * overflow for the number helpers, and std::out_of_range on bad indexes for TIntList.
 */
#include "VxLists.h"
#include "VxNumbers.h"
#include "VxText.h"

#include <climits>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

TEST(ReplaceTextEx, CasesAndWholeWords)
{
    // One row of the ReplaceTextEx table; the three flags are passed in the order IgnoreCase,
    // ReplaceAll, WholeWord, as in the call below.
    struct TCase
    {
        QString Text;
        QString Old;
        QString New;
        bool IgnoreCase;
        bool ReplaceAll;
        bool WholeWord;
        QString Expected;
    };
    // With IgnoreCase off only the exact-case "cat" is hit. With WholeWord on, a match beside a
    // letter, digit, underscore, hyphen or accented letter is left alone, while one beside '.' or
    // a space is replaced. Case folding does not equate "ß" with "SS", so "STRASSE" stays. A null
    // Old changes nothing. Replacements are not rescanned, so "a"→"aa" on "aaa" gives six letters.
    // The last row matches the two characters backslash and n as literal text.
    const TCase cases[] = {
        { u"Cat cat CAT"_s, u"cat"_s, u"dog"_s, true, true, false, u"dog dog dog"_s },
        { u"Cat cat CAT"_s, u"cat"_s, u"dog"_s, true, false, false, u"dog cat CAT"_s },
        { u"Cat cat CAT"_s, u"cat"_s, u"dog"_s, false, true, false, u"Cat dog CAT"_s },
        { u"cats bobcat cat_1 cat-like"_s, u"cat"_s, u"dog"_s, false, true, true,
          u"cats bobcat cat_1 cat-like"_s },
        { u"cat. x cat"_s, u"cat"_s, u"dog"_s, false, true, true, u"dog. x dog"_s },
        { u"catcat"_s, u"cat"_s, u"dog"_s, false, true, true, u"catcat"_s },
        { u"bobcat cat"_s, u"cat"_s, u"dog"_s, false, true, true, u"bobcat dog"_s },
        { u"ab-c abé ab"_s, u"ab"_s, u"X"_s, false, true, true, u"ab-c abé X"_s },
        // Folding "ß" to "SS" would move every later match by one character.
        { u"straße Straße x"_s, u"x"_s, u"y"_s, true, true, false, u"straße Straße y"_s },
        { u"Straße STRASSE"_s, u"straße"_s, u"road"_s, true, true, true, u"road STRASSE"_s },
        { u"ÉCOLE école"_s, u"école"_s, u"school"_s, true, true, true, u"school school"_s },
        { u"aaa"_s, u"a"_s, u"aa"_s, false, true, false, u"aaaaaa"_s },
        { u"text"_s, QString(), u"x"_s, true, true, false, u"text"_s },
        { QString(), u"a"_s, u"x"_s, true, true, false, QString() },
        { u"line\\nnext\\N"_s, u"\\n"_s, u"\r\n"_s, true, true, false, u"line\r\nnext\r\n"_s },
    };
    for (const TCase &c : cases) {
        // Adds text and pattern to a failure message so the failing row can be told apart from
        // rows with the same expected shape.
        SCOPED_TRACE(c.Text.toStdString() + " / " + c.Old.toStdString());
        EXPECT_EQ(ReplaceTextEx(c.Text, c.Old, c.New, c.IgnoreCase, c.ReplaceAll, c.WholeWord),
                  c.Expected);
    }
    // RemoveText takes its options as a flag set; with rfReplaceAll | rfIgnoreCase all three a's
    // go, leaving the two hyphens.
    EXPECT_EQ(RemoveText(u"a-A-a"_s, u"a"_s, rfReplaceAll | rfIgnoreCase), u"--"_s);
    // With no flags only the first exact-case match goes: "A" at index 2, so "a-A-a" becomes
    // "a--a".
    EXPECT_EQ(RemoveText(u"a-A-a"_s, u"A"_s, {}), u"a--a"_s);
}

// An embedded NUL ends the text for the set-based helpers, and characters above eight bits are
// never matched by a set.
TEST(CharHelpers, SetsStopAtNulAndIgnoreWideCharacters)
{
    // Five characters with a NUL at index 2; the _s literal keeps the NUL because the literal
    // operator receives the full length.
    const QString withNul = u"ab\0cd"_s;
    // é (0xE9) is kept while the € is dropped even though both were given to CharSetOf, so
    // "a1b2é€3" keeps "12é3".
    EXPECT_EQ(KeepChars(u"a1b2é€3"_s, CharSetOf(u"0123456789é€"_s)), u"12é3"_s);
    EXPECT_EQ(KeepChars(withNul, CharSetOf(u"abcd"_s)), u"ab"_s);
    EXPECT_EQ(ReplaceCharSet(withNul, CharSetOf(u"b"_s), u'_'), u"a_"_s);
    // An empty set returns the input unchanged, NUL and tail included, unlike a non-empty set,
    // which stops at the NUL.
    EXPECT_EQ(ReplaceCharSet(withNul, TCharSet(), u'_'), withNul);
    // ReplaceChars also skips the wide character: '/' and '\' become '-' while the € stays.
    EXPECT_EQ(ReplaceChars(u"a/b\\c€"_s, u"/\\€"_s, u'-'), u"a-b-c€"_s);
    EXPECT_EQ(ReplaceChars(u"abc"_s, QString(), u'-'), u"abc"_s);
    // Every ';' is counted, the adjacent pair included, giving 3.
    EXPECT_EQ(CharCount(u"a;b;;c"_s, u';'), 3);
    EXPECT_TRUE(HasChar(u"a;b"_s, u';'));
    EXPECT_FALSE(HasChar(QString(), u';'));
    // '_', '-' and letters above ASCII count as word characters, which is why whole-word
    // replacement refused matches beside them above.
    EXPECT_TRUE(IsWordChar(u'_'));
    EXPECT_TRUE(IsWordChar(u'-'));
    EXPECT_TRUE(IsWordChar(QChar(0xE9)));
    EXPECT_FALSE(IsWordChar(u'.'));
    // Tab, space, CR, LF and the control character 0x01 are stripped at both ends; the inner space
    // stays.
    EXPECT_EQ(TrimBlanks(u"\t \x01 a b\r\n"_s), u"a b"_s);
    // The no-break space U+00A0 does not count as blank.
    EXPECT_EQ(TrimBlanks(u"\u00A0a\u00A0"_s), u"\u00A0a\u00A0"_s);
}

TEST(DelimFields, GetSetAndSplit)
{
    // Index is zero-based; an index past the last field, a negative index or a null text gives a
    // null string, and a leading delimiter makes field 0 empty.
    struct TGet
    {
        QString Text;
        int Index;
        QString Expected;
    };
    const TGet gets[] = {
        { u"a;b;c"_s, 0, u"a"_s },    { u"a;b;c"_s, 1, u"b"_s },   { u"a;b;c"_s, 2, u"c"_s },
        { u"a;b;c"_s, 3, QString() }, { u";b"_s, 0, QString() },   { u";b"_s, 1, u"b"_s },
        { u"abc"_s, 0, u"abc"_s },    { u"a;b"_s, -1, QString() }, { QString(), 0, QString() },
    };
    for (const TGet &c : gets)
        EXPECT_EQ(GetDelimField(c.Text, c.Index, u';'), c.Expected)
            << c.Text.toStdString() << c.Index;

    struct TSet
    {
        QString Text;
        int Index;
        QString Expected;
    };
    // SetDelimField clamps the index to the existing fields instead of padding: 7 on three fields
    // replaces the last, -2 the first, and a text without a delimiter is one field that is
    // replaced whole.
    const TSet sets[] = {
        { u"a;b;c"_s, 1, u"a;x;c"_s },  { u"a;b;c"_s, 7, u"a;b;x"_s },
        { u"a;b;c"_s, -2, u"x;b;c"_s }, { u"abc"_s, 2, u"x"_s },
        { QString(), 5, u"x"_s },       { u"a;;c"_s, 1, u"a;x;c"_s },
    };
    for (const TSet &c : sets) {
        // Copied because the helper writes through its reference; the second check confirms the
        // in-place result equals the returned one.
        QString text = c.Text;
        EXPECT_EQ(SetDelimField(u"x"_s, text, c.Index, u';'), c.Expected);
        EXPECT_EQ(text, c.Expected);
    }
    // Only the second field is replaced: "100" becomes "0" and the third field "x" is kept.
    QString pair = u"width=100=x"_s;
    EXPECT_EQ(SetDelimValue(u"0"_s, pair, u'='), u"width=0=x"_s);

    // Pre-filled so the first call shows SplitStr clears the list; ";" then gives two empty items,
    // and a trailing delimiter adds one empty item at the end.
    QStringList list { u"stale"_s };
    EXPECT_EQ(SplitStr(QString(), &list, u';'), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(SplitStr(u";"_s, &list, u';'), 2);
    EXPECT_EQ(list, (QStringList { QString(), QString() }));
    EXPECT_EQ(SplitStr(u"a;b;"_s, &list, u';'), 3);
    EXPECT_EQ(list, (QStringList { u"a"_s, u"b"_s, QString() }));

    // Fields that do not parse take the given default (x gives 0, the empty trailing field gives
    // -1), fields accept a 0x prefix, surrounding blanks are ignored and blank text gives an empty
    // list.
    EXPECT_EQ(StrToIntArray(u"10;x;30"_s, 0, u';'), (QList<int> { 10, 0, 30 }));
    EXPECT_EQ(StrToIntArray(u"5;"_s, -1, u';'), (QList<int> { 5, -1 }));
    EXPECT_EQ(StrToIntArray(u" 1;0x10 "_s, -1, u';'), (QList<int> { 1, 16 }));
    EXPECT_TRUE(StrToIntArray(u"  "_s, 0, u';').isEmpty());
}

TEST(Numbers, TextTestsAndClamping)
{
    struct TNumberText
    {
        QString Text;
        bool IsNumber;
        int Digits;
    };
    // DigitsToInt gathers the digits and ignores everything else, sign included ("1.5" gives 15,
    // "-,5" gives 5). IsNumberText allows only an optional leading '-' followed by digits with ','
    // grouping, so '+', a leading space and a decimal point fail. The eleven-digit row passes the
    // text test but gives 0, as it is too large for an int.
    const TNumberText texts[] = {
        { u"12,345"_s, true, 12345 }, { u"-7"_s, true, 7 },          { u"-1,234"_s, true, 1234 },
        { u"-"_s, false, 0 },         { u"-,5"_s, false, 5 },        { u"1.5"_s, false, 15 },
        { u"+3"_s, false, 3 },        { u" 3"_s, false, 3 },         { QString(), false, 0 },
        { u"abc"_s, false, 0 },       { u"99999999999"_s, true, 0 },
    };
    for (const TNumberText &c : texts) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(IsNumberText(c.Text), c.IsNumber);
        EXPECT_EQ(DigitsToInt(c.Text), c.Digits);
    }

    struct TClamp
    {
        int Value;
        int Lo;
        int Hi;
        int Expected;
    };
    // Hi is tested before Lo: with inverted bounds 0 and -1, both 3 and 0 exceed Hi and give -1,
    // while -1 does not exceed Hi but is below Lo and gives 0.
    const TClamp clamps[] = {
        { 7, 1, 5, 5 },   { 0, 1, 5, 1 },   { 3, 1, 5, 3 },
        { 3, 0, -1, -1 }, { 0, 0, -1, -1 }, { -1, 0, -1, 0 },
    };
    for (const TClamp &c : clamps)
        EXPECT_EQ(ClampInt(c.Value, c.Lo, c.Hi), c.Expected) << c.Value << c.Lo << c.Hi;

    struct TClampVar
    {
        int Value;
        int Lo;
        int Hi;
        int Expected;
    };
    // Bounds given the wrong way round are exchanged first.
    const TClampVar clampVars[] = {
        { 5, 10, 0, 5 },   { -3, 0, 10, 0 }, { 11, 0, 10, 10 },
        { 11, 10, 0, 10 }, { -1, 3, 3, 3 },  { 245 + 20, 50, 250, 250 },
    };
    // ClampVar writes the clamped value back and returns it, so both are checked; 245 + 20 = 265
    // is held to 250.
    for (const TClampVar &c : clampVars) {
        int value = c.Value;
        EXPECT_EQ(ClampVar(value, c.Lo, c.Hi), c.Expected) << c.Value << c.Lo << c.Hi;
        EXPECT_EQ(value, c.Expected) << c.Value << c.Lo << c.Hi;
    }
    EXPECT_TRUE(IsInRange(5, 5, 5));
    EXPECT_TRUE(IsInRange(0, 0, 5));
    EXPECT_FALSE(IsInRange(6, 0, 5));
    EXPECT_FALSE(IsInRange(-1, 0, 5));
    // IsInRange does not exchange inverted bounds, unlike ClampVar, so nothing lies in 5..0.
    EXPECT_FALSE(IsInRange(3, 5, 0));

    // Only the exact text "0" counts as zero; a null string and "00" do not.
    EXPECT_TRUE(StrNotZero(QString()));
    EXPECT_TRUE(StrNotZero(u"00"_s));
    EXPECT_FALSE(StrNotZero(u"0"_s));
    // An index beyond what an int holds, or below 0, is held to the nearest power that fits.
    const std::pair<int, int> powers[]
        = { { 0, 1 },        { 3, 8 },          { 30, 1 << 30 }, { 31, 1 << 30 },
            { 32, 1 << 30 }, { 1000, 1 << 30 }, { -1, 1 },       { INT_MIN, 1 } };
    for (const auto &[n, expected] : powers)
        EXPECT_EQ(PowerOfTwo(n), expected) << n;
    EXPECT_EQ(BoolToDigit(true), u"1"_s);
    // Valid indexes run from 0 to Count - 1, so -1 and 3 fail for a count of 3.
    EXPECT_FALSE(IsValidIndex(-1, 3));
    EXPECT_FALSE(IsValidIndex(3, 3));
    EXPECT_TRUE(IsValidIndex(2, 3));

    struct TInt
    {
        QString Text;
        bool Ok;
        int Value;
    };
    // 0x text is read as 32-bit unsigned bits, so 0XFFFFFFFF gives -1 while a ninth hex digit
    // fails. A leading space is allowed but a trailing one is not. Decimal input must lie within
    // INT_MIN..INT_MAX, and failed rows expect value 0. INT_MIN is written as -2147483647 - 1
    // because 2147483648 alone is not an int literal.
    const TInt ints[] = {
        { u"0x1F"_s, true, 31 },        { u"0XFFFFFFFF"_s, true, -1 },
        { u"0x100000000"_s, false, 0 }, { u"0x"_s, false, 0 },
        { u"0x-1"_s, false, 0 },        { u" 12"_s, true, 12 },
        { u"12 "_s, false, 0 },         { u"-2147483648"_s, true, -2147483647 - 1 },
        { u"2147483648"_s, false, 0 },  { u"True"_s, false, 0 },
    };
    for (const TInt &c : ints) {
        int value = 0;
        EXPECT_EQ(TryStrToInt(c.Text, value), c.Ok) << c.Text.toStdString();
        EXPECT_EQ(value, c.Value) << c.Text.toStdString();
    }
}

TEST(IntList, KeepsOrderAndSorts)
{
    TIntList list { 5, 3, 9 };
    EXPECT_EQ(list.Add(3), 3);
    list.Insert(0, 1);
    EXPECT_EQ(list.Items(), (QList<int> { 1, 5, 3, 9, 3 }));
    // Remove deletes the first match and returns its former index (the first 3 sat at 2 in {1, 5,
    // 3, 9, 3}), or -1 when absent.
    EXPECT_EQ(list.Remove(3), 2);
    EXPECT_EQ(list.Remove(42), -1);
    // Extract returns the removed value itself, or 0 when the value is not in the list.
    EXPECT_EQ(list.Extract(9), 9);
    EXPECT_EQ(list.Extract(42), 0);
    // After the removals {1, 5, 3} sorts ascending.
    list.Sort();
    EXPECT_EQ(list.Items(), (QList<int> { 1, 3, 5 }));
    EXPECT_EQ(list.First(), 1);
    EXPECT_EQ(list.Last(), 5);
    EXPECT_EQ(list[1], 3);
    EXPECT_EQ(list.IndexOf(5), 2);

    QObject a;
    QObject b;
    // ControlInList is given object addresses, and finds &a as the second of the two listed.
    EXPECT_TRUE(ControlInList(&a, { &b, &a }));
    EXPECT_FALSE(ControlInList(&a, { &b }));
}

// Every bad index raises std::out_of_range, while Insert at Count (0 on an empty list) is allowed.
TEST(IntList, IndexOutsideTheListRaises)
{
    TIntList list;
    EXPECT_THROW((void)list.First(), std::out_of_range);
    EXPECT_THROW((void)list.Last(), std::out_of_range);
    EXPECT_THROW((void)list[0], std::out_of_range);
    EXPECT_THROW(list.Delete(0), std::out_of_range);
    EXPECT_THROW(list.Insert(1, 7), std::out_of_range);
    list.Insert(0, 7);
    EXPECT_EQ(list.First(), 7);
    EXPECT_EQ(list.Last(), 7);
    // With one item, both -1 and 1 are outside the list for reading and deleting.
    for (const int bad : { -1, 1 }) {
        EXPECT_THROW((void)list[bad], std::out_of_range) << bad;
        EXPECT_THROW(list.Delete(bad), std::out_of_range) << bad;
    }
    EXPECT_THROW(list.Insert(-1, 8), std::out_of_range);
    EXPECT_EQ(list.Items(), QList<int> { 7 }) << "a refused change leaves the list as it was";
}
