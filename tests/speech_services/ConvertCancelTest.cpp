#include "DeflatedZip.h"
#include "DocConvert.h"
#include "DocxToText.h"
#include "FileBytes.h"
#include "HtmlToText.h"
#include "MailToText.h"
#include "ProcStatus.h"
#include "RtfToText.h"
#include "ZipBytes.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using TReader = TConvertedText (*)(const QByteArray &, const std::atomic<bool> *);

// A document made to keep a reader busy: one long run, many tiny elements, deep nesting, a
// flood of what the reader decodes.
struct THostileCase
{
    const char *name;
    TReader reader;
    QByteArray (*make)();
};

// Large enough that no reader is through it before the Cancel comes.
constexpr qsizetype hostileBytes = 48 * 1024 * 1024;

QByteArray repeatedTo(const QByteArray &head, const QByteArray &unit, const QByteArray &tail)
{
    return head + unit.repeated((hostileBytes - head.size() - tail.size()) / unit.size()) + tail;
}

const QByteArray mailHead = "From: a@example.org\r\nTo: b@example.org\r\nSubject: s\r\n"
                            "MIME-Version: 1.0\r\n";

QByteArray wordPackage(const QByteArray &unit, const QByteArray &open = {},
                       const QByteArray &close = {})
{
    return DeflatedPartZip("word/document.xml",
                           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                           "wordprocessingml/2006/main\"><w:body>"
                               + open,
                           unit, hostileBytes / unit.size(), close + "</w:body></w:document>");
}

const THostileCase hostileCases[] = {
    { "htmlOneRun", HtmlDataToText, [] { return repeatedTo("<body>", "a", ""); } },
    { "htmlTinyTags", HtmlDataToText, [] { return repeatedTo("<body>", "<zz>", ""); } },
    { "htmlEntities", HtmlDataToText, [] { return repeatedTo("<body>", "&amp;&NBSP;", ""); } },
    { "htmlStrayBytes", HtmlDataToText, [] { return repeatedTo("<body>", "a\xE9", ""); } },
    { "rtfOneRun", RtfDataToText, [] { return repeatedTo("{\\rtf1 ", "a", "}"); } },
    { "rtfDeepNesting", RtfDataToText, [] { return repeatedTo("{\\rtf1 ", "{", ""); } },
    { "rtfHexBytes", RtfDataToText, [] { return repeatedTo("{\\rtf1\\ansi ", "\\'e9", "}"); } },
    { "mailOneLine", MailDataToText,
      [] { return repeatedTo(mailHead + "Content-Type: text/plain\r\n\r\n", "a", "\r\n"); } },
    { "mailHtml", MailDataToText,
      [] { return repeatedTo(mailHead + "Content-Type: text/html\r\n\r\n", "<b>&amp;</b>", ""); } },
    { "mailBase64", MailDataToText,
      [] {
          return repeatedTo(mailHead
                                + "Content-Type: text/plain; charset=iso-8859-1\r\n"
                                  "Content-Transfer-Encoding: base64\r\n\r\n",
                            QByteArray(57, '\xE9').toBase64() + "\r\n", "");
      } },
    { "docxOneRun", DocxDataToText,
      [] { return wordPackage("a", "<w:p><w:r><w:t>", "</w:t></w:r></w:p>"); } },
    { "docxTinyElements", DocxDataToText,
      [] { return wordPackage("<w:p><w:r><w:t>x</w:t><w:tab/></w:r></w:p>"); } },
};

void PrintTo(const THostileCase &Case, std::ostream *os)
{
    *os << Case.name;
}

class HostileDocument : public testing::TestWithParam<THostileCase>
{
};

// The figure itself is measured by bench_convert_cancel; here the reader must give up its work
// for the Cancel, and end long before this deadline.
constexpr int cancelDeadlineMs = 10000;

} // namespace

TEST_P(HostileDocument, CancelEndsItsReader)
{
    const QByteArray document = GetParam().make();
    std::atomic<bool> cancel = false;
    std::packaged_task<TConvertedText()> task([&] { return GetParam().reader(document, &cancel); });
    std::future<TConvertedText> result = task.get_future();
    std::thread reader(std::move(task));
    QThread::msleep(20);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    cancel = true;
    const bool ended
        = result.wait_for(std::chrono::milliseconds(cancelDeadlineMs)) == std::future_status::ready;
    if (!ended) {
        reader.join();
        FAIL() << "the reader went on for " << sinceCancel.elapsed() << " ms after Cancel";
    }
    reader.join();
    const TConvertedText converted = result.get();
    std::printf("%s: Cancel to end %lld ms\n", GetParam().name,
                static_cast<long long>(sinceCancel.elapsed()));
    EXPECT_EQ(converted.error, CancelledConversion().error)
        << "the reader finished its work instead: " << converted.text.size() << " characters";
    EXPECT_TRUE(converted.text.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Readers, HostileDocument, testing::ValuesIn(hostileCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

const QByteArray paragraph = "<w:p><w:r><w:t>A paragraph of a document.</w:t></w:r></w:p>";

QByteArray paragraphsPackage(qint64 count, qint64 declaredSize = -1)
{
    return DeflatedPartZip("word/document.xml",
                           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                           "wordprocessingml/2006/main\"><w:body>",
                           paragraph, count, "</w:body></w:document>", declaredSize);
}

} // namespace

// The package really holds 2 GB of paragraphs, as its directory says: it is refused from the
// directory, before its text costs any memory.
TEST(WordPackageSize, DeclaredTwoGigabytesIsRefusedWithoutUnpacking)
{
    QTemporaryDir dir;
    const QString docx = dir.filePath(u"huge.docx"_s);
    ASSERT_TRUE(
        writeFileBytes(docx, paragraphsPackage(2LL * 1024 * 1024 * 1024 / paragraph.size())));
    const long before = MaxRssKb();
    const TConvertResult result = ConvertDocument(docx, dir.filePath(u"huge.txt"_s));
    const long addedMb = (MaxRssKb() - before) / 1024;
    EXPECT_TRUE(result.error.contains(u"word/document.xml would unpack to 20"_s))
        << result.error.toStdString();
    EXPECT_TRUE(result.error.startsWith(docx)) << result.error.toStdString();
    EXPECT_LT(addedMb, 32) << "the refusal took memory as if the part had been read";
    EXPECT_FALSE(QFile::exists(dir.filePath(u"huge.txt"_s)));
}

// A package may declare less than its part holds: the unpacking stops where the part outgrows
// what it declared, long before the bound.
TEST(WordPackageSize, PartLargerThanDeclaredIsRefusedWhereItOutgrowsIt)
{
    QTemporaryDir dir;
    const QString docx = dir.filePath(u"lying.docx"_s);
    ASSERT_TRUE(
        writeFileBytes(docx, paragraphsPackage(2LL * 1024 * 1024 * 1024 / paragraph.size(), 4096)));
    const TConvertResult result = ConvertDocument(docx, dir.filePath(u"lying.txt"_s));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(
        u"word/document.xml unpacks to more than the 4096 bytes it declares"_s))
        << result.error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"lying.txt"_s)));
}

// A directory of millions of entries would hold libzip for seconds in one call: the package is
// refused from its end record.
TEST(WordPackageSize, DirectoryOfMillionsOfPartsIsRefusedUnread)
{
    using namespace zipbytes;
    QByteArray docx = DocxBytes(WordDocumentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>"));
    docx.chop(22); // its end record, replaced by the 64-bit form's
    const auto record = std::uint32_t(docx.size());
    put32(docx, 0x06064b50);
    put32(docx, 44); // the record's size after this field, 64 bits
    put32(docx, 0);
    put32(docx, 45 | 45 << 16); // versions
    put32(docx, 0); // disk numbers
    put32(docx, 0);
    put32(docx, 5000000); // entries on this disk, 64 bits
    put32(docx, 0);
    put32(docx, 5000000); // entries, 64 bits
    put32(docx, 0);
    for (int i = 0; i < 4; ++i)
        put32(docx, 0); // directory size and offset, 64 bits each
    put32(docx, 0x07064b50);
    put32(docx, 0);
    put32(docx, record);
    put32(docx, 0);
    put32(docx, 1);
    put32(docx, 0x06054b50);
    put32(docx, 0);
    put16(docx, 0xFFFF);
    put16(docx, 0xFFFF);
    put32(docx, 0xFFFFFFFF);
    put32(docx, 0xFFFFFFFF);
    put16(docx, 0);
    const TConvertedText result = DocxDataToText(docx);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(u"lists 5000000 parts"_s)) << result.error.toStdString();
}
