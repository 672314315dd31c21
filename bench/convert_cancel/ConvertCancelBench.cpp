// Cancel during a conversion, as a user meets it. Each reader gets a large hostile document (one
// long run, many tiny elements, deep nesting, a flood of "&"), converted by ConvertDocument on a
// thread of its own as the Open command does; Cancel comes at several points of the conversion
// (a tenth of the way to nine tenths of the time the whole conversion takes), and the time from
// Cancel to the conversion's end is measured. The whole conversion's time is printed beside it.
// Word packages hold 100 MB documents, below the most a part may unpack to.
// Then a Word package whose directory declares a 2 GB document part (really holding it, 2 MB
// deflated): the time to its refusal and the memory it took. Then the main window closed while a
// conversion runs: the time from the close to the window gone, which the process waits for
// before it ends.
// Run: bench_convert_cancel [runs [megabytes]]   (default 3 runs of the 5 cancel points, 128 MB
//      documents). Every input runs in a process of its own.

#include "DeflatedZip.h"
#include "DeskDocuments.h"
#include "DocConvert.h"
#include "DocumentCommands.h"
#include "FileBytes.h"
#include "FormMain.h"
#include "ProcStatus.h"
#include "Spread.h"
#include "SteadyNs.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxMainForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TInput
{
    const char *name;
    const char *fileName;
    std::function<QByteArray(qsizetype size)> make;
};

QByteArray repeatedTo(const QByteArray &head, const QByteArray &unit, const QByteArray &tail,
                      qsizetype size)
{
    const qsizetype count
        = std::max<qsizetype>(1, (size - head.size() - tail.size()) / unit.size());
    return head + unit.repeated(count) + tail;
}

const QByteArray mailHead = "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: "
                            "Minutes\r\nMIME-Version: 1.0\r\n";

QByteArray wordPart(const QByteArray &unit, qsizetype size, const QByteArray &open = {},
                    const QByteArray &close = {})
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\""
                            "http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                            "<w:body>"
        + open;
    const QByteArray tail = close + "</w:body></w:document>";
    // Below the most a document part may unpack to, so the part is read, not refused.
    const qsizetype partBytes = std::min<qsizetype>(size, 100 * 1024 * 1024);
    return DeflatedPartZip("word/document.xml", head, unit,
                           std::max<qsizetype>(1, partBytes / unit.size()), tail);
}

std::vector<TInput> inputs()
{
    return {
        { "html one run", "run.html",
          [](qsizetype n) { return repeatedTo("<body>", "a", "", n); } },
        { "html of <zz>", "tags.html",
          [](qsizetype n) { return repeatedTo("<body>", "<zz>", "", n); } },
        { "html of &", "amp.html", [](qsizetype n) { return repeatedTo("<body>", "&", "", n); } },
        { "html of &nbsp;", "nbsp.html",
          [](qsizetype n) { return repeatedTo("<body>", "&NBSP;x", "", n); } },
        { "html of lines", "lines.html",
          [](qsizetype n) { return repeatedTo("<body>", " x \n\n", "", n); } },
        { "rtf one run", "run.rtf",
          [](qsizetype n) { return repeatedTo("{\\rtf1 ", "a", "}", n); } },
        { "rtf of {", "braces.rtf",
          [](qsizetype n) { return repeatedTo("{\\rtf1 ", "{", "", n); } },
        { "rtf of \\'e9", "hex.rtf",
          [](qsizetype n) { return repeatedTo("{\\rtf1\\ansi ", "\\'e9", "}", n); } },
        { "rtf of \\par", "par.rtf",
          [](qsizetype n) { return repeatedTo("{\\rtf1 ", "x\\par ", "}", n); } },
        { "mail one line", "line.eml",
          [](qsizetype n) {
              return repeatedTo(mailHead + "Content-Type: text/plain\r\n\r\n", "a", "\r\n", n);
          } },
        { "mail html of &", "amp.eml",
          [](qsizetype n) {
              return repeatedTo(mailHead + "Content-Type: text/html\r\n\r\n", "&", "\r\n", n);
          } },
        { "mail base64", "base64.eml",
          [](qsizetype n) {
              return repeatedTo(
                  mailHead
                      + "Content-Type: text/plain\r\n"
                        "Content-Transfer-Encoding: base64\r\n\r\n",
                  QByteArray("Some text, more text. ").repeated(26).toBase64() + "\r\n", "", n);
          } },
        { "docx one run", "run.docx",
          [](qsizetype n) { return wordPart("a", n, "<w:p><w:r><w:t>", "</w:t></w:r></w:p>"); } },
        { "docx tiny elements", "tiny.docx",
          [](qsizetype n) { return wordPart("<w:p><w:r><w:t>x</w:t><w:tab/></w:r></w:p>", n); } },
    };
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One input in this process: prints "fullMs cancelMs..." for `runs` runs of the cancel points;
// a point the conversion had ended before is left out.
int measureOne(const TInput &input, qsizetype size, int runs)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QString::fromUtf8(input.fileName));
    if (!writeFileBytes(source, input.make(size)))
        return 1;
    const QString txt = dir.filePath(u"out.txt"_s);
    QElapsedTimer full;
    full.start();
    (void)ConvertDocument(source, txt);
    const double fullMs = msSince(full);
    QFile::remove(txt);
    std::printf("%f", fullMs);
    for (int run = 0; run < runs; ++run) {
        for (const double point : { 0.1, 0.3, 0.5, 0.7, 0.9 }) {
            std::atomic<bool> cancel = false;
            std::atomic<qint64> endNs = 0;
            std::thread conversion([&] {
                (void)ConvertDocument(source, txt, &cancel);
                endNs = SteadyNs();
            });
            QThread::usleep(static_cast<unsigned long>(fullMs * point * 1000));
            const qint64 cancelNs = SteadyNs();
            cancel = true;
            conversion.join();
            if (endNs > cancelNs)
                std::printf(" %f", double(endNs - cancelNs) / 1e6);
            QFile::remove(txt);
        }
    }
    std::printf("\n");
    return 0;
}

// A Word package whose document part really unpacks to 2 GB of paragraphs, as its directory says.
int measureDeclared2Gb()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"declared.docx"_s);
    const QByteArray unit = "<w:p><w:r><w:t>Some text of a paragraph.</w:t></w:r></w:p>";
    const qint64 count = (2LL * 1024 * 1024 * 1024) / unit.size();
    if (!writeFileBytes(source, wordPart(unit, qsizetype(count * unit.size()))))
        return 1;
    const long before = MaxRssKb();
    QElapsedTimer timer;
    timer.start();
    const TConvertResult result = ConvertDocument(source, dir.filePath(u"out.txt"_s));
    std::printf("%f %ld %lld\n", msSince(timer), MaxRssKb() - before,
                static_cast<long long>(QFileInfo(source).size()));
    std::fprintf(stderr, "  message: %s\n", qPrintable(result.error));
    return 0;
}

// The main window closed 1 s into the conversion of the document: prints the time from the close
// to the window gone.
int measureClose(int argc, char **argv, const TInput &input, qsizetype size)
{
    TVxApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("ORV_REGISTRY_ROOT", dir.filePath(u"registry"_s).toLocal8Bit());
    const QString source = dir.filePath(QString::fromUtf8(input.fileName));
    if (!writeFileBytes(source, input.make(size)))
        return 1;
    QString error;
    if (!InitCommonLibrary(dir.path(), &error))
        return 2;
    AppConfig->WriteStrings(u"Documents"_s, { u"-"_s });
    SetOptStr(u"edtDocDir"_s, dir.path());
    auto window = std::make_unique<TfrmMain>();
    window->Docs().DelDoc(0);
    window->show();
    window->Files().OpenFiles({ source });
    QElapsedTimer started;
    started.start();
    while (started.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool converting = window->Files().IsConverting();
    QElapsedTimer closing;
    closing.start();
    window->close();
    window.reset();
    std::printf("%f %d\n", msSince(closing), converting ? 1 : 0);
    FinalizeCommonLibrary();
    return 0;
}

QStringList runChild(const QStringList &Args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), Args);
    child.waitForFinished(-1);
    return QString::fromLatin1(child.readAllStandardOutput().trimmed()).split(u' ');
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<TInput> all = inputs();
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0) {
        QCoreApplication app(argc, argv);
        return measureOne(all[std::size_t(std::atoi(argv[2]))], std::atoll(argv[3]),
                          std::atoi(argv[4]));
    }
    if (argc == 2 && std::strcmp(argv[1], "--declared") == 0) {
        QCoreApplication app(argc, argv);
        return measureDeclared2Gb();
    }
    if (argc == 4 && std::strcmp(argv[1], "--close") == 0)
        return measureClose(argc, argv, all[std::size_t(std::atoi(argv[2]))], std::atoll(argv[3]));

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? args[1].toInt() : 3;
    const qsizetype size = (args.size() > 2 ? args[2].toLongLong() : 128) * 1024 * 1024;

    std::printf("Cancel at 10%%, 30%%, 50%%, 70%% and 90%% of the whole conversion, %d runs, "
                "%lld MB documents\n",
                runs, static_cast<long long>(size / (1024 * 1024)));
    std::printf("%-20s %12s %28s\n", "input", "whole ms", "Cancel to end ms, median (min-max)");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QStringList fields = runChild(
            { u"--one"_s, QString::number(i), QString::number(size), QString::number(runs) });
        if (fields.size() < 2) {
            std::printf("%-20s failed\n", all[i].name);
            continue;
        }
        std::vector<double> latencies;
        for (qsizetype k = 1; k < fields.size(); ++k)
            latencies.push_back(fields[k].toDouble());
        const Spread spread = SpreadOf(latencies);
        std::printf("%-20s %12.0f %10.1f (%7.1f-%8.1f)\n", all[i].name, fields[0].toDouble(),
                    spread.median, spread.min, spread.max);
        std::fflush(stdout);
    }

    std::vector<double> refuseMs;
    std::vector<double> refuseMb;
    for (int run = 0; run < runs; ++run) {
        const QStringList fields = runChild({ u"--declared"_s });
        if (fields.size() == 3) {
            refuseMs.push_back(fields[0].toDouble());
            refuseMb.push_back(fields[1].toDouble() / 1024.0);
            if (run == 0)
                std::printf("\nWord package declaring a 2 GB document part (%.1f MB file):\n",
                            fields[2].toDouble() / (1024 * 1024));
        }
    }
    if (!refuseMs.empty()) {
        const Spread ms = SpreadOf(refuseMs);
        const Spread mb = SpreadOf(refuseMb);
        std::printf("  refused in %.1f ms (%.1f-%.1f), memory added %.1f MB (%.1f-%.1f)\n",
                    ms.median, ms.min, ms.max, mb.median, mb.min, mb.max);
    }

    std::printf("\nMain window closed 1 s into a conversion: close to window gone, ms\n");
    // Documents whose conversion lasts well past the close.
    for (const std::size_t i : { std::size_t(1), std::size_t(8) }) {
        std::vector<double> closeMs;
        bool converting = true;
        for (int run = 0; run < runs; ++run) {
            const QStringList fields
                = runChild({ u"--close"_s, QString::number(i), QString::number(size) });
            if (fields.size() == 2) {
                closeMs.push_back(fields[0].toDouble());
                converting = converting && fields[1] == u"1"_s;
            }
        }
        if (closeMs.empty())
            continue;
        const Spread spread = SpreadOf(closeMs);
        std::printf("%-20s %10.1f (%7.1f-%8.1f)%s\n", all[i].name, spread.median, spread.min,
                    spread.max, converting ? "" : "  (the conversion had ended before the close)");
    }
    return 0;
}
