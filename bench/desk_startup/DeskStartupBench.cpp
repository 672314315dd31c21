// Start-up of the desktop program against the common library's start-up alone, and opening a
// large text file. Each start runs in a child process of this executable over its own copy of
// the program folder, so both sides pay the same process and library loading:
//   common: application object, single-instance guard, store and log, a plain window shown;
//   full:   the same, then the main window with the three samples open and every voice
//           enumerated, shown.
// Then the same full start with many documents remembered from the last run, against a tenth
// as many.
// Run: bench_desk_startup [runs [documents]]   (offscreen unless DISPLAY is set)

#include "DeskDocuments.h"
#include "DocumentCommands.h"
#include "FormMain.h"
#include "ProgramFolder.h"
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
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reports when the window is first painted, then quits the event loop.
class TShownProbe final : public QObject
{
public:
    TShownProbe(QWidget *Window, bool Report)
        : QObject(Window)
        , m_report(Report)
    {
        Window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_shown) {
            // The moment the window is first painted, on the clock all processes share.
            m_shown = true;
            if (m_report) {
                std::printf("shown %lld\n", static_cast<long long>(SteadyNs()));
                std::fflush(stdout);
            }
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_report = false;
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

// The child: one start in the program folder of the current directory.
int RunChild(int argc, char **argv, bool Full)
{
    TVxApplication app(argc, argv);
    TVxDesktopStartup startup;
    if (startup.Result() != TVxDesktopStartup::TResult::Run)
        return 2;
    std::unique_ptr<QMainWindow> window;
    if (Full) {
        window = std::make_unique<TfrmMain>();
    } else {
        window = std::make_unique<QMainWindow>();
        InitMainForm(window.get());
    }
    new TShownProbe(window.get(), true);
    window->show();
    TVxApplication::exec();
    window.reset();
    return 0;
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

// Time from starting a child in a fresh copy of the program folder to its window's first
// paint, in milliseconds; -1 on failure. Registry is the registry folder the start uses;
// Documents the number of documents remembered from the last run.
double TimeStart(const QString &Self, const QString &Data, const QString &Registry,
                 const char *Mode, int Documents = 0)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(u"prog"_s);
    if (!CopyFolder(Data, program) || !QFile::copy(Self, program + u"/bench"_s)
        || !RememberDocuments(program, Documents))
        return -1;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORV_REGISTRY_ROOT"_s, Registry);
    // A runtime folder of its own keeps the single-instance guard apart; the sound server is
    // still the one this run was given, as on a desktop, so no start reports a missing one.
    const QString runtime = env.value(u"XDG_RUNTIME_DIR"_s);
    if (!env.contains(u"PULSE_SERVER"_s) && QFileInfo::exists(runtime + u"/pulse/native"_s))
        env.insert(u"PULSE_SERVER"_s, u"unix:"_s + runtime + u"/pulse/native"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, dir.path());
    if (!env.contains(u"DISPLAY"_s))
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(program);
    const qint64 started = SteadyNs();
    child.start(program + u"/bench"_s, { QString::fromLatin1(Mode) });
    if (!child.waitForFinished(600'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s start failed: %s\n", Mode,
                     child.readAllStandardError().constData());
        return -1;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("shown "))
            return static_cast<double>(line.mid(6).toLongLong() - started) / 1e6;
    return -1;
}

double Median(std::vector<double> Times)
{
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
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
    new TShownProbe(window.get(), false);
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

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "common") == 0)
        return RunChild(argc, argv, false);
    if (argc > 1 && std::strcmp(argv[1], "full") == 0)
        return RunChild(argc, argv, true);
    if (argc > 1 && std::strcmp(argv[1], "large") == 0)
        return RunLargeFiles(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    const QString data = QString::fromUtf8(ORV_DATA_DIR);
    // The first start on a machine also writes the voices' registry entries: timed apart.
    QTemporaryDir registry;
    const double first = TimeStart(self, data, registry.path(), "full");
    // Side by side: the two kinds of start alternate, so caches warm both alike.
    std::vector<double> commonTimes;
    std::vector<double> fullTimes;
    for (int i = 0; i < runs; ++i) {
        commonTimes.push_back(TimeStart(self, data, registry.path(), "common"));
        fullTimes.push_back(TimeStart(self, data, registry.path(), "full"));
        if (first <= 0 || commonTimes.back() <= 0 || fullTimes.back() <= 0)
            return 1;
    }
    const double common = Median(commonTimes);
    const double full = Median(fullTimes);
    std::printf("start to window shown, median of %d: common start-up %.0f ms, main window with "
                "samples and voices %.0f ms; ratio %.2f (limit 2); first start on the machine "
                "%.0f ms\n",
                runs, common, full, full / common, first);
    std::fflush(stdout);

    // Remembered documents: the start grows with their number, not with its square.
    const int many = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    std::vector<double> fewTimes;
    std::vector<double> manyTimes;
    for (int i = 0; i < runs; ++i) {
        fewTimes.push_back(TimeStart(self, data, registry.path(), "full", many / 10));
        manyTimes.push_back(TimeStart(self, data, registry.path(), "full", many));
        if (fewTimes.back() <= 0 || manyTimes.back() <= 0)
            return 1;
    }
    const double few = Median(fewTimes) - full;
    const double lots = Median(manyTimes) - full;
    std::printf("remembered documents, median of %d: %d documents %.0f ms, %d documents %.0f ms "
                "beyond the start with the samples; time per document ratio %.2f (limit 3)\n",
                runs, many / 10, few, many, lots, (lots / many) / (few / (many / 10)));
    std::fflush(stdout);

    QProcess large;
    large.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(u"DISPLAY"_s))
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    large.setProcessEnvironment(env);
    large.start(self, { u"large"_s });
    large.waitForFinished(300'000);
    return large.exitCode();
}
