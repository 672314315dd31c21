// Speak to File as the user meets it, against `espeak-ng -w` writing the same text: each side is
// a whole process (the reading session starts the common library and the voices, reads the text
// into a WAVE file through TextToX and ends), timed from its start to its exit, with the peak
// resident size the system counted for it. The two run at the same time, each on a core of its
// own. Texts of 100 KB, 1 MB and 2 MB; the 2 MB text makes more than 4 GB of audio. Medians
// with min and max.
// Run: bench_speak_to_file [runs] [kilobytes...]   (default 5 runs of 100, 1024 and 2048 KB)
#include "BenchText.h"
#include "DeskDocuments.h"
#include "Pronunciation.h"
#include "ReadingSession.h"
#include "Spread.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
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
    double peakMb = 0;
};

// A started process with its clock and the file its peak resident size goes to.
struct Started
{
    pid_t pid = -1;
    QElapsedTimer clock;
    QString peakFile;
};

// Starts Args through this program's --measure mode, which reports the peak resident size of
// Args alone: a process started straight from here would count this one's size too, which
// the system carries across exec.
Started StartProcess(const QStringList &Args, const QString &PeakFile)
{
    std::vector<QByteArray> storage { QFile::encodeName(QCoreApplication::applicationFilePath()),
                                      "--measure" };
    for (const QString &a : Args)
        storage.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray peakFile = QFile::encodeName(PeakFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, peakFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Started started;
    started.peakFile = PeakFile;
    started.clock.start();
    if (posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// Waits for the process and reads its wall time and peak resident size.
Run Finish(const Started &Process)
{
    if (Process.pid < 0)
        return {};
    int status = 0;
    if (waitpid(Process.pid, &status, 0) != Process.pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return {};
    const double seconds = double(Process.clock.nsecsElapsed()) / 1e9;
    QFile peak(Process.peakFile);
    if (!peak.open(QIODevice::ReadOnly))
        return {};
    return { seconds, peak.readAll().trimmed().toDouble() / 1024 };
}

// The --measure mode, run before anything is loaded so it stays small: runs Argv, waits for it
// and prints its peak resident size in KB; exits as it did.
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
    std::printf("%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

QString Show(const Spread &S, int Decimals)
{
    return u"%1 (%2-%3)"_s.arg(S.median, 0, 'f', Decimals)
        .arg(S.min, 0, 'f', Decimals)
        .arg(S.max, 0, 'f', Decimals);
}

// Answers a reading session as a window would that asks nothing.
class BenchHost final : public TReadingHost
{
public:
    [[nodiscard]] QString DocumentText(int) const override { return {}; }
    [[nodiscard]] bool AskAudioFileName(QString &, int) override { return false; }
    void ShowError(const QString &Message) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(Message));
        failed = true;
    }
    bool failed = false;
};

// The child: the program's reading road writes TextFile into OutDir/Clipboard.wav with the
// espeak-ng voice the component lists as Voice.
int SpeakToFile(const QString &TextFile, const QString &OutDir, const QString &Voice)
{
    QTemporaryDir programDir;
    QString error;
    if (!InitCommonLibrary(programDir.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    mssPron = std::make_unique<QStringList>();
    int rc = 1;
    {
        QFile file(TextFile);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QString text = QString::fromUtf8(file.readAll());
        TDeskDocuments docs;
        BenchHost host;
        TReadingSession session(docs, host);
        for (int i = 0; i < session.Speech().EngineCount(); ++i) {
            if (session.Speech().GetSAPIVersion(i) == sapi5
                && session.Speech().Engines()[i].Name == Voice) {
                session.Voices().setVoiceIndex(i);
                break;
            }
        }
        SetOptStr(u"edtOutDir"_s, OutDir);
        SetOptChk(u"chkAutoName"_s, true);
        AppConfig->SetInt(u"cboWavFmt5.ItemIndex"_s, WaveFormatItem, u"frmOptions"_s);
        session.TextToX(text, rtClipboard, 1, false);
        while (session.ReadType() != rtNone)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        rc = host.failed ? 1 : 0;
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
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir registry;
    // The voice tokens the engines write stay out of the user's registry.
    if (qEnvironmentVariableIsEmpty("ORV_REGISTRY_ROOT"))
        qputenv("ORV_REGISTRY_ROOT", registry.path().toUtf8());
    if (args.value(1) == u"--child"_s)
        return SpeakToFile(args.value(2), args.value(3), args.value(4));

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
    std::printf("Speak to File (reading session, WAVE 22 kHz 16-bit mono) against espeak-ng -v %s "
                "-w; %d runs, median (min-max)\n",
                qPrintable(rawVoice), runs);
    for (const int kilobytes : sizes) {
        const QString textFile = dir.filePath(u"text.txt"_s);
        QFile text(textFile);
        if (!text.open(QIODevice::WriteOnly)
            || text.write(MakeText(qsizetype(kilobytes) * 1024).toUtf8()) < 0)
            return 1;
        text.close();
        const QString ours = dir.filePath(u"Clipboard.wav"_s);
        const QString raw = dir.filePath(u"raw.wav"_s);
        std::vector<double> oursSeconds, rawSeconds, oursMb, rawMb;
        double oursAudio = 0;
        double rawAudio = 0;
        for (int run = 0; run < runs; ++run) {
            // Side by side: a shared machine's load falls on both alike. Which starts first
            // alternates.
            const QStringList oursArgs { self, u"--child"_s, textFile, dir.path(), voice };
            const QStringList rawArgs { u"espeak-ng"_s, u"-v"_s, rawVoice, u"-w"_s, raw,
                                        u"-f"_s,        textFile };
            const bool oursFirst = run % 2 == 0;
            const QString oursPeak = dir.filePath(u"ours.peak"_s);
            const QString rawPeak = dir.filePath(u"raw.peak"_s);
            const Started first
                = oursFirst ? StartProcess(oursArgs, oursPeak) : StartProcess(rawArgs, rawPeak);
            const Started second
                = oursFirst ? StartProcess(rawArgs, rawPeak) : StartProcess(oursArgs, oursPeak);
            const Run one = Finish(first);
            const Run other = Finish(second);
            const Run a = oursFirst ? one : other;
            const Run b = oursFirst ? other : one;
            if (a.seconds < 0 || b.seconds < 0) {
                std::fprintf(stderr, "%d KB: a run failed\n", kilobytes);
                return 1;
            }
            oursAudio = WaveSeconds(ours);
            rawAudio = WaveSeconds(raw);
            QFile::remove(ours);
            QFile::remove(raw);
            oursSeconds.push_back(a.seconds);
            rawSeconds.push_back(b.seconds);
            oursMb.push_back(a.peakMb);
            rawMb.push_back(b.peakMb);
        }
        const Spread t = SpreadOf(oursSeconds);
        const Spread rt = SpreadOf(rawSeconds);
        const Spread m = SpreadOf(oursMb);
        const Spread rm = SpreadOf(rawMb);
        std::printf("%5d KB: time %s s vs %s s, ratio %.3f; peak RSS %s MB vs %s MB; "
                    "audio %.0f s vs %.0f s\n",
                    kilobytes, qPrintable(Show(t, 2)), qPrintable(Show(rt, 2)),
                    t.median / rt.median, qPrintable(Show(m, 1)), qPrintable(Show(rm, 1)),
                    oursAudio, rawAudio);
        std::fflush(stdout);
    }
    return 0;
}
