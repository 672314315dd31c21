/*
 * Tests ConvertDocument, the dispatcher that turns a source file into a text file.
 * IsConvertibleFile is checked against names alone. Each source kind is converted from a name
 * whose extension differs in case. Failures are checked across several cases: damaged files,
 * missing files, an unwritable target, named pipes and oversized files. In each case the result
 * must not be ok, the error must name the file, and no text file may appear, or an earlier one
 * must stay as it was.
 */
#include "ConvertTestSupport.h"
#include "DocConvert.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// A path handed to IsConvertibleFile, and whether it is expected to count as convertible.
struct TTypeCase
{
    const char *name;
    bool convertible;
};

class DocumentTypeTests : public testing::TestWithParam<TTypeCase>
{
};

// Only the name is passed; none of these paths exist on disk.
TEST_P(DocumentTypeTests, LookAtTheExtensionOnly)
{
    EXPECT_EQ(IsConvertibleFile(QString::fromUtf8(GetParam().name)), GetParam().convertible);
}

// The cases show that extensions match in any case. Only the final suffix of the last path
// component counts: "archive.pdf.gz" and "notes.rtfx" are refused. A ".pdf" in a directory name,
// as in "/tmp/x.pdf/README", is refused too. "notes.txt", a name with no extension, and the empty
// string are also expected to be refused.
INSTANTIATE_TEST_SUITE_P(
    Names, DocumentTypeTests,
    testing::Values(TTypeCase { "letter.doc", true }, TTypeCase { "/home/a/Letter.DOCX", true },
                    TTypeCase { "REPORT.PDF", true }, TTypeCase { "mail.Eml", true },
                    TTypeCase { "page.htm", true }, TTypeCase { "page.HTML", true },
                    TTypeCase { "notes.rtf", true }, TTypeCase { "notes.txt", false },
                    TTypeCase { "README", false }, TTypeCase { "/tmp/x.pdf/README", false },
                    TTypeCase { "archive.pdf.gz", false }, TTypeCase { "notes.rtfx", false },
                    TTypeCase { "", false }));

// One source of each kind, saved under a name whose extension differs in case, converted
// through the dispatcher the open command uses.
struct TConvertCase
{
    // Data file to copy from.
    const char *source;
    // Name the copy is given in the temporary directory, with its extension in a different case.
    const char *savedAs;
    // Expected first line of the text file, without its CRLF.
    const char *firstLine;
};

class DocumentConversion : public testing::TestWithParam<TConvertCase>
{
};

TEST_P(DocumentConversion, WritesTheTextFileOfEveryKind)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QString::fromUtf8(GetParam().savedAs));
    ASSERT_TRUE(QFile::copy(ConvertDataFile(GetParam().source), source));
    const QString txt = dir.filePath(u"out.txt"_s);
    // Conversion reads the renamed copy, so the reader is chosen from savedAs and the file's
    // contents, not from the data file's own name.
    const TConvertResult result = ConvertDocument(source, txt);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readLine(), QByteArray(GetParam().firstLine) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DocumentConversion,
    testing::Values(TConvertCase { "page.html", "page.html", "Fish & Chips" },
                    TConvertCase { "page.html", "Page.HTM", "Fish & Chips" },
                    TConvertCase { "sample.rtf", "Notes.RTF",
                                   "First paragraph with a bold word and a very long "
                                   "line that goes on and on without any break so "
                                   "that it stays one line in the text" },
                    TConvertCase { "mail.eml", "mail.Eml", "Subject: Caf\xC3\xA9 meeting" },
                    TConvertCase { "sample.docx", "Letter.DOCX", "First paragraph, in two runs." },
                    TConvertCase { "sample.doc", "Letter.Doc", "Hello from a Word file." },
                    TConvertCase { "sample.pdf", "REPORT.PDF", "First page, first line." }));

class CorruptDocument : public testing::TestWithParam<const char *>
{
};

TEST_P(CorruptDocument, IsReportedWithoutTextFile)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(u"out.txt"_s);
    // The sources come straight from the data directory. "missing.html" and "unknown.txt" are also
    // expected to fail, with their names in the error.
    const TConvertResult result = ConvertDocument(ConvertDataFile(GetParam()), txt);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(GetParam()))) << result.error.toStdString();
    // A failed conversion must not leave a partial or empty output file behind.
    EXPECT_FALSE(QFile::exists(txt));
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptDocument,
                         testing::Values("corrupt.doc", "corrupt.docx", "corrupt.pdf",
                                         "corrupt.eml", "corrupt.rtf", "missing.html",
                                         "unknown.txt"));

// Here the target already exists. The failed conversion must leave its bytes exactly as they were,
// so nothing may be written to that path before the source converts.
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
    // The folder in the path does not exist, so the text file cannot be created. The error is
    // expected to name the full target path.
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
        // mkfifo creates a FIFO with owner read and write. With no writer, an ordinary open for
        // reading would wait, so ConvertDocument must refuse the file without opening it that way.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const TConvertResult result = ConvertDocument(pipe, dir.filePath(u"out.txt"_s));
        EXPECT_FALSE(result.ok()) << name;
        // Each kind of extension is tried, so every reader path has to turn the pipe away.
        EXPECT_TRUE(result.error.contains(pipe)) << result.error.toStdString();
    }
}

// A sparse file stands for a document far larger than anyone listens to; none is read.
TEST(DocumentConversion, TooLargeDocumentsOfEveryKindAreRefused)
{
    QTemporaryDir dir;
    for (const char *name : { "big.doc", "big.docx", "big.pdf", "big.eml", "big.rtf", "big.htm" }) {
        const QString big = dir.filePath(QString::fromUtf8(name));
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Extending a file by resize makes the new bytes read as zeros. The file is 256 MiB plus
        // one byte.
        ASSERT_TRUE(file.resize(256LL * 1024 * 1024 + 1));
        file.close();
        const QString txt = dir.filePath(u"out.txt"_s);
        const TConvertResult result = ConvertDocument(big, txt);
        // Only "too large" is expected, whatever the extension, so the size check must come before
        // any reader looks at the bytes.
        EXPECT_TRUE(result.error.contains(u"too large"_s))
            << name << ": " << result.error.toStdString();
        EXPECT_FALSE(QFile::exists(txt)) << name;
        // Removed so the next name starts with a fresh file and the directory does not grow by 256
        // MiB each iteration.
        QFile::remove(big);
    }
}
