// Speak to File as the user meets it, against `espeak-ng -w` writing the same text: each side is
// a whole process (ours starts the common library and the main window with the text open as
// its document, shown, and writes it to a WAVE file with the Speak to File command, the caret
// following as it goes), timed from its start to its own exit, with the processor time and the
// peak resident size the system counted for it; ours also from the command to the end of the
// reading, which is what a user with the program open waits. The two run at the same time, each
// on a core of its own. Texts of 100 KB, 1 MB and 2 MB; the 2 MB text makes more than 4 GB of
// audio.
// Medians with min and max. Then Stop, two seconds into writing the first size: how long the
// window takes from the command to the end of the reading, with the WAVE file whole. Then
// 100 KB as an MP3 file: the window's longest wait throughout, its MP3 step included.
// Run: bench_speak_to_file [runs] [kilobytes...]   (default 5 runs of 100, 1024 and 2048 KB;
//      offscreen unless DISPLAY is set)
#include "BenchText.h"
#include "FormMain.h"
#include "Pronunciation.h"
#include "Spread.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

extern char **environ;

namespace {

// 22 kHz 16-bit mono, espeak-ng's own format: neither side converts.
constexpr int WaveFormatItem = 22 - 4;

struct Run
{
    double seconds = -1;
    double cpuSeconds = 0;
    double peakMb = 0;
};

qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A started process with the moment it started and the file its measures go to.
struct Started
{
    pid_t pid = -1;
    qint64 startNs = 0;
    QString measureFile;
};

// Starts Args through this program's --measure mode, which reports the processor time and
// peak resident size of Args alone: a process started straight from here would count this
// one's size too, which the system carries across exec.
Started StartProcess(const QStringList &Args, const QString &MeasureFile)
{
    std::vector<QByteArray> storage { QFile::encodeName(QCoreApplication::applicationFilePath()),
                                      "--measure" };
    for (const QString &a : Args)
        storage.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray measureFile = QFile::encodeName(MeasureFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, measureFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Started started;
    started.measureFile = MeasureFile;
    started.startNs = SteadyNs();
    if (posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// Waits for both processes, whichever ends first, so each is timed at its own end, and reads
// what its --measure reported; false when one failed.
bool FinishBoth(const Started (&Processes)[2], Run (&Runs)[2])
{
    for (int ended = 0; ended < 2; ++ended) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        const qint64 endNs = SteadyNs();
        const int k = pid == Processes[0].pid ? 0 : pid == Processes[1].pid ? 1 : -1;
        if (k < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
        Runs[k].seconds = double(endNs - Processes[k].startNs) / 1e9;
        QFile measured(Processes[k].measureFile);
        if (!measured.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> fields = measured.readAll().simplified().split(' ');
        if (fields.size() != 2)
            return false;
        Runs[k].peakMb = fields.at(0).toDouble() / 1024;
        Runs[k].cpuSeconds = fields.at(1).toDouble();
    }
    return true;
}

// The --measure mode, run before anything is loaded so it stays small: runs Argv, waits for it
// and prints its peak resident size in KB and its processor time (user and system) in seconds,
// from wait4; exits as it did.
int Measure(char **Argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(Argv[0], Argv);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 1;
    const auto seconds
        = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    std::printf("%ld %.3f\n", usage.ru_maxrss, seconds(usage.ru_utime) + seconds(usage.ru_stime));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

QString Show(const Spread &S, int Decimals)
{
    return u"%1 (%2-%3)"_s.arg(S.median, 0, 'f', Decimals)
        .arg(S.min, 0, 'f', Decimals)
        .arg(S.max, 0, 'f', Decimals);
}

// What the child reports besides its times: the longest the window's event loop went without
// a turn (a 10 ms timer's longest wait), how long Stop took when the run was stopped, and the
// time from the command to the end of the reading: what a user with the program open waits.
struct ChildReport
{
    double longestWaitMs = 0;
    double stopMs = -1;
    double commandSeconds = 0;
};

// Reads what a child wrote into File; false when it wrote nothing.
bool ReadReport(const QString &File, ChildReport &Report)
{
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = file.readAll().split(' ');
    if (fields.size() != 3)
        return false;
    Report = { fields.at(0).toDouble(), fields.at(1).toDouble(), fields.at(2).toDouble() };
    return true;
}

// The child: the main window opens TextFile as its document and writes it into OutDir with
// the espeak-ng voice the component lists as Voice, as Speak to File does; StopMs into the
// writing, when not 0, Stop ends it. Its report goes into ReportFile.
int SpeakToFile(int argc, char **argv, const QString &TextFile, const QString &OutDir,
                const QString &Voice, int StopMs, const QString &ReportFile, bool Mp3)
{
    TVxApplication app(argc, argv);
    QTemporaryDir programDir;
    QString error;
    if (!InitCommonLibrary(programDir.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    mssPron = std::make_unique<QStringList>();
    AppConfig->WriteStrings(u"Documents"_s, { TextFile });
    AppConfig->SetInt(u"DocIdx"_s, 0, u"Numbers"_s);
    int rc = 1;
    {
        TfrmMain window;
        window.show();
        for (int i = 0; i < window.Session().Speech().EngineCount(); ++i) {
            if (window.Session().Speech().GetSAPIVersion(i) == sapi5
                && window.Session().Speech().Engines()[i].Name == Voice) {
                window.Session().Voices().setVoiceIndex(i);
                break;
            }
        }
        SetOptStr(u"edtOutDir"_s, OutDir);
        SetOptChk(u"chkAutoName"_s, true);
        AppConfig->SetInt(u"cboWavFmt5.ItemIndex"_s, WaveFormatItem, u"frmOptions"_s);
        AppConfig->SetInt(u"cboOutFmt.ItemIndex"_s, Mp3 ? 1 : 0, u"frmOptions"_s);
        // A message box would wait for an answer nobody gives: it is the failure it tells.
        bool failed = false;
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, &window, [&failed] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                std::fprintf(stderr, "error: %s\n", qPrintable(box->text()));
                failed = true;
                box->reject();
            }
        });
        boxes.start(200);
        ChildReport report;
        QElapsedTimer sinceTick;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &window, [&report, &sinceTick] {
            report.longestWaitMs
                = std::max(report.longestWaitMs, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        QElapsedTimer stopping;
        if (StopMs > 0) {
            QTimer::singleShot(StopMs, &window, [&window, &stopping] {
                stopping.start();
                window.actSpchStop->trigger();
            });
        }
        QElapsedTimer sinceCommand;
        sinceCommand.start();
        window.actSpchTTF->trigger();
        sinceTick.start();
        tick.start(10);
        // Waits as the program's own event loop waits: a bounded round of processEvents
        // returns at once when nothing is due, and would spin a core.
        while (window.Session().ReadType() != rtNone)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        report.commandSeconds = double(sinceCommand.nsecsElapsed()) / 1e9;
        if (stopping.isValid())
            report.stopMs = double(stopping.nsecsElapsed()) / 1e6;
        QFile result(ReportFile);
        rc = failed || (StopMs > 0 && !stopping.isValid()) || !result.open(QIODevice::WriteOnly)
                || result.write(QByteArray::number(report.longestWaitMs) + ' '
                                + QByteArray::number(report.stopMs) + ' '
                                + QByteArray::number(report.commandSeconds))
                    < 0
            ? 1
            : 0;
    }
    mssPron.reset();
    FinalizeCommonLibrary();
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(argv + 2);
    if (argc > 6 && std::strcmp(argv[1], "--child") == 0) {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return SpeakToFile(argc, argv, QFile::decodeName(argv[2]), QFile::decodeName(argv[3]),
                           QString::fromUtf8(argv[4]), std::atoi(argv[5]),
                           QFile::decodeName(argv[6]), argc > 7);
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir registry;
    // The voice tokens the engines write stay out of the user's registry; the children inherit
    // the folder.
    if (qEnvironmentVariableIsEmpty("ORV_REGISTRY_ROOT"))
        qputenv("ORV_REGISTRY_ROOT", registry.path().toUtf8());

    const int runs = std::max(1, args.value(1, u"5"_s).toInt());
    QList<int> sizes;
    for (qsizetype i = 2; i < args.size(); ++i)
        sizes.append(args.at(i).toInt());
    if (sizes.isEmpty())
        sizes = { 100, 1024, 2048 };
    // espeak-ng's English voice, by the name the component lists it under and by its own.
    const QString voice = u"English (Great Britain)"_s;
    const QString rawVoice = EspeakVoiceName(voice);
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    const QString textFile = dir.filePath(u"text.txt"_s);
    // Named after the document, as Speak to File names it.
    const QString ours = dir.filePath(u"text.wav"_s);
    const QString reportFile = dir.filePath(u"ours.report"_s);
    const auto writeText = [&textFile](int Kilobytes) {
        QFile text(textFile);
        return text.open(QIODevice::WriteOnly)
            && text.write(MakeText(qsizetype(Kilobytes) * 1024).toUtf8()) >= 0;
    };
    std::printf("Speak to File (main window, WAVE 22 kHz 16-bit mono) against espeak-ng -v %s "
                "-w; %d runs, median (min-max)\n",
                qPrintable(rawVoice), runs);
    for (const int kilobytes : sizes) {
        if (!writeText(kilobytes))
            return 1;
        const QString raw = dir.filePath(u"raw.wav"_s);
        std::vector<double> oursSeconds, rawSeconds, oursCpu, rawCpu, oursMb, rawMb, waits,
            oursCommand;
        double oursAudio = 0;
        double rawAudio = 0;
        for (int run = 0; run < runs; ++run) {
            // Side by side: a shared machine's load falls on both alike. Which starts first
            // alternates.
            const QStringList oursArgs { self,  u"--child"_s, textFile,  dir.path(),
                                         voice, u"0"_s,       reportFile };
            const QStringList rawArgs { u"espeak-ng"_s, u"-v"_s, rawVoice, u"-w"_s, raw,
                                        u"-f"_s,        textFile };
            const bool oursFirst = run % 2 == 0;
            const QString oursMeasure = dir.filePath(u"ours.measure"_s);
            const QString rawMeasure = dir.filePath(u"raw.measure"_s);
            Started processes[2];
            processes[oursFirst ? 0 : 1] = StartProcess(oursArgs, oursMeasure);
            processes[oursFirst ? 1 : 0] = StartProcess(rawArgs, rawMeasure);
            Run measured[2];
            ChildReport report;
            if (!FinishBoth(processes, measured) || !ReadReport(reportFile, report)) {
                std::fprintf(stderr, "%d KB: a run failed\n", kilobytes);
                return 1;
            }
            const Run &a = measured[oursFirst ? 0 : 1];
            const Run &b = measured[oursFirst ? 1 : 0];
            oursAudio = WaveSeconds(ours);
            rawAudio = WaveSeconds(raw);
            QFile::remove(ours);
            QFile::remove(raw);
            oursSeconds.push_back(a.seconds);
            rawSeconds.push_back(b.seconds);
            oursCpu.push_back(a.cpuSeconds);
            rawCpu.push_back(b.cpuSeconds);
            oursMb.push_back(a.peakMb);
            rawMb.push_back(b.peakMb);
            waits.push_back(report.longestWaitMs);
            oursCommand.push_back(report.commandSeconds);
        }
        const Spread t = SpreadOf(oursSeconds);
        const Spread rt = SpreadOf(rawSeconds);
        const Spread c = SpreadOf(oursCpu);
        const Spread rc = SpreadOf(rawCpu);
        const Spread m = SpreadOf(oursMb);
        const Spread rm = SpreadOf(rawMb);
        const Spread command = SpreadOf(oursCommand);
        std::printf("%5d KB: time %s s vs %s s, ratio %.3f; from the command %s s, ratio %.3f; "
                    "processor time %s s vs %s s, ratio %.3f; peak RSS %s MB vs %s MB; audio "
                    "%.0f s vs %.0f s; the window's longest wait %s ms\n",
                    kilobytes, qPrintable(Show(t, 2)), qPrintable(Show(rt, 2)),
                    t.median / rt.median, qPrintable(Show(command, 2)), command.median / rt.median,
                    qPrintable(Show(c, 2)), qPrintable(Show(rc, 2)), c.median / rc.median,
                    qPrintable(Show(m, 1)), qPrintable(Show(rm, 1)), oursAudio, rawAudio,
                    qPrintable(Show(SpreadOf(waits), 1)));
        std::fflush(stdout);
    }

    // Runs our side alone, in a fresh process, with Extra after the child's arguments; its
    // report, and its seconds from start to end, or false when it failed.
    const auto runAlone = [&](const QStringList &Extra, ChildReport &Report, double &Seconds) {
        const Started child
            = StartProcess(QStringList { self, u"--child"_s, textFile, dir.path(), voice } + Extra,
                           dir.filePath(u"alone.measure"_s));
        int status = 0;
        const bool ended = child.pid > 0 && waitpid(child.pid, &status, 0) == child.pid;
        Seconds = double(SteadyNs() - child.startNs) / 1e9;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0
            && ReadReport(reportFile, Report);
    };

    // Stop into the first size's writing.
    if (!writeText(sizes.first()))
        return 1;
    constexpr int StopAfterMs = 2000;
    std::vector<double> stopMs, waits, seconds;
    double stoppedAudio = 0;
    for (int run = 0; run < runs; ++run) {
        ChildReport report;
        double took = 0;
        if (!runAlone({ QString::number(StopAfterMs), reportFile }, report, took)) {
            std::fprintf(stderr, "a stopped run failed\n");
            return 1;
        }
        stopMs.push_back(report.stopMs);
        waits.push_back(report.longestWaitMs);
        stoppedAudio = WaveSeconds(ours);
        QFile::remove(ours);
    }
    std::printf("Stop %.0f s into writing %d KB ended the reading in %s ms, the window's "
                "longest wait %s ms; the stopped file holds %.0f s of audio\n",
                StopAfterMs / 1000.0, sizes.first(), qPrintable(Show(SpreadOf(stopMs), 1)),
                qPrintable(Show(SpreadOf(waits), 1)), stoppedAudio);
    std::fflush(stdout);

    // An MP3 file: the speech, then the encoder, with the window answering throughout.
    constexpr int Mp3Kilobytes = 100;
    if (!writeText(Mp3Kilobytes))
        return 1;
    waits.clear();
    for (int run = 0; run < runs; ++run) {
        ChildReport report;
        double took = 0;
        if (!runAlone({ u"0"_s, reportFile, u"mp3"_s }, report, took)
            || !QFile::remove(dir.filePath(u"text.mp3"_s))) {
            std::fprintf(stderr, "an MP3 run failed\n");
            return 1;
        }
        waits.push_back(report.longestWaitMs);
        seconds.push_back(took);
    }
    std::printf("%d KB to MP3 took %s s, the window's longest wait %s ms\n", Mp3Kilobytes,
                qPrintable(Show(SpreadOf(seconds), 2)), qPrintable(Show(SpreadOf(waits), 1)));
    return 0;
}
