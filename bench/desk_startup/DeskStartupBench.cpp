// Start-up of the desktop program as a user meets it: the orvdesk program started in a fresh
// copy of the program folder, timed from its start to its main window mapped on the X display,
// against the common library's start-up alone timed the same way (this benchmark's own child:
// application object, single-instance guard, store and log, a plain window). Both sides pay the
// same process and library loading.
// Then orvdesk with the three samples only and with many documents remembered from the last
// run: the time to its window mapped, the time to every document in (the program logs when the
// last stored one is in), the time per document beyond the start with the samples, and the
// longest the window leaves the window manager's ping unanswered while they come in, probed
// from outside as a desktop does.
// Then a 20 MB text file: opened in a main window this benchmark hosts, timed to its painting
// against reading and decoding the file raw; and the memory the orvdesk program holds with it
// open, read from /proc as the program runs.
// Run: bench_desk_startup [runs [documents...]]   (default 5 runs; 0, 1000, 3000 and 10000
//      documents, 0 being the samples). The starts need an X display (DISPLAY); the timing of
//      the open runs offscreen without one.

#include "DeskDocuments.h"
#include "DocumentCommands.h"
#include "FormMain.h"
#include "MapWatch.h"
#include "ProcStatus.h"
#include "ProgramFolder.h"
#include "Spread.h"
#include "VxApp.h"
#include "VxMainForm.h"
#include "VxMemo.h"
#include "WindowPing.h"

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
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The window is probed at least this long after it is mapped, however soon the documents are in.
constexpr int MinProbeMs = 1000;
// Every stored document in, with the three samples: the program logs their number.
constexpr int SampleCount = 3;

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

long RssKb(qint64 Pid)
{
    return StatusKb(QString::number(Pid), "VmRSS:");
}

// The resident memory of Pid once it has stopped growing (two reads half a second apart within
// 256 KB), -1 when it did not settle within a minute.
long SettledRssKb(qint64 Pid)
{
    long last = RssKb(Pid);
    for (int i = 0; i < 120 && last > 0; ++i) {
        QThread::msleep(500);
        const long now = RssKb(Pid);
        if (now > 0 && std::abs(now - last) < 256)
            return now;
        last = now;
    }
    return -1;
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

// Count one-line document files in Folder, as a user who keeps that many open would have them.
QStringList MakeDocuments(const QString &Folder, int Count)
{
    QDir().mkpath(Folder);
    QStringList files;
    for (int i = 0; i < Count; ++i) {
        const QString doc = Folder + u"/d%1.txt"_s.arg(i);
        QFile out(doc);
        if (!out.open(QIODevice::WriteOnly) || out.write("A document.\n") < 0)
            return {};
        files.append(doc);
    }
    return files;
}

// Remembers Files, the first one current, in the program folder's config.ini, as the last run
// would have left them; none leaves the first run's samples.
bool RememberDocuments(const QString &Program, const QStringList &Files)
{
    if (Files.isEmpty())
        return true;
    QByteArray ini = "[Documents]\r\n";
    for (qsizetype i = 0; i < Files.size(); ++i)
        ini += QByteArray::number(i) + '=' + Files.at(i).toUtf8() + "\r\n";
    QFile def(Program + u"/config.def"_s);
    if (!def.open(QIODevice::ReadOnly))
        return false;
    ini += "[Numbers]\r\nDocIdx=0\r\n" + def.readAll();
    QFile out(Program + u"/config.ini"_s);
    return out.open(QIODevice::WriteOnly) && out.write(ini) == ini.size();
}

// Follows the program's log (UTF-16LE) as it grows, reading only what was added.
class TLogTail final
{
public:
    explicit TLogTail(const QString &File)
        : m_log(File)
    { }

    [[nodiscard]] bool Holds(const QString &Text)
    {
        const QByteArray needle(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
        if (!m_log.isOpen() && !m_log.open(QIODevice::ReadOnly))
            return false;
        m_seen += m_log.readAll();
        if (m_seen.contains(needle))
            return true;
        // Only the end can still begin the text, at an even offset.
        const qsizetype keep = std::min(m_seen.size(), needle.size()) & ~qsizetype(1);
        m_seen = m_seen.right(keep);
        return false;
    }

private:
    QFile m_log;
    QByteArray m_seen;
};

struct TStart
{
    double mappedMs = -1;
    double allInMs = -1;
    // The longest the window left a ping unanswered from its mapping until every stored
    // document was in (at least MinProbeMs), the one pending then included.
    double longestWaitMs = -1;
    int pings = 0;
    // Resident memory once every document was in and it stopped growing, when asked for.
    long rssKb = -1;
};

struct TStartSpec
{
    QStringList args;
    // Remembered from the last run; none starts with the samples.
    QStringList documents;
    // How many come in: the program logs that number when the last is in; 0 waits for none.
    int expected = 0;
    bool memory = false;
};

// One start of Program (copied with the shipped data into a fresh program folder), timed from
// its start to its window mapped and, when documents are expected, to every one of them in,
// with the window probed meanwhile; ended afterwards. Registry is the registry folder the start
// uses.
TStart TimeStart(TMapWatch &Watch, const QString &Program, const QString &Data,
                 const QString &Registry, const TStartSpec &Spec)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"prog"_s);
    const QString binary = folder + u'/' + QFileInfo(Program).fileName();
    if (!CopyFolder(Data, folder) || !QFile::copy(Program, binary)
        || !RememberDocuments(folder, Spec.documents))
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
    child.start(binary, Spec.args);
    TStart start;
    if (child.waitForStarted()) {
        const TMapWatch::TMapped mapped = Watch.WaitMapped(child.processId(), 600'000);
        if (mapped.seenNs > 0)
            start.mappedMs = double(mapped.seenNs - started) / 1e6;
        if (mapped.seenNs > 0 && Spec.expected > 0) {
            TWindowPing ping(mapped.window);
            const QString allIn = u"Stored documents in: %1"_s.arg(Spec.expected);
            TLogTail log(folder + u"/log.txt"_s);
            qint64 inNs = -1;
            const qint64 deadline = mapped.seenNs + 600'000'000'000;
            for (;;) {
                const qint64 now = SteadyNs();
                if (inNs < 0 && log.Holds(allIn)) {
                    inNs = now;
                    start.allInMs = double(inNs - started) / 1e6;
                }
                if ((inNs > 0 && now - mapped.seenNs >= qint64(MinProbeMs) * 1'000'000)
                    || now > deadline || child.state() != QProcess::Running)
                    break;
                QThread::msleep(2);
            }
            if (inNs > 0 && ping.IsValid()) {
                start.longestWaitMs = ping.LongestWaitMs();
                start.pings = ping.Answered();
            }
            if (inNs > 0 && Spec.memory)
                start.rssKb = SettledRssKb(child.processId());
        }
    }
    // Ended as a signal from the session ends it; whatever does not end is killed.
    child.terminate();
    if (!child.waitForFinished(120'000))
        child.kill();
    child.waitForFinished();
    if (start.mappedMs < 0 || (Spec.expected > 0 && start.longestWaitMs < 0)
        || (Spec.memory && start.rssKb < 0))
        std::fprintf(stderr, "%s start failed\n", qPrintable(Program));
    return start;
}

// The large texts: a line, or a paragraph, repeated to 20 MB.
struct TLargeFile
{
    const char *shape;
    QString file;
};

std::vector<TLargeFile> MakeLargeFiles(const QString &Folder)
{
    QByteArray paragraph;
    while (paragraph.size() < 600)
        paragraph += "A paragraph of prose goes on for a few sentences before it ends. ";
    paragraph += "\r\n\r\n";
    const std::pair<const char *, QByteArray> shapes[]
        = { { "short lines (62 characters)",
              "The quick brown fox jumps over the lazy dog, again and again.\r\n" },
            { "paragraphs (650 characters)", paragraph } };
    std::vector<TLargeFile> files;
    for (const auto &[shape, line] : shapes) {
        const QString file = Folder + u"/%1.txt"_s.arg(files.size());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        for (qint64 size = 0; size < 20 * 1024 * 1024; size += line.size())
            if (out.write(line) != line.size())
                return {};
        files.push_back({ shape, file });
    }
    return files;
}

double SizeMb(const QString &File)
{
    return static_cast<double>(QFileInfo(File).size()) / (1024.0 * 1024.0);
}

// Opens File in the main window and prints the time until it is painted, next to reading and
// decoding the same file raw.
void TimeOpen(TfrmMain &Window, const QString &File, const char *Shape)
{
    QElapsedTimer raw;
    raw.start();
    {
        QFile in(File);
        if (!in.open(QIODevice::ReadOnly) || QString::fromUtf8(in.readAll()).isEmpty())
            return;
    }
    const double rawMs = static_cast<double>(raw.nsecsElapsed()) / 1e6;

    QElapsedTimer open;
    open.start();
    Window.Files().OpenFiles({ File });
    Window.CurEditor()->repaint();
    QCoreApplication::processEvents();
    const double openMs = static_cast<double>(open.nsecsElapsed()) / 1e6;
    std::printf("%.1f MB of %s, opened in a main window this benchmark hosts, to painted: "
                "%.0f ms (limit 1500 ms); raw read and decode %.0f ms, ratio %.1f\n",
                SizeMb(File), Shape, openMs, rawMs, openMs / rawMs);
    std::fflush(stdout);
    Window.Docs().DelDoc(Window.Docs().DocIdx());
}

// argv: "large", then the files' shapes and names in pairs.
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
    for (int i = 2; i + 1 < argc; i += 2)
        TimeOpen(*window, QString::fromLocal8Bit(argv[i + 1]), argv[i]);
    window.reset();
    FinalizeCommonLibrary();
    return 0;
}

// The memory orvdesk holds with File open (remembered from the last run), above what it holds
// with the three samples: resident memory once all is in and it stopped growing.
bool PrintMemoryHeld(TMapWatch &Watch, const QString &Program, const QString &Data,
                     const QString &Registry, int Runs, const TLargeFile &Large)
{
    std::vector<double> held;
    for (int i = 0; i < Runs; ++i) {
        const TStart samples
            = TimeStart(Watch, Program, Data, Registry, { {}, {}, SampleCount, true });
        const TStart large
            = TimeStart(Watch, Program, Data, Registry, { {}, { Large.file }, 1, true });
        if (samples.rssKb < 0 || large.rssKb < 0)
            return false;
        held.push_back(double(large.rssKb - samples.rssKb) / 1024.0);
    }
    const Spread spread = SpreadOf(held);
    const double sizeMb = SizeMb(Large.file);
    std::printf("%.1f MB of %s, remembered and open in orvdesk: its resident memory (VmRSS, "
                "from /proc once settled) above orvdesk with the three samples, median (min-max) "
                "of %d: %s MB, %.2f times the file (limit 4)\n",
                sizeMb, Large.shape, Runs, qPrintable(Show(spread, 1)), spread.median / sizeMb);
    std::fflush(stdout);
    return true;
}

int RunStarts(const QStringList &Args, const std::vector<TLargeFile> &Large)
{
    TMapWatch watch;
    if (!watch.IsValid()) {
        std::fprintf(stderr, "the starts need an X display (DISPLAY)\n");
        return 1;
    }
    const int runs = std::max(1, Args.value(1, u"5"_s).toInt());
    QList<int> counts;
    for (qsizetype i = 2; i < Args.size(); ++i)
        counts.append(std::max(0, Args.at(i).toInt()));
    if (counts.isEmpty())
        counts = { 0, 1000, 3000, 10000 };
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
            TimeStart(watch, self, data, registry.path(), { { u"common"_s }, {}, 0, false })
                .mappedMs);
        fullTimes.push_back(TimeStart(watch, program, data, registry.path(), {}).mappedMs);
        if (first.mappedMs <= 0 || commonTimes.back() <= 0 || fullTimes.back() <= 0)
            return 1;
    }
    const Spread common = SpreadOf(commonTimes);
    const Spread full = SpreadOf(fullTimes);
    std::printf("start to window mapped, median (min-max) of %d, ms: common start-up %s, orvdesk "
                "with samples and voices %s; ratio %.2f (limit 2); first start on the machine "
                "%.0f\n",
                runs, qPrintable(Show(common, 0)), qPrintable(Show(full, 0)),
                full.median / common.median, first.mappedMs);
    std::printf("orvdesk with N remembered documents (0: the three samples), median (min-max) "
                "of %d, in ms: start to window mapped; start to all in; per document, (all in - "
                "orvdesk with the samples to mapped) / N; the longest the window left the window "
                "manager's ping unanswered from its mapping until all were in (at least %d ms), "
                "pinged every 10 ms from outside\n",
                runs, MinProbeMs);
    std::fflush(stdout);

    // The window shows at once and answers throughout, and the whole start grows with the
    // number of documents, not with its square.
    QTemporaryDir docs;
    double firstPerDoc = 0;
    int firstCount = 0;
    for (const int count : counts) {
        const QStringList files = MakeDocuments(docs.filePath(QString::number(count)), count);
        if (files.size() != count)
            return 1;
        const TStartSpec spec { {}, files, count > 0 ? count : SampleCount, false };
        std::vector<double> mapped;
        std::vector<double> allIn;
        std::vector<double> perDoc;
        std::vector<double> longest;
        int pings = 0;
        for (int i = 0; i < runs; ++i) {
            const TStart start = TimeStart(watch, program, data, registry.path(), spec);
            if (start.longestWaitMs < 0)
                return 1;
            mapped.push_back(start.mappedMs);
            allIn.push_back(start.allInMs);
            longest.push_back(start.longestWaitMs);
            pings += start.pings;
            if (count > 0)
                perDoc.push_back((start.allInMs - full.median) / count);
        }
        QString linear = u"-"_s;
        if (count > 0) {
            const Spread per = SpreadOf(perDoc);
            if (firstPerDoc <= 0) {
                firstPerDoc = per.median;
                firstCount = count;
            }
            linear = u"%1, %2 times that at %3 (limit 1.3)"_s.arg(Show(per, 3))
                         .arg(per.median / firstPerDoc, 0, 'f', 2)
                         .arg(firstCount);
        }
        std::printf("%5d: mapped %s; all in %s; per document %s; longest unanswered ping %s "
                    "(limit 100; %d pings answered in all)\n",
                    count, qPrintable(Show(mapped, 0)), qPrintable(Show(allIn, 0)),
                    qPrintable(linear), qPrintable(Show(longest, 1)), pings);
        std::fflush(stdout);
    }
    for (const TLargeFile &large : Large)
        if (!PrintMemoryHeld(watch, program, data, registry.path(), std::min(runs, 3), large))
            return 1;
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
    QTemporaryDir dir;
    const std::vector<TLargeFile> large = MakeLargeFiles(dir.path());
    if (large.empty())
        return 1;
    QStringList largeArgs { u"large"_s };
    for (const TLargeFile &file : large)
        largeArgs << QString::fromLatin1(file.shape) << file.file;

    QProcess open;
    open.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(u"DISPLAY"_s))
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    open.setProcessEnvironment(env);
    open.start(QCoreApplication::applicationFilePath(), largeArgs);
    open.waitForFinished(300'000);
    const int opened = open.exitStatus() == QProcess::NormalExit ? open.exitCode() : 1;

    const int starts = RunStarts(app.arguments(), large);
    return starts != 0 ? starts : opened;
}
