/*
 * Tests the Word package reader DocxDataToText directly on bytes, and through ConvertDocument on
 * files. Damaged, non-zip, entity-laden and missing-part packages must fail with no text and no
 * output file. Nesting is refused at the depth named in the error message but read below it.
 * Cut-short documents are called damaged. A large document split across many unpacking pieces must
 * come back whole.
 */
#include "ConvertTestSupport.h"
#include "DocConvert.h"
#include "DocxToText.h"
#include "FileBytes.h"
#include "ZipBytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// tests/data/convert/make_docx.py writes the Word packages used here.
TEST(DocxToText, ParagraphsBreaksTabsAndTablesAsLines)
{
    const TConvertedText result = DocxDataToText(readFileBytes(ConvertDataFile("sample.docx")));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // Paragraphs end in CRLF. Table cells are joined by a tab. A break inside a paragraph starts a
    // new line, and an empty paragraph gives a blank line.
    EXPECT_EQ(result.text,
              u"First paragraph, in two runs.\r\n"
              u"Name\tValue\r\n"
              u"Before break\r\n"
              u"after break\r\n"
              u"\r\n"
              u"Cell A1\tCell B1\r\n"
              u"Two paragraphs\tB2\r\n"
              u"Kept 7 & caf\u00E9 co-op\r\n"
              u"Choice\r\n"_s);
}

TEST(DocxToText, ConvertDocumentWritesTheTextFile)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(u"sample.txt"_s);
    ASSERT_TRUE(ConvertDocument(ConvertDataFile("sample.docx"), txt).ok());
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the start is compared; the full text is covered by the test above.
    EXPECT_TRUE(file.readAll().startsWith("First paragraph, in two runs.\r\nName\tValue\r\n"));
}

class DamagedDocx : public testing::TestWithParam<const char *>
{
};

TEST_P(DamagedDocx, IsReportedAndWritesNoFile)
{
    const QString source = ConvertDataFile(GetParam());
    // The bytes are read first and given to the reader directly; the same file then goes through
    // ConvertDocument.
    const TConvertedText text = DocxDataToText(readFileBytes(source));
    EXPECT_FALSE(text.ok());
    EXPECT_TRUE(text.text.isEmpty());

    QTemporaryDir dir;
    const QString txt = dir.filePath(u"out.txt"_s);
    const TConvertResult written = ConvertDocument(source, txt);
    EXPECT_FALSE(written.ok());
    // The error from ConvertDocument must name the source path.
    EXPECT_TRUE(written.error.contains(source)) << written.error.toStdString();
    EXPECT_FALSE(QFile::exists(txt));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedDocx,
                         testing::Values("corrupt.docx", "notzip.docx", "entities.docx",
                                         "missing.docx"));

// A text element holding 60,000 nested elements once exhausted the reader's stack;
// the same bytes named .doc reach the package reader too.
TEST(DocxToText, DeeplyNestedMarkupIsRefusedUnderEitherName)
{
    // 60,000 is far past the 1000 named in the expected error, so the refusal must come from a
    // depth limit, not from the stack running out.
    const int depth = 60000;
    const QByteArray nested
        = QByteArray("<w:t>").repeated(depth) + "deep" + QByteArray("</w:t>").repeated(depth);
    const QByteArray docx = DocxBytes(WordDocumentXml("<w:p><w:r>" + nested + "</w:r></w:p>"));

    const TConvertedText text = DocxDataToText(docx);
    EXPECT_FALSE(text.ok());
    EXPECT_TRUE(text.text.isEmpty());
    EXPECT_TRUE(text.error.contains(u"nested more than 1000 deep"_s)) << text.error.toStdString();

    QTemporaryDir dir;
    // The ".doc" name has to reach the package reader too, which means the dispatcher detects a
    // zip from its bytes whatever the extension says.
    for (const QString &name : { u"deep.docx"_s, u"deep.doc"_s }) {
        const QString source = dir.filePath(name);
        ASSERT_TRUE(writeFileBytes(source, docx));
        const TConvertResult written = ConvertDocument(source, dir.filePath(u"out.txt"_s));
        EXPECT_TRUE(written.error.contains(u"nested more than 1000 deep"_s))
            << written.error.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(u"out.txt"_s)));
    }
}

// Markup inside a text element adds its text and nothing else, as deep as a real
// document goes.
TEST(DocxToText, MarkupInsideTextKeepsItsText)
{
    // 900 levels stays under the limit of 1000, so this depth must still be read.
    const QByteArray nested
        = QByteArray("<w:t>").repeated(900) + "deep" + QByteArray("</w:t>").repeated(900);
    // The unknown x and y elements contribute only "b" and "c" to the surrounding text. The tab
    // element gives "\t", and the 900 nested text elements give "deep" once.
    const TConvertedText result = DocxDataToText(DocxBytes(
        WordDocumentXml("<w:p><w:r><w:t>a<x>b<y/>c</x>d</w:t><w:tab/>" + nested + "</w:r></w:p>")));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text, u"abcd\tdeep\r\n"_s);
}

// Paragraphs enough to fill several of the pieces the package is unpacked in, each with
// passed-over markup (properties, deleted text) that a piece boundary falls inside
// somewhere.
QByteArray manyParagraphs(int count, QString *text)
{
    // Builds the XML body and, when text is not null, appends the expected output: one "Paragraph
    // n" line per paragraph. Style, bold and deleted text ("gone n") must not appear.
    QByteArray body;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "<w:p><w:pPr><w:pStyle w:val=\"Body" + n
            + "\"/><w:rPr><w:b/></w:rPr></w:pPr>"
              "<w:r><w:t>Paragraph "
            + n + "</w:t></w:r><w:del><w:r><w:delText>gone " + n
            + "</w:delText></w:r></w:del></w:p>\n";
        if (text)
            *text += u"Paragraph %1\r\n"_s.arg(i);
    }
    return body;
}

TEST(DocxToText, LargeDocumentIsReadWhole)
{
    QString text;
    const QByteArray xml = WordDocumentXml(manyParagraphs(5000, &text));
    // The XML must exceed 262,144 bytes, so it spans more than one unpacking piece.
    ASSERT_GT(xml.size(), 4 * 65536);
    const TConvertedText result = DocxDataToText(DocxBytes(xml));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text, text);
}

TEST(DocxToText, DocumentCutShortIsDamaged)
{
    const QByteArray xml = WordDocumentXml(manyParagraphs(5000, nullptr));
    // Three cuts are tried: an empty part, the part without its last 10 bytes (part of the closing
    // tags), and only its first 200,000 bytes. Each cut must be reported as "damaged" rather than
    // read as a shorter document.
    for (const QByteArray &part : { QByteArray(), xml.left(xml.size() - 10), xml.left(200000) }) {
        const TConvertedText result = DocxDataToText(DocxBytes(part));
        EXPECT_FALSE(result.ok()) << part.size();
        EXPECT_TRUE(result.error.contains(u"damaged"_s)) << result.error.toStdString();
    }
}
