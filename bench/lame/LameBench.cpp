// WavToMp3 against running lame by hand with the same arguments, over a long recording
// (two hours by default; the first argument sets the minutes, the second the runs, at least
// 5). The ratio of the medians should stay at or below 1.02: the wrapper adds a program
// look-up and a process start, nothing per sample. Wall time is printed too, but on a shared
// machine the CPU time is the fair measure. Each figure is the median with min and max.
// Then the window during the MP3 step as both programs run it: the longest wait of a 10 ms
// timer on the event loop while the step encodes the recording, and how long Stop, a second
// into the step, takes to end it.
#include "Lame.h"
#include "Mp3Step.h"
#include "ProcessRunner.h"
#include "VxApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

using namespace Qt::StringLiterals;

extern char **environ;

namespace {

// The raw tool: posix_spawn, output to /dev/null, waitpid.
int runByHand(const QString &Program, const QStringList &Args)
{
    std::vector<QByteArray> storage { QFile::encodeName(Program) };
    for (const QString &a : Args)
        storage.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double seconds(const QElapsedTimer &Timer)
{
    return double(Timer.nsecsElapsed()) / 1e9;
}

// CPU seconds used so far by this process and its ended children: unlike wall time, other
// work on a busy machine does not move it.
double cpuSeconds()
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string spread(const std::vector<double> &v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", median(v),
                  *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    return text;
}

// The longest wait of a 10 ms timer on the event loop since it was made.
class TLongestWait final
{
public:
    TLongestWait()
    {
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] {
            m_longest = std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_tick.start(10);
    }
    [[nodiscard]] double ms() const { return m_longest; }

private:
    QElapsedTimer m_sinceTick;
    QTimer m_tick;
    double m_longest = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 120;
    const int rounds = argc > 2 ? std::max(5, atoi(argv[2])) : 5;
    AppDir = QCoreApplication::applicationDirPath() + u'/';
    const QString lame = FindProgram(LameProgram.toString(), AppDir);
    if (lame.isEmpty()) {
        std::fprintf(stderr, "lame not found\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString wav = dir.filePath(u"long.wav"_s);
    // A voice-like signal at the speech engines' usual 22.05 kHz, 16-bit mono.
    const int made = RunAndWait(u"sox"_s,
                                { u"-n"_s, u"-r"_s, u"22050"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s,
                                  wav, u"synth"_s, QString::number(minutes * 60), u"pinknoise"_s,
                                  u"tremolo"_s, u"3"_s, u"80"_s, u"vol"_s, u"0.3"_s },
                                QString());
    if (made != 0) {
        std::fprintf(stderr, "sox could not make the recording\n");
        return 1;
    }
    std::printf("recording: %d min, %.0f MB, 22050 Hz 16-bit mono; lame --resample 22.05 -b 128 "
                "-m s -q 5\n",
                minutes, double(QFile(wav).size()) / 1e6);

    const QString rate = Mp3SampleRate(4);
    const QString bits = Mp3BitRate(11);
    const QStringList args = LameArguments(wav, dir.filePath(u"out.mp3"_s), rate, bits,
                                           Mp3Mode.toString(), Mp3Quality.toString());
    std::vector<double> wrapped, byHand, wrappedCpu, byHandCpu;
    // Runs one way, records its wall and CPU time; false when the encoding failed.
    const auto measure = [&](bool ours) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuSeconds();
        const bool ok = ours
            ? WavToMp3(wav, args.last(), rate, bits, Mp3Mode.toString(), Mp3Quality.toString()).ok
            : runByHand(lame, args) == 0;
        (ours ? wrapped : byHand).push_back(seconds(timer));
        (ours ? wrappedCpu : byHandCpu).push_back(cpuSeconds() - cpu);
        QFile::remove(args.last());
        return ok;
    };
    for (int round = 0; round < rounds; ++round) {
        // Alternating which goes first keeps a warm or cold cache from favouring one side.
        const bool oursFirst = round % 2 == 1;
        if (!measure(oursFirst) || !measure(!oursFirst)) {
            std::fprintf(stderr, "encoding failed\n");
            return 1;
        }
        std::printf("round %d: by hand %.2f s (CPU %.2f s), WavToMp3 %.2f s (CPU %.2f s)\n",
                    round + 1, byHand.back(), byHandCpu.back(), wrapped.back(), wrappedCpu.back());
    }
    std::vector<double> longestWait, stopTime, idleWait;
    // The same timer's longest wait over three seconds with nothing running: what the machine
    // itself adds.
    const auto idleLongest = [] {
        const TLongestWait wait;
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return wait.ms();
    };
    for (int round = 0; round < rounds; ++round) {
        idleWait.push_back(idleLongest());
        for (const bool stopped : { false, true }) {
            QFile::copy(wav, dir.filePath(u"step.wav"_s));
            TMp3Step step;
            bool finished = false;
            QObject::connect(&step, &TMp3Step::finished, &step, [&finished] { finished = true; });
            const TLongestWait wait;
            QElapsedTimer running;
            running.start();
            if (!step.start(dir.filePath(u"step.wav"_s), args.last())) {
                std::fprintf(stderr, "the MP3 step did not start\n");
                return 1;
            }
            while (!finished && !(stopped && running.elapsed() >= 1000))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (stopped) {
                QElapsedTimer stop;
                stop.start();
                (void)step.cancel();
                stopTime.push_back(double(stop.nsecsElapsed()) / 1e6);
            } else {
                longestWait.push_back(wait.ms());
            }
            QFile::remove(args.last());
            QFile::remove(dir.filePath(u"step.wav"_s));
            QFile::remove(dir.filePath(u"out.wav"_s));
        }
    }
    std::printf("MP3 step beside the event loop, median (min-max) of %d: longest wait of a 10 ms "
                "timer %s ms, %s ms with nothing running (on the window's thread the whole "
                "encoding, %s s, was one wait); Stop a second into the step ended it in %s ms\n",
                rounds, spread(longestWait).c_str(), spread(idleWait).c_str(),
                spread(wrapped).c_str(), spread(stopTime).c_str());

    const double wallRatio = median(wrapped) / median(byHand);
    const double ratio = median(wrappedCpu) / median(byHandCpu);
    std::printf("median (min-max) of %d, wall: by hand %s s, WavToMp3 %s s, ratio %.3f\n", rounds,
                spread(byHand).c_str(), spread(wrapped).c_str(), wallRatio);
    std::printf("median (min-max) of %d, CPU:  by hand %s s, WavToMp3 %s s, ratio %.3f "
                "(limit 1.02: %s)\n",
                rounds, spread(byHandCpu).c_str(), spread(wrappedCpu).c_str(), ratio,
                ratio <= 1.02 ? "met" : "MISSED");
    return ratio <= 1.02 ? 0 : 1;
}
