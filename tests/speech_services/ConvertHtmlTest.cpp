/*
 * Tests HTML-to-text conversion. HtmlDataToText is fed file bytes and is expected to decode them
 * by byte-order mark, then UTF-8, then Latin-1. HtmlToPlainText is fed a string and must give the
 * words a listener should hear. ConvertDocument writes the result as a UTF-8 file with CRLF lines.
 * The table cases fix rules for whitespace, line breaks, entities, unclosed markup and a "<" that
 * opens no tag.
 */
#include "CaseName.h"
#include "ConvertTestSupport.h"
#include "DocConvert.h"
#include "FileBytes.h"
#include "HtmlToText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(HtmlToText, PageWithEntitiesScriptsStylesAndNestedLists)
{
    // Named entities are decoded (£, é). An unknown one such as "&unknown;" stays as written, and
    // the final "&amp;" is expected to remain literal as well.
    const TConvertedText result = HtmlDataToText(readFileBytes(ConvertDataFile("page.html")));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text,
              u"Fish & Chips\r\n"
              u"Price: \u00A35 <cheap> \"really\" \u00E9t\u00E9 caf\u00E9\r\n"
              u"Two spaces and three\r\n"
              u"One\r\n"
              u"One.A\r\n"
              u"One.B\r\n"
              u"Two\r\n"
              u"\r\n"
              u"After\r\n"
              u"the break\r\n"
              u"End &unknown; &amp;"_s);
}

TEST(HtmlToText, WithoutBodyTheHeadIsReadButNotItsScript)
{
    const TConvertedText result = HtmlDataToText(readFileBytes(ConvertDataFile("nobody.html")));
    ASSERT_TRUE(result.ok());
    // The page has no body, so the head's title "T" is read. Its script is dropped.
    EXPECT_EQ(result.text, u"T\r\nOne Two"_s);
}

struct THtmlCase
{
    // Test name, as shown by CaseName.
    const char *name;
    // Input given to HtmlToPlainText.
    QString html;
    // Expected text.
    QString text;
};

class HtmlExtraction : public testing::TestWithParam<THtmlCase>
{
};

TEST_P(HtmlExtraction, GivesTheTextAListenerShouldHear)
{
    // HtmlToPlainText takes a QString, so these cases test extraction alone, with no byte decoding
    // involved.
    EXPECT_EQ(HtmlToPlainText(GetParam().html), GetParam().text);
}

// Some cases traced: "&#65;&#x42;&#X43;" gives "ABC", while "&#0;" and the surrogate "&#xD800;"
// each give U+FFFD. "&#00000000065;" stays literal, and so does "&amp" without its semicolon. Text
// before "<body>" is dropped. Runs of blank lines collapse to a single blank line, and blank lines
// at both ends are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlExtraction,
    testing::Values(
        THtmlCase { "nbspIsASpace", u"<body><p>one&NBSP;two</p>"_s, u"one two"_s },
        THtmlCase { "twoSpacesKeepWordsApart", u"<body><p>one  two</p>"_s, u"one two"_s },
        THtmlCase { "threeSpacesGiveOne", u"<body><p>one   two</p>"_s, u"one two"_s },
        THtmlCase { "blankLinesCollapse", u"<body>a\r\n\r\n\r\n\r\nb</body>"_s, u"a\r\n\r\nb"_s },
        THtmlCase { "singleLineBreakKept", u"<body>a\nb</body>"_s, u"a\r\nb"_s },
        THtmlCase { "lineBreaksOfEveryKind", u"<body>a\rb\r\n\r\nc\n\n\n\rd \t\r\n"_s,
                    u"a\r\nb\r\n\r\nc\r\n\r\nd"_s },
        THtmlCase { "blankLinesAtBothEndsDropped", u"<body>\r\n \r\n<p> a  b </p>\n\n \n"_s,
                    u"a b"_s },
        THtmlCase { "textBeforeBodyIsMarkup", u"lost<body>kept"_s, u"kept"_s },
        THtmlCase { "unclosedTagAtTheEnd", u"<body>text<b"_s, u"text"_s },
        THtmlCase { "endsInsideText", u"<body>text"_s, u"text"_s },
        THtmlCase { "noClosingBracketAtAll", u"<body"_s, QString() },
        THtmlCase { "emptyText", QString(), QString() },
        THtmlCase { "unclosedScriptHidesTheRest", u"<body>a<script>b"_s, u"a"_s },
        THtmlCase { "unclosedComment", u"<body>a<!-- b"_s, u"a"_s },
        THtmlCase { "cellsStayApart", u"<body><tr><td>a</td><td>b</td></tr>"_s, u"a b"_s },
        THtmlCase { "inlineTagsJoinLetters", u"<body><b>Bo</b>ld"_s, u"Bold"_s },
        THtmlCase { "numericEntities", u"<body>&#65;&#x42;&#X43;&#0;&#xD800;"_s,
                    u"ABC\uFFFD\uFFFD"_s },
        THtmlCase { "brokenEntitiesStay", u"<body>&amp &#; &#xZZ; AT&T"_s,
                    u"&amp &#; &#xZZ; AT&T"_s },
        THtmlCase { "entitiesAreNotMarkup", u"<body>&lt;b&gt;bold&lt;/b&gt;"_s, u"<b>bold</b>"_s },
        THtmlCase { "textAfterNulIsIgnored", u"<body>a\u0000b"_s, u"a"_s },
        // A "<" that opens no markup is text, and what follows it stays.
        THtmlCase { "lessThanBetweenWords", u"<body><p>if a < b then c</p>"_s,
                    u"if a < b then c"_s },
        THtmlCase { "lessThanBeforeDigitsAndSigns", u"<body>1<2, 3 <= 4, x</ 5, <<<"_s,
                    u"1<2, 3 <= 4, x</ 5, <<<"_s },
        THtmlCase { "lessThanBeforeTags", u"<body>a <<b>bold</b> <!-- c --></ p>"_s,
                    u"a <bold </ p>"_s },
        THtmlCase { "entityLongerThanAnyNamed", u"<body>&averyverylongname; &#00000000065;"_s,
                    u"&averyverylongname; &#00000000065;"_s },
        THtmlCase { "ampersandsBeforeAFarSemicolon", u"<body>&&&&&&&&&&&&&&&&&&&&&&&&;&amp;"_s,
                    u"&&&&&&&&&&&&&&&&&&&&&&&&;&"_s }),
    CaseName());

TEST(HtmlToText, BinaryGarbageGivesTextUpToTheFirstNul)
{
    // corrupt.html holds binary bytes; conversion still succeeds and keeps only the text before
    // its first NUL.
    const TConvertedText result = HtmlDataToText(readFileBytes(ConvertDataFile("corrupt.html")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.text, u"kept"_s);
}

TEST(HtmlToText, MissingFileIsReported)
{
    QTemporaryDir dir;
    // The missing file's name must appear in the error.
    const TConvertResult result
        = ConvertDocument(ConvertDataFile("no-such-page.html"), dir.filePath(u"out.txt"_s));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(u"no-such-page.html"_s));
}

TEST(HtmlToText, TextFileHasCrLfLinesInUtf8)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(u"nobody.txt"_s);
    ASSERT_TRUE(ConvertDocument(ConvertDataFile("nobody.html"), txt).ok());
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text returned by the reader ends with "One Two", but the file adds a final CRLF.
    EXPECT_EQ(file.readAll(), QByteArray("T\r\nOne Two\r\n"));
}

// A page is decoded as a text file is: by its byte-order mark, else as UTF-8, else Latin-1.
struct THtmlBytesCase
{
    // Case name, as shown by CaseName.
    const char *name;
    // Raw page bytes; each case decodes to "café".
    QByteArray html;
};

class HtmlEncodings : public testing::TestWithParam<THtmlBytesCase>
{
};

TEST_P(HtmlEncodings, AreReadAsTextFilesAre)
{
    const TConvertedText result = HtmlDataToText(GetParam().html);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.text, u"caf\u00E9"_s);
}

// The UTF-16 case passes an explicit length of 22: 2 for the BOM, 12 for "<body>", 6 for "caf" and
// 2 for é. Its embedded zero bytes would otherwise end the C string at the first "\0".
INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlEncodings,
    testing::Values(THtmlBytesCase { "utf8", "<body>caf\xC3\xA9" },
                    THtmlBytesCase { "utf8Bom", "\xEF\xBB\xBF<body>caf\xC3\xA9" },
                    THtmlBytesCase { "utf16LeBom",
                                     QByteArray("\xFF\xFE<\0b\0o\0d\0y\0>\0c\0a\0f\0\xE9\0", 22) },
                    THtmlBytesCase { "latin1", "<body>caf\xE9" }),
    CaseName());

// A page of nothing but "&" once took minutes (each "&" scanned on to a far ";"): it
// converts now as any page of its size, its text kept.
TEST(HtmlToText, PageOfAmpersandsKeepsThem)
{
    // 2 MiB of "&" with one ";" at the end. Every "&" must be kept, and the trailing ";" too, in
    // the output.
    const QByteArray page = "<body>" + QByteArray(2 * 1024 * 1024, '&') + ";";
    const TConvertedText result = HtmlDataToText(page);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.text, QString(2 * 1024 * 1024, u'&') + u';');
}
