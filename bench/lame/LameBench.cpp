// The MP3 step as a user meets it in orvdesk, and the encoder wrapper against lame by hand.
// orvdesk is the program built beside the benchmark, started in a program folder of its own made
// from what it ships, with config.def's settings (MP3 at 22.05 kHz and 128 kbit/s from WAVE
// 22 kHz 8-bit mono) but for what a user sets to write without being asked (output folder,
// automatic names, the folder not opened afterwards), the English (Great Britain) espeak-ng
// voice chosen and Speak to File bound to Ctrl+Alt+W on the hotkeys page, with a long text open
// (128 KB by default, about two hours of speech). Ctrl+Alt+W is pressed (xdotool); the program
// writes the speech into a temporary WAVE file, then its MP3 step runs lame over it. The step is
// found from the files, as the kernel reports them: it starts when the encoder's output file is
// made and ends when no temporary file is left (the MP3 in place, the WAVE file removed).
// During the step only, the window's longest wait: how long orvdesk's window left a
// _NET_WM_PING unanswered, asked every 10 ms; next to it the same window with nothing running,
// as long as the step took. The WAVE file the step encodes is linked aside when the step starts,
// and lame run by hand with the program's arguments over it gives the step's raw time.
// Then Stop (Ctrl+Alt+C) a second into the step: the key to the step's end, the window's longest
// wait meanwhile, and what is left (the audio as a WAVE file, no MP3, no temporary file).
// Last, WavToMp3 in this process against lame by hand over the same WAVE file, same arguments:
// processor time, which a shared machine's load does not move; the ratio should stay at or below
// 1.02, as the wrapper adds a program look-up and a process start, nothing per sample.
// Run under the services of scripts/services.sh (X and PulseAudio):
//   flock /tmp/orv-bench.lock taskset -c 6,7 build/bench/bench_lame [runs] [KB]
//   (default 5 runs of 128 KB)
#include "Argv.h"
#include "BenchText.h"
#include "DeskProcess.h"
#include "FolderWatch.h"
#include "Lame.h"
#include "LoadAverage.h"
#include "MapWatch.h"
#include "ProcessRunner.h"
#include "Spread.h"
#include "VoiceByName.h"
#include "VxApp.h"
#include "WindowPing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

extern char **environ;

namespace {

const QString VoiceName = u"English (Great Britain)"_s;
const QString SpeakToFileKeys = u"ctrl+alt+w"_s;
const QString StopKeys = u"ctrl+alt+c"_s;
constexpr int LongMs = 60 * 60 * 1000;
// Longer than "Welcome to Orvanta" takes to say.
constexpr int GreetingMs = 3000;

// The raw tool: posix_spawn, output to /dev/null, waitpid.
int RunByHand(const QString &Program, const QStringList &Args)
{
    const TArgv argv(QStringList { Program } + Args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv.Data()[0], &actions, nullptr, argv.Data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Processor seconds used so far by this process and its ended children.
double CpuSeconds()
{
    double total = 0;
    for (const int who : { RUSAGE_SELF, RUSAGE_CHILDREN }) {
        rusage use {};
        getrusage(who, &use);
        total += double(use.ru_utime.tv_sec + use.ru_stime.tv_sec)
            + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

QStringList Temporaries(const QString &Folder)
{
    return QDir(Folder).entryList({ u"*.tmp"_s }, QDir::Files);
}

bool IsStepStart(const TFolderWatch::TEvent &E)
{
    return E.mask == IN_CREATE && E.name.endsWith(u".mp3.tmp"_s);
}

// One MP3 step in the running program, from the key press: the step's times and the window's
// longest wait during it. With StopAfterMs, Stop is pressed that long into the step and the
// step's end is timed from it.
struct TStep
{
    double seconds = -1;
    double longestWaitMs = 0;
    double stopMs = -1;
    int answered = 0;
};

TStep RunStep(TFolderWatch &Watch, TWindowPing &Ping, const QString &OutDir,
              const QString &KeepWave, int StopAfterMs)
{
    ClearFolder(OutDir);
    Watch.Clear();
    if (!PressKeys(SpeakToFileKeys))
        return {};
    const TFolderWatch::TEvent start = Watch.WaitFor(IsStepStart, LongMs);
    Ping.Reset();
    if (start.seenNs < 0)
        return {};
    // The WAVE file the step encodes: the engine's, complete before the step starts.
    if (!KeepWave.isEmpty()) {
        QFile::remove(KeepWave);
        for (const QString &name : Temporaries(OutDir)) {
            if (!name.endsWith(u".mp3.tmp"_s)
                && link(QFile::encodeName(OutDir + u'/' + name).constData(),
                        QFile::encodeName(KeepWave).constData())
                    != 0)
                return {};
        }
    }
    qint64 stopped = -1;
    if (StopAfterMs > 0) {
        QThread::msleep(StopAfterMs);
        stopped = SteadyNs();
        if (!PressKeys(StopKeys))
            return {};
    }
    const TFolderWatch::TEvent end = Watch.WaitFor(
        [&OutDir](const TFolderWatch::TEvent &E) {
            return (E.mask == IN_DELETE || E.mask == IN_MOVED_FROM) && E.name.endsWith(u".tmp"_s)
                && Temporaries(OutDir).isEmpty();
        },
        LongMs);
    if (end.seenNs < 0)
        return {};
    TStep step;
    step.longestWaitMs = Ping.LongestWaitMs();
    step.answered = Ping.Answered();
    step.seconds = double(end.seenNs - start.seenNs) / 1e9;
    if (stopped > 0)
        step.stopMs = double(end.seenNs - stopped) / 1e6;
    return step;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int kilobytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 128;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X server and a PulseAudio server (scripts/services.sh)\n");
        return 2;
    }
    AppDir = QCoreApplication::applicationDirPath() + u'/';
    const QString lame = FindProgram(LameProgram.toString(), AppDir);
    if (lame.isEmpty()) {
        std::fprintf(stderr, "lame not found\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString registry = dir.filePath(u"registry"_s);
    qputenv("ORV_REGISTRY_ROOT", registry.toUtf8());
    const int voice = VoiceByName(VoiceName);
    const QString text = dir.filePath(u"text.txt"_s);
    const QString out = dir.filePath(u"out"_s);
    QFile textFile(text);
    if (voice < 0 || !QDir().mkpath(out) || !textFile.open(QIODevice::WriteOnly)
        || textFile.write(MakeText(qsizetype(kilobytes) * 1024).toUtf8()) < 0) {
        std::fprintf(stderr, "no espeak-ng voice \"%s\", or no text\n", qPrintable(VoiceName));
        return 2;
    }
    textFile.close();

    TMapWatch mapWatch;
    TDeskProcess desk;
    const QList<TIniSetting> settings {
        { "frmOptions", "edtOutDir.Text", out.toUtf8() },
        { "frmOptions", "chkAutoName.Checked", "1" },
        { "frmOptions", "chkAutoOpenOut.Checked", "0" },
        { "Numbers", "DocIdx", "0" },
        { "Numbers", "VocIdx", QByteArray::number(voice) },
        { "Documents", "0", text.toUtf8() },
        { "Hotkeys", "actSpchTTF", "Ctrl+Alt+W" },
    };
    if (!desk.Start(mapWatch, QString::fromUtf8(ORV_DESK), QString::fromUtf8(ORV_DATA_DIR),
                    dir.filePath(u"prog"_s), registry, settings, -1, 120'000)
        || !desk.WaitSettled(120'000)) {
        std::fprintf(stderr, "orvdesk did not start and settle\n");
        return 1;
    }
    // Its greeting, on as shipped, is said meanwhile; Speak to File waits for its end.
    QThread::msleep(GreetingMs);
    TWindowPing ping(desk.Window());
    TFolderWatch watch(out);
    if (!ping.IsValid() || !watch.IsValid())
        return 1;
    const QString wav = dir.filePath(u"step.wav"_s);
    const QString rate = Mp3SampleRate(4);
    const QString bits = Mp3BitRate(11);
    const QStringList args = LameArguments(wav, dir.filePath(u"byhand.mp3"_s), rate, bits,
                                           Mp3Mode.toString(), Mp3Quality.toString());
    std::printf("orvdesk, Speak to File as MP3 of %d KB of text (voice %s; WAVE 22 kHz 8-bit "
                "mono, then lame --resample 22.05 -b 128 -m s -q 5); %d runs, median (min-max); "
                "load average %s\n",
                kilobytes, qPrintable(VoiceName), runs, qPrintable(LoadAverage()));
    std::fflush(stdout);

    std::vector<double> stepSeconds, stepWait, idleWait, byHandStep, answered;
    for (int run = 0; run < runs; ++run) {
        const TStep step = RunStep(watch, ping, out, wav, 0);
        if (step.seconds < 0 || !QFileInfo::exists(out + u"/text.mp3"_s)) {
            std::fprintf(stderr, "the MP3 step did not run to its end\n");
            return 1;
        }
        stepSeconds.push_back(step.seconds);
        stepWait.push_back(step.longestWaitMs);
        answered.push_back(step.answered);
        if (!desk.WaitSettled(60'000))
            return 1;
        // The same window, nothing running, as long as the step took.
        ping.Reset();
        QThread::msleep(static_cast<unsigned long>(step.seconds * 1000));
        idleWait.push_back(ping.LongestWaitMs());
        QElapsedTimer byHand;
        byHand.start();
        if (RunByHand(lame, args) != 0) {
            std::fprintf(stderr, "lame by hand failed\n");
            return 1;
        }
        byHandStep.push_back(double(byHand.nsecsElapsed()) / 1e9);
    }
    std::printf("the MP3 step in orvdesk took %s s, lame by hand over the same WAVE file %s s, "
                "ratio %.3f\n"
                "the window's longest unanswered ping during the step %s ms (%s pings answered), "
                "with nothing running for as long %s ms\n",
                qPrintable(Show(stepSeconds, 2)), qPrintable(Show(byHandStep, 2)),
                SpreadOf(stepSeconds).median / SpreadOf(byHandStep).median,
                qPrintable(Show(stepWait, 1)), qPrintable(Show(answered, 0)),
                qPrintable(Show(idleWait, 1)));
    std::fflush(stdout);

    std::vector<double> stopMs, stopWait;
    QString left;
    for (int run = 0; run < runs; ++run) {
        const TStep step = RunStep(watch, ping, out, QString(), 1000);
        if (step.stopMs < 0) {
            std::fprintf(stderr, "a stopped step did not end\n");
            return 1;
        }
        stopMs.push_back(step.stopMs);
        stopWait.push_back(step.longestWaitMs);
        const QString files = QDir(out).entryList(QDir::Files).join(u", "_s);
        left = left.isEmpty() || left == files ? files : left + u"; "_s + files;
        if (!desk.WaitSettled(60'000))
            return 1;
    }
    std::printf("Stop a second into the step ended it in %s ms; the window's longest unanswered "
                "ping from the step's start to its end %s ms; left in the folder: %s\n",
                qPrintable(Show(stopMs, 1)), qPrintable(Show(stopWait, 1)), qPrintable(left));
    std::fflush(stdout);

    std::vector<double> wrapped, byHand, wrappedCpu, byHandCpu;
    // Runs one way, records its wall and processor time; false when the encoding failed.
    const auto measure = [&](bool ours) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = CpuSeconds();
        const bool ok = ours
            ? WavToMp3(wav, args.last(), rate, bits, Mp3Mode.toString(), Mp3Quality.toString()).ok
            : RunByHand(lame, args) == 0;
        (ours ? wrapped : byHand).push_back(double(timer.nsecsElapsed()) / 1e9);
        (ours ? wrappedCpu : byHandCpu).push_back(CpuSeconds() - cpu);
        QFile::remove(args.last());
        return ok;
    };
    for (int round = 0; round < runs; ++round) {
        // Alternating which goes first keeps a warm or cold cache from favouring one side.
        const bool oursFirst = round % 2 == 1;
        if (!measure(oursFirst) || !measure(!oursFirst)) {
            std::fprintf(stderr, "encoding failed\n");
            return 1;
        }
    }
    const double ratio = SpreadOf(wrappedCpu).median / SpreadOf(byHandCpu).median;
    std::printf("WavToMp3 against lame by hand over the step's WAVE file, wall: %s s vs %s s, "
                "ratio %.3f; processor time: %s s vs %s s, ratio %.3f (limit 1.02: %s)\n",
                qPrintable(Show(wrapped, 2)), qPrintable(Show(byHand, 2)),
                SpreadOf(wrapped).median / SpreadOf(byHand).median, qPrintable(Show(wrappedCpu, 2)),
                qPrintable(Show(byHandCpu, 2)), ratio, ratio <= 1.02 ? "met" : "MISSED");
    std::printf("load average at the end %s\n", qPrintable(LoadAverage()));
    return ratio <= 1.02 ? 0 : 1;
}
