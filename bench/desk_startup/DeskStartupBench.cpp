// Start-up of the desktop program as a user meets it: the orvdesk program started in a fresh
// copy of the program folder, timed from its start to its main window mapped on the X display,
// against the common library's start-up alone timed the same way (this benchmark's own child:
// application object, single-instance guard, store and log, a plain window). Both sides pay the
// same process and library loading.
// Then orvdesk with many documents remembered from the last run: the time to its window mapped,
// the time to every document in (the program logs when the last stored one is in), and the
// time per document beyond the start with the three samples.
// Then opening a large text file in the main window, in this process.
// Run: bench_desk_startup [runs [documents...]]   (default 5 runs; 1000, 3000 and 10000
//      documents). The starts need an X display (DISPLAY); the large file runs offscreen
//      without one.

#include "DeskDocuments.h"
#include "DocumentCommands.h"
#include "FormMain.h"
#include "MapWatch.h"
#include "ProgramFolder.h"
#include "Spread.h"
#include "VxApp.h"
#include "VxMainForm.h"
#include "VxMemo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Quits the event loop when the window is first painted.
class TShownProbe final : public QObject
{
public:
    explicit TShownProbe(QWidget *Window)
        : QObject(Window)
    {
        Window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_shown) {
            m_shown = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_shown = false;
};

long RssKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The common side: the common library's start-up and a plain window, shown until ended.
int RunCommon(int argc, char **argv)
{
    TVxApplication app(argc, argv);
    TVxDesktopStartup startup;
    if (startup.Result() != TVxDesktopStartup::TResult::Run)
        return 2;
    QMainWindow window;
    InitMainForm(&window);
    window.show();
    return TVxApplication::exec();
}

// Remembers Count one-line documents in the program folder's config.ini, as a user who keeps
// that many open would leave it.
bool RememberDocuments(const QString &Program, int Count)
{
    if (Count <= 0)
        return true;
    QDir(Program).mkdir(u"docs"_s);
    QByteArray ini = "[Documents]\r\n";
    for (int i = 0; i < Count; ++i) {
        const QString doc = Program + u"/docs/d%1.txt"_s.arg(i);
        QFile out(doc);
        if (!out.open(QIODevice::WriteOnly) || out.write("A document.\n") < 0)
            return false;
        ini += QByteArray::number(i) + '=' + doc.toUtf8() + "\r\n";
    }
    QFile def(Program + u"/config.def"_s);
    if (!def.open(QIODevice::ReadOnly))
        return false;
    ini += "[Numbers]\r\nDocIdx=0\r\n" + def.readAll();
    QFile out(Program + u"/config.ini"_s);
    return out.open(QIODevice::WriteOnly) && out.write(ini) == ini.size();
}

// Whether the program's log (UTF-16LE) holds Text.
bool LogHolds(const QString &Program, const QString &Text)
{
    QFile log(Program + u"/log.txt"_s);
    if (!log.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
    return log.readAll().contains(needle);
}

struct TStart
{
    double mappedMs = -1;
    double allInMs = -1;
};

// One start of Program (copied with the shipped data into a fresh program folder), timed from
// its start to its window mapped and, with Documents remembered from the last run, to every
// one of them in; ended afterwards. Registry is the registry folder the start uses.
TStart TimeStart(TMapWatch &Watch, const QString &Program, const QString &Data,
                 const QString &Registry, const QStringList &Args, int Documents = 0)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"prog"_s);
    const QString binary = folder + u'/' + QFileInfo(Program).fileName();
    if (!CopyFolder(Data, folder) || !QFile::copy(Program, binary)
        || !RememberDocuments(folder, Documents))
        return {};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORV_REGISTRY_ROOT"_s, Registry);
    // A runtime folder of its own keeps the single-instance guard apart; the sound server is
    // still the one this run was given, as on a desktop, so no start reports a missing one.
    const QString runtime = env.value(u"XDG_RUNTIME_DIR"_s);
    if (!env.contains(u"PULSE_SERVER"_s) && QFileInfo::exists(runtime + u"/pulse/native"_s))
        env.insert(u"PULSE_SERVER"_s, u"unix:"_s + runtime + u"/pulse/native"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, dir.path());
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = SteadyNs();
    child.start(binary, Args);
    TStart start;
    if (child.waitForStarted()) {
        const qint64 mapped = Watch.WaitMapped(child.processId(), 600'000).seenNs;
        if (mapped > 0)
            start.mappedMs = double(mapped - started) / 1e6;
        if (mapped > 0 && Documents > 0) {
            const QString allIn = u"Stored documents in: %1"_s.arg(Documents);
            QElapsedTimer waited;
            waited.start();
            while (!LogHolds(folder, allIn) && waited.elapsed() < 600'000
                   && child.state() == QProcess::Running)
                QThread::msleep(2);
            if (LogHolds(folder, allIn))
                start.allInMs = double(SteadyNs() - started) / 1e6;
        }
    }
    // Ended as a signal from the session ends it; whatever does not end is killed.
    child.terminate();
    if (!child.waitForFinished(120'000))
        child.kill();
    child.waitForFinished();
    if (start.mappedMs < 0 || (Documents > 0 && start.allInMs < 0))
        std::fprintf(stderr, "%s start failed\n", qPrintable(Program));
    return start;
}

QString Show(const Spread &S)
{
    return u"%1 (%2-%3)"_s.arg(S.median, 0, 'f', 0).arg(S.min, 0, 'f', 0).arg(S.max, 0, 'f', 0);
}

QString ShowPerDoc(const Spread &S)
{
    return u"%1 (%2-%3)"_s.arg(S.median, 0, 'f', 3).arg(S.min, 0, 'f', 3).arg(S.max, 0, 'f', 3);
}

// Opens a 20 MB text file of Line repeated in the main window and prints the time until it is
// shown and the memory it holds, next to reading and decoding the same file raw.
void OpenLargeFile(TfrmMain &Window, const QString &File, const QByteArray &Line, const char *Shape)
{
    {
        QFile out(File);
        if (!out.open(QIODevice::WriteOnly))
            return;
        for (qint64 size = 0; size < 20 * 1024 * 1024; size += Line.size())
            out.write(Line);
    }
    const double sizeMb = static_cast<double>(QFileInfo(File).size()) / (1024.0 * 1024.0);

    QElapsedTimer raw;
    raw.start();
    {
        QFile in(File);
        if (!in.open(QIODevice::ReadOnly) || QString::fromUtf8(in.readAll()).isEmpty())
            return;
    }
    const double rawMs = static_cast<double>(raw.nsecsElapsed()) / 1e6;

    // Memory freed earlier is handed back first, so the growth is what the document holds.
    malloc_trim(0);
    const long before = RssKb();
    QElapsedTimer open;
    open.start();
    Window.Files().OpenFiles({ File });
    Window.CurEditor()->repaint();
    QCoreApplication::processEvents();
    const double openMs = static_cast<double>(open.nsecsElapsed()) / 1e6;
    malloc_trim(0);
    const double heldMb = static_cast<double>(RssKb() - before) / 1024.0;

    std::printf("%s: open %.1f MB: %.0f ms (limit 1500 ms), raw read and decode %.0f ms, "
                "ratio %.1f; memory held %.1f MB, %.2f times the file (limit 4)\n",
                Shape, sizeMb, openMs, rawMs, openMs / rawMs, heldMb, heldMb / sizeMb);
    std::fflush(stdout);
    Window.Docs().DelDoc(Window.Docs().DocIdx());
}

int RunLargeFiles(int argc, char **argv)
{
    TVxApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("ORV_REGISTRY_ROOT", dir.filePath(u"registry"_s).toLocal8Bit());
    QString error;
    if (!InitCommonLibrary(dir.path(), &error))
        return 2;
    AppConfig->WriteStrings(u"Documents"_s, { u"-"_s });
    auto window = std::make_unique<TfrmMain>();
    window->Docs().DelDoc(0);
    new TShownProbe(window.get());
    window->show();
    TVxApplication::exec();

    OpenLargeFile(*window, dir.filePath(u"lines.txt"_s),
                  "The quick brown fox jumps over the lazy dog, again and again.\r\n",
                  "short lines (62 characters)");
    QByteArray paragraph;
    while (paragraph.size() < 600)
        paragraph += "A paragraph of prose goes on for a few sentences before it ends. ";
    paragraph += "\r\n\r\n";
    OpenLargeFile(*window, dir.filePath(u"prose.txt"_s), paragraph, "paragraphs (650 characters)");
    window.reset();
    FinalizeCommonLibrary();
    return 0;
}

int RunStarts(const QStringList &Args)
{
    TMapWatch watch;
    if (!watch.IsValid()) {
        std::fprintf(stderr, "the starts need an X display (DISPLAY)\n");
        return 1;
    }
    const int runs = std::max(1, Args.value(1, u"5"_s).toInt());
    QList<int> counts;
    for (qsizetype i = 2; i < Args.size(); ++i)
        counts.append(std::max(1, Args.at(i).toInt()));
    if (counts.isEmpty())
        counts = { 1000, 3000, 10000 };
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QCoreApplication::applicationDirPath() + u"/orvdesk"_s;
    const QString data = QString::fromUtf8(ORV_DATA_DIR);
    // The first start on a machine also writes the voices' registry entries: timed apart.
    QTemporaryDir registry;
    const TStart first = TimeStart(watch, program, data, registry.path(), {});
    // Side by side: the two kinds of start alternate, so caches warm both alike.
    std::vector<double> commonTimes;
    std::vector<double> fullTimes;
    for (int i = 0; i < runs; ++i) {
        commonTimes.push_back(
            TimeStart(watch, self, data, registry.path(), { u"common"_s }).mappedMs);
        fullTimes.push_back(TimeStart(watch, program, data, registry.path(), {}).mappedMs);
        if (first.mappedMs <= 0 || commonTimes.back() <= 0 || fullTimes.back() <= 0)
            return 1;
    }
    const Spread common = SpreadOf(commonTimes);
    const Spread full = SpreadOf(fullTimes);
    std::printf("start to window mapped, median (min-max) of %d, ms: common start-up %s, orvdesk "
                "with samples and voices %s; ratio %.2f (limit 2); first start on the machine "
                "%.0f\n",
                runs, qPrintable(Show(common)), qPrintable(Show(full)), full.median / common.median,
                first.mappedMs);
    std::fflush(stdout);

    // Remembered documents: the window shows at once, and the whole start grows with their
    // number, not with its square.
    double firstPerDoc = 0;
    for (const int count : counts) {
        std::vector<double> mapped;
        std::vector<double> allIn;
        std::vector<double> perDoc;
        for (int i = 0; i < runs; ++i) {
            const TStart start = TimeStart(watch, program, data, registry.path(), {}, count);
            if (start.allInMs <= 0)
                return 1;
            mapped.push_back(start.mappedMs);
            allIn.push_back(start.allInMs);
            perDoc.push_back((start.allInMs - full.median) / count);
        }
        const Spread per = SpreadOf(perDoc);
        if (firstPerDoc <= 0)
            firstPerDoc = per.median;
        std::printf("%5d remembered documents, median (min-max) of %d: window mapped %s ms, all "
                    "in %s ms; per document beyond the start with the samples %s ms, %.2f times "
                    "that at %d (limit 1.3)\n",
                    count, runs, qPrintable(Show(SpreadOf(mapped))),
                    qPrintable(Show(SpreadOf(allIn))), qPrintable(ShowPerDoc(per)),
                    per.median / firstPerDoc, counts.first());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "common") == 0)
        return RunCommon(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "large") == 0)
        return RunLargeFiles(argc, argv);

    QCoreApplication app(argc, argv);
    const int starts = RunStarts(app.arguments());

    QProcess large;
    large.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(u"DISPLAY"_s))
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    large.setProcessEnvironment(env);
    large.start(QCoreApplication::applicationFilePath(), { u"large"_s });
    large.waitForFinished(300'000);
    return starts != 0 ? starts : large.exitCode();
}
