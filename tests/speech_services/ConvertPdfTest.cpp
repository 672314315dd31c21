/*
 * Tests the PDF side of document conversion: ConvertDocument writes a text file from a PDF, and
 * PdfToPlainText returns the text in a result. Each case builds or copies its input in a
 * QTemporaryDir, then checks either the exact text, with CRLF line ends and a blank line between
 * pages, or an error string together with the absence of any output file. Failures are forced
 * through PATH. A PATH that holds only an empty folder hides pdftotext, and shell scripts named
 * pdftotext and antiword that only sleep stand in for converters that never end.
 */
#include "ConvertTestSupport.h"
#include "DocConvert.h"
#include "DocToText.h"
#include "FileBytes.h"
#include "PdfBytes.h"
#include "PdfToText.h"
#include "ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Expected text of sample.pdf: each line ends in CRLF and the page break shows as an empty line.
// The file that ConvertDocument writes holds this text plus one trailing CRLF.
const QString samplePdfText
    = u"First page, first line.\r\nFirst page, second line.\r\n\r\nSecond page."_s;

} // namespace

// tests/data/convert/make_pdf.py writes the PDF files used here.
class PdfFileNames : public testing::TestWithParam<const char *>
{
};

TEST_P(PdfFileNames, ReachPdftotextAsOneArgument)
{
    QTemporaryDir dir;
    // Each parameter is a file name containing spaces, quotes, shell syntax or a leading dash.
    // Conversion must still succeed, so the name has to reach pdftotext as one argument, never as
    // an option or as shell text.
    const QString pdf = dir.filePath(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(QFile::copy(ConvertDataFile("sample.pdf"), pdf));
    // The output name also carries shell syntax, so both ends of the call are checked.
    const QString txt = dir.filePath(u"out $HOME \"x\".txt"_s);

    const TConvertResult result = ConvertDocument(pdf, txt);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // The written file is UTF-8 and ends with one more CRLF than the text from PdfToPlainText.
    EXPECT_EQ(readFileBytes(txt), samplePdfText.toUtf8() + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Names, PdfFileNames,
                         testing::Values("sample.pdf", "with space.pdf", "quote\" $(true).pdf",
                                         "$HOME;`ls`.pdf", "-nopgbrk.pdf"));

TEST(PdfToText, PagesAreSeparatedByABlankLineNotAFormFeed)
{
    // PdfToPlainText returns no trailing CRLF, unlike the file that ConvertDocument writes.
    const TConvertedText result = PdfToPlainText(ConvertDataFile("sample.pdf"));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.text, samplePdfText);
}

// One failure case: the data file to convert, whether PATH is narrowed to the empty temporary
// folder, and text that the error must contain.
struct TPdfFailure
{
    const char *source;
    bool emptyPath; // no pdftotext anywhere
    const char *reason;
};

class PdfFailures : public testing::TestWithParam<TPdfFailure>
{
};

TEST_P(PdfFailures, AreReportedAndWriteNoFile)
{
    QTemporaryDir dir;
    // With emptyPath set, PATH is only the empty temporary folder, so no converter can be found;
    // otherwise the current PATH is kept unchanged.
    const ScopedEnv path("PATH",
                         GetParam().emptyPath ? QFile::encodeName(dir.path()) : qgetenv("PATH"));
    const QString txt = dir.filePath(u"out.txt"_s);
    const TConvertResult result = ConvertDocument(ConvertDataFile(GetParam().source), txt);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(GetParam().reason)))
        << result.error.toStdString();
    // A failed conversion must leave no output file, not even a partial one.
    EXPECT_FALSE(QFile::exists(txt));
}

// corrupt.pdf makes the real pdftotext exit with a failure code. sample.pdf with no converter
// reachable gives the not-found error.
INSTANTIATE_TEST_SUITE_P(Cases, PdfFailures,
                         testing::Values(TPdfFailure { "corrupt.pdf", false, "exit code" },
                                         TPdfFailure { "sample.pdf", true, "Can not find" }));

// A converter that never ends stands for one stuck on a hostile file.
TEST(PdfToText, HungConverterIsEndedAndReported)
{
    QTemporaryDir dir;
    // Both converters are replaced, because the .doc path uses antiword and the PDF path uses
    // pdftotext.
    for (const QString &name : { u"pdftotext"_s, u"antiword"_s }) {
        QFile script(dir.filePath(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // exec makes sleep take over the script's own process, so ending the process the converter
        // started also ends the sleep.
        script.write("#!/bin/sh\nexec /bin/sleep 600\n");
        script.close();
        // The owner-execute bit is needed for the script to be run from PATH.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const ScopedEnv path("PATH", QFile::encodeName(dir.path()));

    // The bound of 300 is far shorter than the script's 600-second sleep, so the call must end the
    // converter itself and report why.
    const TConvertedText pdf = PdfToPlainText(ConvertDataFile("sample.pdf"), 300);
    EXPECT_FALSE(pdf.ok());
    EXPECT_TRUE(pdf.error.contains(u"did not finish"_s)) << pdf.error.toStdString();

    const TConvertedText doc = WordBinaryToText(ConvertDataFile("corrupt.doc"), 300);
    EXPECT_FALSE(doc.ok());
    EXPECT_TRUE(doc.error.contains(u"did not finish"_s)) << doc.error.toStdString();
}

// A small PDF whose pages all show one content stream gives text without end: the
// converter is stopped at the bound, none of its text kept, and the user told why.
TEST(PdfToText, TextBeyondTheBoundIsRefused)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"flood.pdf"_s);
    // The arguments build a file that is small on disk but yields far more text than its own size.
    const QByteArray pdf = SharedStreamPdf(1400, 300, QByteArray(80, 'x'));
    // The input stays under 300 KB, so only the size of the extracted text can trip the limit.
    ASSERT_LT(pdf.size(), 300 * 1024);
    ASSERT_TRUE(writeFileBytes(source, pdf));
    const QString txt = dir.filePath(u"flood.txt"_s);
    const TConvertResult result = ConvertDocument(source, txt);
    // The whole error must equal TextTooLargeError for this source, and that message names the 32
    // MB limit.
    EXPECT_EQ(result.error, TextTooLargeError(source));
    EXPECT_TRUE(result.error.contains(u"more than 32 MB of text"_s));
    EXPECT_FALSE(QFile::exists(txt));
}

// A cancel from another thread ends a converter that would run on, at once and with
// nothing written.
TEST(PdfToText, CancelEndsTheConverter)
{
    QTemporaryDir dir;
    QFile script(dir.filePath(u"pdftotext"_s));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec /bin/sleep 600\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ScopedEnv path("PATH", QFile::encodeName(dir.path()));

    // Atomic because the canceller thread writes it while ConvertDocument reads it on this thread.
    std::atomic<bool> cancel = false;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const QString txt = dir.filePath(u"out.txt"_s);
    const TConvertResult result = ConvertDocument(ConvertDataFile("sample.pdf"), txt, &cancel);
    // Joined before the checks so that the thread never outlives cancel, which it captures by
    // reference.
    canceller.join();
    // The error must equal the cancellation message for the source path, not a timeout or
    // exit-code message.
    EXPECT_EQ(result.error, ConversionCancelledError(ConvertDataFile("sample.pdf")));
    EXPECT_FALSE(QFile::exists(txt));
}
