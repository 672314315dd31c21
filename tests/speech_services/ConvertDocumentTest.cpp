#include "ConvertTestSupport.h"
#include "DocConvert.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

struct TTypeCase
{
    const char *name;
    bool doc, pdf, eml, html, rtf;
};

class DocumentTypeTests : public testing::TestWithParam<TTypeCase>
{
};

TEST_P(DocumentTypeTests, LookAtTheExtensionOnly)
{
    const TTypeCase &c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(IsDocFile(name), c.doc);
    EXPECT_EQ(IsPdfFile(name), c.pdf);
    EXPECT_EQ(IsEmlFile(name), c.eml);
    EXPECT_EQ(IsHtmlFile(name), c.html);
    EXPECT_EQ(IsRtfFile(name), c.rtf);
    EXPECT_EQ(IsConvertibleFile(name), c.doc || c.pdf || c.eml || c.html || c.rtf);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DocumentTypeTests,
    testing::Values(TTypeCase { "letter.doc", true, false, false, false, false },
                    TTypeCase { "/home/a/Letter.DOCX", true, false, false, false, false },
                    TTypeCase { "REPORT.PDF", false, true, false, false, false },
                    TTypeCase { "mail.Eml", false, false, true, false, false },
                    TTypeCase { "page.htm", false, false, false, true, false },
                    TTypeCase { "page.HTML", false, false, false, true, false },
                    TTypeCase { "notes.rtf", false, false, false, false, true },
                    TTypeCase { "notes.txt", false, false, false, false, false },
                    TTypeCase { "README", false, false, false, false, false },
                    TTypeCase { "/tmp/x.pdf/README", false, false, false, false, false },
                    TTypeCase { "archive.pdf.gz", false, false, false, false, false },
                    TTypeCase { "", false, false, false, false, false }));

// One source of each kind, converted through the dispatcher the open command uses.
struct TConvertCase
{
    const char *source;
    const char *firstLine;
};

class DocumentConversion : public testing::TestWithParam<TConvertCase>
{
};

TEST_P(DocumentConversion, WritesTheTextFileOfEveryKind)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(u"out.txt"_s);
    const TConvertResult result = ConvertDocument(ConvertDataFile(GetParam().source), txt);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readLine(), QByteArray(GetParam().firstLine) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DocumentConversion,
    testing::Values(TConvertCase { "page.html", "Fish & Chips" },
                    TConvertCase { "sample.rtf",
                                   "First paragraph with a bold word and a very long "
                                   "line that goes on and on without any break so "
                                   "that it stays one line in the text" },
                    TConvertCase { "mail.eml", "Subject: Caf\xC3\xA9 meeting" },
                    TConvertCase { "sample.docx", "First paragraph, in two runs." },
                    TConvertCase { "sample.pdf", "First page, first line." }));

class CorruptDocument : public testing::TestWithParam<const char *>
{
};

TEST_P(CorruptDocument, IsReportedWithoutTextFile)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(u"out.txt"_s);
    const TConvertResult result = ConvertDocument(ConvertDataFile(GetParam()), txt);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(GetParam()))) << result.error.toStdString();
    EXPECT_FALSE(QFile::exists(txt));
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptDocument,
                         testing::Values("corrupt.doc", "corrupt.docx", "corrupt.pdf",
                                         "corrupt.eml", "corrupt.rtf", "missing.html",
                                         "unknown.txt"));

TEST(DocumentConversion, FailedConversionKeepsAnEarlierTextFile)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(u"out.txt"_s);
    QFile old(txt);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier text\r\n");
    old.close();
    EXPECT_FALSE(ConvertDocument(ConvertDataFile("corrupt.rtf"), txt).ok());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier text\r\n"));
}

TEST(DocumentConversion, UnwritableTextFileIsReported)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(u"no such folder/out.txt"_s);
    const TConvertResult result = ConvertDocument(ConvertDataFile("page.html"), txt);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(txt)) << result.error.toStdString();
}

// A named pipe would block the reader until someone writes to it.
TEST(DocumentConversion, NamedPipesAreRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    for (const char *name :
         { "pipe.doc", "pipe.docx", "pipe.pdf", "pipe.eml", "pipe.rtf", "pipe.html" }) {
        const QString pipe = dir.filePath(QString::fromUtf8(name));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const TConvertResult result = ConvertDocument(pipe, dir.filePath(u"out.txt"_s));
        EXPECT_FALSE(result.ok()) << name;
        EXPECT_TRUE(result.error.contains(pipe)) << result.error.toStdString();
    }
}
