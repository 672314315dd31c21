// Each document converter over documents from 1 KB to 10 MB, ordinary and hostile ones
// (a page of "&", rich text of "{", mail whose HTML is "&", mail whose subject is one long
// line, with spaces and without): the median time to convert
// ten megabytes of documents of the size, the time per KB, the peak memory one document
// added (and the converter program's, for PDF), and for each input the ratio of the time
// per byte of the largest size to that of the smallest. Linear work keeps that ratio at or
// below 3; on a loaded machine the large sizes, which leave the caches, vary the most.
// Every measurement runs in a process of its own, so one input's memory is not counted
// against the next, with the C library's allocator as the programs have it.
#include "DocxToText.h"
#include "FileBytes.h"
#include "HtmlToText.h"
#include "MailToText.h"
#include "PdfBytes.h"
#include "PdfToText.h"
#include "RtfToText.h"
#include "TextDecoding.h"
#include "VxTextFile.h"
#include "ZipBytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using TConvert = std::function<qsizetype(const QByteArray &, const QString &)>;

struct TInput
{
    const char *name;
    // Bytes of about `size`, made of whole units of the format.
    std::function<QByteArray(qsizetype size)> make;
    TConvert convert; // gives the length of the text
    bool file = false; // the converter reads a file: the input is written to one first
};

QByteArray repeatedTo(const QByteArray &head, const QByteArray &unit, const QByteArray &tail,
                      qsizetype size)
{
    const qsizetype count
        = std::max<qsizetype>(1, (size - head.size() - tail.size()) / unit.size());
    return head + unit.repeated(count) + tail;
}

qsizetype textLength(const TConvertedText &text)
{
    return text.ok() ? text.text.size() : -1;
}

const QByteArray mailHead = "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: "
                            "Minutes\r\nMIME-Version: 1.0\r\n";

std::vector<TInput> inputs()
{
    const auto bytes
        = [](TConvertedText (*convert)(const QByteArray &, const std::atomic<bool> *)) {
              return [convert](const QByteArray &data, const QString &) {
                  return textLength(convert(data, nullptr));
              };
          };
    return {
        { "html page",
          [](qsizetype n) {
              return repeatedTo("<html><head><title>T</title></head><body>\n",
                                "<p>Fish &amp; chips, caf&eacute; &#8364;5 if a &lt; b.</p>\n"
                                "<table><tr><td>a</td><td>b</td></tr></table>\n",
                                "</body></html>\n", n);
          },
          bytes(HtmlDataToText) },
        { "html of &", [](qsizetype n) { return repeatedTo("<body>", "&", ";", n); },
          bytes(HtmlDataToText) },
        { "html of <", [](qsizetype n) { return repeatedTo("<body>", "<a", "", n); },
          bytes(HtmlDataToText) },
        { "rtf document",
          [](qsizetype n) {
              return repeatedTo("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 ",
                                "Some text, caf\\'e9 \\u8364? {\\b bold} and more\\par\n", "}", n);
          },
          bytes(RtfDataToText) },
        { "rtf of {", [](qsizetype n) { return repeatedTo("{\\rtf1 ", "{", "", n); },
          bytes(RtfDataToText) },
        { "rtf of {\\mac{\\pc",
          [](qsizetype n) { return repeatedTo("{\\rtf1 ", "{\\mac{\\pc", "", n); },
          bytes(RtfDataToText) },
        { "docx document",
          [](qsizetype n) {
              const QByteArray paragraph
                  = "<w:p><w:r><w:t xml:space=\"preserve\">Some text, caf\xC3\xA9 and more. "
                    "</w:t></w:r><w:r><w:tab/><w:t>Second run</w:t></w:r></w:p>\n";
              return DocxBytes(WordDocumentXml(
                  paragraph.repeated(std::max<qsizetype>(1, n / paragraph.size()))));
          },
          bytes(DocxDataToText) },
        { "mail text",
          [](qsizetype n) {
              return repeatedTo(mailHead + "Content-Type: text/plain; charset=utf-8\r\n\r\n",
                                "A line of the minutes, caf\xC3\xA9 and more.\r\n", "", n);
          },
          bytes(MailDataToText) },
        { "mail html of &",
          [](qsizetype n) {
              return repeatedTo(mailHead + "Content-Type: text/html\r\n\r\n<p>", "&", "</p>\r\n",
                                n);
          },
          bytes(MailDataToText) },
        { "mail subject",
          [](qsizetype n) {
              return repeatedTo("From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: ",
                                "Minutes caf\xC3\xA9 ",
                                "\r\nContent-Type: text/plain\r\n\r\nBody.\r\n", n);
          },
          bytes(MailDataToText) },
        { "mail subject word",
          [](qsizetype n) {
              return repeatedTo("From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: ",
                                "x", "\r\nContent-Type: text/plain\r\n\r\nBody.\r\n", n);
          },
          bytes(MailDataToText) },
        { "text file",
          [](qsizetype n) {
              return repeatedTo("", "A line of text, caf\xC3\xA9 \xE9 stray.\r\n", "", n);
          },
          [](const QByteArray &data, const QString &) {
              return NormalizeLineBreaks(DecodeTextBytes(data)).size();
          } },
        { "pdf pages",
          [](qsizetype n) {
              // About 5 KB per page, each page its own stream.
              return PagesPdf(std::max<int>(1, int(n / 5000)), 50, QByteArray(80, 'x'));
          },
          [](const QByteArray &, const QString &file) { return textLength(PdfToPlainText(file)); },
          true },
    };
}

long maxRssKb(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// The same volume, ten megabytes, is converted at every size, as that many distinct
// documents of the size: a small document then meets the caches as a large one does, and
// the time per byte shows how the work grows with a document's size alone.
constexpr qsizetype volume = 10 * 1024 * 1024;

// One input at one size, in this process: prints "ms minMs maxMs textLength addedKb childKb
// bytes", the median, shortest and longest time for the whole volume, the text and the memory
// of one document.
int measureOne(const TInput &input, qsizetype size)
{
    const QByteArray data = input.make(size);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"input"_s);
    if (input.file && !writeFileBytes(file, data))
        return 1;
    const long before = maxRssKb(RUSAGE_SELF);
    const qsizetype length = input.convert(data, file);
    const long added = maxRssKb(RUSAGE_SELF) - before;

    // A converter program reads one file each time; its start is part of what it costs.
    const qsizetype count = input.file ? 3 : std::max<qsizetype>(1, volume / data.size());
    QList<QByteArray> documents;
    for (qsizetype i = 0; i < count && !input.file; ++i)
        documents += QByteArray(data.constData(), data.size()); // a copy of its own
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (input.file)
            (void)input.convert(data, file);
        else
            for (const QByteArray &document : std::as_const(documents))
                (void)input.convert(document, file);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double bytes = input.file ? double(data.size()) : double(data.size()) * double(count);
    std::printf("%f %f %f %lld %ld %ld %f\n", times[times.size() / 2], times.front(), times.back(),
                static_cast<long long>(length), added, maxRssKb(RUSAGE_CHILDREN), bytes);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<TInput> all = inputs();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--one")
        return measureOne(all[std::size_t(args[2].toInt())], args[3].toLongLong());

    const qsizetype sizes[] = { 1024, 10 * 1024, 100 * 1024, 1024 * 1024, 10 * 1024 * 1024 };
    std::printf("%-18s %10s %10s %21s %10s %10s %12s %10s\n", "input", "bytes", "median ms",
                "(min-max)", "us per KB", "added MB", "converter MB", "text");
    bool linear = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        double first = 0;
        double last = 0;
        for (const qsizetype size : sizes) {
            QProcess one;
            one.start(app.applicationFilePath(),
                      { u"--one"_s, QString::number(i), QString::number(size) });
            one.waitForFinished(-1);
            const QList<QByteArray> fields = one.readAllStandardOutput().trimmed().split(' ');
            if (fields.size() != 7) {
                std::printf("%-18s %10lld failed\n", all[i].name, static_cast<long long>(size));
                linear = false;
                continue;
            }
            const double ms = fields[0].toDouble();
            const double bytes = fields[6].toDouble();
            const double perKb = ms * 1000.0 / (bytes / 1024.0);
            if (size == sizes[0])
                first = perKb;
            last = perKb;
            std::printf("%-18s %10lld %10.3f (%9.3f-%9.3f) %10.2f %10.1f %12.1f %10lld\n",
                        all[i].name, static_cast<long long>(size), ms, fields[1].toDouble(),
                        fields[2].toDouble(), perKb, fields[4].toDouble() / 1024.0,
                        fields[5].toDouble() / 1024.0, fields[3].toLongLong());
        }
        const double ratio = first > 0 ? last / first : 0;
        linear = linear && ratio <= 3.0;
        std::printf("%-18s time per byte, 10 MB against 1 KB: %.2f (at most 3: %s)\n\n",
                    all[i].name, ratio, ratio <= 3.0 ? "met" : "MISSED");
    }
    return linear ? 0 : 1;
}
