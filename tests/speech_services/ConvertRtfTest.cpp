/*
 * Tests RtfDataToText, which turns RTF bytes into plain text ending each paragraph and line break
 * with CRLF. One test converts a sample data file that covers fonts, Unicode escapes, tabs and
 * breaks. A parameterized suite feeds short inline documents, each named through CaseName, and
 * compares the exact text. A second instantiation nests groups 5000 deep to check that deep
 * nesting neither loses text nor leaks group state. Two final tests cover a file cut off midway,
 * which keeps what it holds, and a file that is not RTF, which is refused with empty text.
 */
#include "CaseName.h"
#include "ConvertTestSupport.h"
#include "FileBytes.h"
#include "RtfToText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RtfToText, FontTableUnicodeEscapesParagraphsAndLineBreaks)
{
    // The sample mixes formatting, accented, Cyrillic and emoji characters, tabs, escaped braces
    // and backslashes, and a non-breaking space. A break inside a paragraph also becomes CRLF, as
    // "second line of the same paragraph" shows.
    const TConvertedText result = RtfDataToText(readFileBytes(ConvertDataFile("sample.rtf")));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text,
              u"First paragraph with a bold word and a very long line that goes on and on "
              u"without any break so that it stays one line in the text\r\n"
              u"Caf\u00E9 na\u00EFve \u20AC euro and \U0001F600 emoji\r\n"
              u"second line of the same paragraph\r\n"
              u"\u041F\u0440\u0438\u0432\u0435\u0442, \u0416 and back\r\n"
              u"Tab\there and braces { } and backslash \\ and\u00A0non-breaking\r\n"
              u"Left\tRight\r\n"
              u"Last paragraph\r\n"_s);
}

// One inline case: the test name, the raw RTF bytes, and the exact text expected.
struct TRtfCase
{
    const char *name;
    QByteArray rtf;
    QString text;
};

class RtfReading : public testing::TestWithParam<TRtfCase>
{
};

TEST_P(RtfReading, GivesTheDocumentsText)
{
    const TConvertedText result = RtfDataToText(GetParam().rtf);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfReading,
    testing::Values(
        TRtfCase { "lastParagraphWithoutPar", R"({\rtf1 one\par two})", u"one\r\ntwo\r\n"_s },
        TRtfCase { "emptyDocument", R"({\rtf1})", QString() },
        TRtfCase { "starredDestinationSkipped", R"({\rtf1 a{\*\foo hidden}b})", u"ab\r\n"_s },
        TRtfCase { "ucZeroSkipsNothing", R"({\rtf1\uc0\u233 x})", u"\u00E9x\r\n"_s },
        TRtfCase { "replacementEndsAtGroup", R"({\rtf1{\u233}x})", u"\u00E9x\r\n"_s },
        TRtfCase { "codePage1250", R"({\rtf1\ansi\ansicpg1250 \'9a\'e8})", u"\u0161\u010D\r\n"_s },
        TRtfCase { "doubleByteCodePage", R"({\rtf1\ansi\ansicpg932 \'82\'a0})", u"\u3042\r\n"_s },
        TRtfCase { "binarySkipped", QByteArray("{\\rtf1 a\\bin3 }{\\b}") + "b}", u"ab\r\n"_s },
        TRtfCase { "unknownCodePageReadsAs1252", R"({\rtf1\ansicpg99999 \'e9})", u"\u00E9\r\n"_s },
        TRtfCase { "controlWordEndsAtDigitRun", R"({\rtf1\fs24 1\par})", u"1\r\n"_s },
        TRtfCase { "truncatedHex", R"({\rtf1 a\'e)", u"ae\r\n"_s },
        TRtfCase { "sourceLineBreaksIgnored", "{\\rtf1 one\r\ntwo}", u"onetwo\r\n"_s },
        TRtfCase { "escapedLineBreakIsParagraph", "{\\rtf1 one\\\ntwo}", u"one\r\ntwo\r\n"_s },
        TRtfCase { "braceAfterEndIgnored", R"({\rtf1 a}} trailing)", u"a\r\n"_s },
        // NUL is no text, however it is written; a \u value no 16-bit unit holds is a
        // character that cannot be shown, its replacement still skipped.
        TRtfCase { "nulCharacterAddsNothing", R"({\rtf1 a\u0?b})", u"ab\r\n"_s },
        TRtfCase { "nulByteAddsNothing", QByteArray("{\\rtf1 a\0b\\'00c}", 16), u"abc\r\n"_s },
        TRtfCase { "valueBelowSixteenBits", R"({\rtf1 a\u-2147483648?b})", u"a\uFFFDb\r\n"_s },
        TRtfCase { "valueAboveSixteenBits", R"({\rtf1 a\u65536?b})", u"a\uFFFDb\r\n"_s },
        TRtfCase { "longestNegativeValue", R"({\rtf1 \u-32768?})", u"\u8000\r\n"_s },
        TRtfCase { "groupsAcrossStateChanges",
                   R"({\rtf1{{{\uc0{{\u233 }\u233 }\u233 }\u233?}\u233?}x})",
                   u"\u00E9\u00E9\u00E9\u00E9\u00E9x\r\n"_s }),
    CaseName());

// `inner` inside groups nested far deeper than any real document goes.
QByteArray deeplyNested(const QByteArray &inner)
{
    constexpr qsizetype depth = 5000;
    // Braces balance, so inner sits 5000 groups deep and the document continues normally after it.
    return QByteArray(depth, '{') + inner + QByteArray(depth, '}');
}

INSTANTIATE_TEST_SUITE_P(
    DeepNesting, RtfReading,
    testing::Values(
        TRtfCase { "everyLevelsText", "{\\rtf1 " + QByteArray("{x").repeated(5000) + "}",
                   QString(5000, u'x') + u"\r\n"_s },
        TRtfCase { "stateRestoredAfterwards",
                   "{\\rtf1\\uc2 " + deeplyNested("\\uc0\\pc a") + "\\u233??\\'e9}",
                   u"a\u00E9\u00E9\r\n"_s },
        TRtfCase { "destinationAroundThem",
                   "{\\rtf1 a{\\*\\x " + deeplyNested("hidden") + " hidden}b}", u"ab\r\n"_s },
        TRtfCase { "destinationsInsideThem",
                   "{\\rtf1 " + deeplyNested("a{\\*\\x h{\\*\\y h}{\\b h}h}b{\\fonttbl{\\f0 F;}}c")
                       + "d}",
                   u"abcd\r\n"_s }),
    CaseName());

TEST(RtfToText, TruncatedFileGivesWhatItHolds)
{
    // A file cut off midway is still a success; the text read so far ends with a CRLF.
    const TConvertedText result = RtfDataToText(readFileBytes(ConvertDataFile("truncated.rtf")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.text, u"Half a paragraph\r\nand the rest is mis\r\n"_s);
}

TEST(RtfToText, FileThatIsNotRichTextIsRefused)
{
    // Bytes that are not RTF give a failure and no partial text.
    const TConvertedText result = RtfDataToText(readFileBytes(ConvertDataFile("corrupt.rtf")));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.text.isEmpty());
}
