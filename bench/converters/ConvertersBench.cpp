// Each document converter, over ordinary and hostile documents (a page of "&", rich text of
// "{", mail whose HTML is "&", mail whose subject is one long line, with spaces and without):
// the median time of one call at 1 KB, 1 MB and 10 MB, the time per KB, the peak memory one
// document added (and the converter program's, for PDF). A call's fixed cost, what it costs
// before the size counts (for PDF the converter program's start), is shown apart as the time
// of a 1 KB call. Linearity is judged where the cost per byte shows: the time per byte at
// 10 MB against that at 1 MB, the fixed cost taken out of both. Linear work keeps that ratio
// near 1 (the larger size leaves the caches); work growing with the square of the size would
// make it 10. The limit is 2.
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
// the time per call shows how the work grows with a document's size alone.
constexpr qsizetype volume = 10 * 1024 * 1024;

// One input at one size, in this process: prints "ms minMs maxMs textLength addedKb childKb
// bytes", the median, shortest and longest time of one call (of five runs, each over the whole
// volume for the converters in this process), the text and the memory of one document, and
// the bytes of one document.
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

    // A converter program reads one file a call; its start is part of what each call costs.
    const qsizetype count = input.file ? 1 : std::max<qsizetype>(1, volume / data.size());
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
        times.push_back(double(timer.nsecsElapsed()) / 1e6 / double(count));
    }
    std::sort(times.begin(), times.end());
    std::printf("%f %f %f %lld %ld %ld %lld\n", times[times.size() / 2], times.front(),
                times.back(), static_cast<long long>(length), added, maxRssKb(RUSAGE_CHILDREN),
                static_cast<long long>(data.size()));
    return 0;
}

// The median ms of one call, and the bytes the call converted; nothing when it failed.
struct TCall
{
    double ms = -1;
    double bytes = 0;
};

TCall measureInChild(const QString &Self, std::size_t Input, qsizetype Size, const char *Name)
{
    QProcess one;
    one.start(Self, { u"--one"_s, QString::number(Input), QString::number(Size) });
    one.waitForFinished(-1);
    const QList<QByteArray> fields = one.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 7) {
        std::printf("%-18s %10lld failed\n", Name, static_cast<long long>(Size));
        return {};
    }
    const double ms = fields[0].toDouble();
    const double bytes = fields[6].toDouble();
    std::printf("%-18s %10lld %11.3f (%9.3f-%9.3f) %10.2f %10.1f %12.1f %10lld\n", Name,
                static_cast<long long>(bytes), ms, fields[1].toDouble(), fields[2].toDouble(),
                ms * 1000.0 / (bytes / 1024.0), fields[4].toDouble() / 1024.0,
                fields[5].toDouble() / 1024.0, fields[3].toLongLong());
    return { ms, bytes };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<TInput> all = inputs();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--one")
        return measureOne(all[std::size_t(args[2].toInt())], args[3].toLongLong());

    constexpr double Limit = 2.0;
    constexpr qsizetype KB = 1024;
    constexpr qsizetype MB = 1024 * 1024;
    std::printf("%-18s %10s %11s %21s %10s %10s %12s %10s\n", "input", "bytes", "ms a call",
                "(min-max)", "us per KB", "added MB", "converter MB", "text");
    bool linear = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString self = app.applicationFilePath();
        const TCall fixed = measureInChild(self, i, KB, all[i].name);
        const TCall one = measureInChild(self, i, MB, all[i].name);
        const TCall ten = measureInChild(self, i, 10 * MB, all[i].name);
        if (fixed.ms < 0 || one.ms < 0 || ten.ms < 0) {
            linear = false;
            continue;
        }
        // Per byte beyond the fixed cost: the size's own work.
        const double perByteOne = (one.ms - fixed.ms) / one.bytes;
        const double perByteTen = (ten.ms - fixed.ms) / ten.bytes;
        const double ratio = perByteOne > 0 ? perByteTen / perByteOne : 0;
        linear = linear && ratio > 0 && ratio <= Limit;
        std::printf("%-18s fixed cost (the call on %.0f bytes) %.3f ms, %.1f%% of the 1 MB call; "
                    "time per byte beyond it, 10 MB against 1 MB: %.2f (at most %.0f: %s)\n\n",
                    all[i].name, fixed.bytes, fixed.ms, 100.0 * fixed.ms / one.ms, ratio, Limit,
                    ratio > 0 && ratio <= Limit ? "met" : "MISSED");
    }
    return linear ? 0 : 1;
}
