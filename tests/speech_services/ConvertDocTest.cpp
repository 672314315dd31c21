/*
 * Tests WordBinaryToText on sample Word files. It also checks that ConvertDocument chooses its
 * reader from a file's bytes, not from its ".doc" name. Each parameterized case copies a data file
 * to renamed.doc in a temporary directory, converts it, and compares the first line written.
 */
#include "ConvertTestSupport.h"
#include "DocConvert.h"
#include "DocToText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// tests/data/convert/make_doc.py writes sample.doc, a minimal Word 97 file.
TEST(DocToText, WordBinaryDocumentThroughAntiwordOneLinePerParagraph)
{
    const TConvertedText result = WordBinaryToText(ConvertDataFile("sample.doc"));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text,
              u"Hello from a Word file.\r\n"
              u"Second paragraph with caf\u00E9 and a long line that goes on well past eighty "
              u"columns so that it would wrap without the width option.\r\n"
              u"Last paragraph."_s);
}

// The contents pick the reader: a Word package or rich text saved under ".doc" still
// converts.
class DocContents : public testing::TestWithParam<std::pair<const char *, const char *>>
{
};

TEST_P(DocContents, DecideTheReader)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(u"renamed.doc"_s);
    // The copy gets a ".doc" name whatever the source holds, so only the contents can lead to the
    // right reader.
    ASSERT_TRUE(QFile::copy(ConvertDataFile(GetParam().first), doc));
    const QString txt = dir.filePath(u"renamed.txt"_s);
    const TConvertResult result = ConvertDocument(doc, txt);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // readLine keeps the line end, so the expected line gets "\r\n" appended. This also checks
    // that the text file is written with CRLF endings.
    EXPECT_EQ(file.readLine(), QByteArray(GetParam().second) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Files, DocContents,
                         testing::Values(std::pair { "sample.doc", "Hello from a Word file." },
                                         std::pair { "sample.docx",
                                                     "First paragraph, in two runs." },
                                         std::pair { "truncated.rtf", "Half a paragraph" }));

TEST(DocToText, FileAntiwordRefusesIsReported)
{
    const TConvertedText result = WordBinaryToText(ConvertDataFile("corrupt.doc"));
    EXPECT_FALSE(result.ok());
    // The message is checked for the tool's name and also, on the next line, for the file's name.
    EXPECT_TRUE(result.error.contains(u"antiword"_s)) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(u"corrupt.doc"_s));
}
