// Speak to File in the real orvdesk as a user meets it, against `espeak-ng -w` writing the same
// text with the same voice, rate, pitch and format. Ours is the orvdesk program built beside the
// benchmark, started in a program folder of its own made from what it ships, with config.def's
// settings but for what a user sets to write WAVE files without being asked (output folder,
// WAVE, 22 kHz 16-bit mono, automatic names, the folder not opened afterwards), the English
// (Great Britain) espeak-ng voice chosen, Speak to File bound to Ctrl+Alt+W on the hotkeys page,
// and the text open as its document. Once its window is mapped and it has settled, Ctrl+Alt+W is
// pressed (xdotool), and ours is timed from the key to the WAVE file in place under its name,
// complete (the kernel reports the rename into the output folder). espeak-ng is timed from its
// start to its exit. The two run at the same time, ours on the first core the benchmark is
// given and espeak-ng on the second (sched_setaffinity, for every thread and child).
// Processor time from the system's accounting: ours over the same stretch, from /proc; espeak-ng's
// from wait4. Peak resident size: ours while writing (VmHWM after resetting it), espeak-ng's whole
// life. The audio is compared sample by sample, header aside, and where the samples differ,
// stretch by stretch: the pauses between sentences and the speech between them. The window's
// longest wait while writing is how long orvdesk's window left a _NET_WM_PING unanswered, asked
// every 10 ms; beside it the same window's with nothing running, over two seconds before the key.
// Then Stop (Ctrl+Alt+C) two seconds into writing the first size: the key to the stopped file in
// place, whether its header counts its data, and its pauses against espeak-ng's. Then 100 KB as
// an MP3 file with the MP3 settings as shipped (22.05 kHz, 128 kbit/s): the key to the MP3 in
// place with no temporary file left, against espeak-ng -w and then lame with the program's
// arguments, on the other core.
// Run under the services of scripts/services.sh (X and PulseAudio), on two cores:
//   flock /tmp/orv-bench.lock taskset -c 6,7 build/bench/bench_speak_to_file [runs] [KB...]
//   (default 5 runs of 100 and 1024 KB)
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
#include "WindowPing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sched.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

extern char **environ;

namespace {

const QString VoiceName = u"English (Great Britain)"_s;
// 22 kHz 16-bit mono (format type 22), espeak-ng's own format: neither side converts.
const QByteArray WaveFormatItem = "18";
// The rate and pitch the program gives an espeak-ng voice by default: SAPI 5 rate 0 is
// espeak-ng's 175 words a minute, and the program sets no pitch.
const QStringList RawVoiceArgs { u"-s"_s, u"175"_s, u"-p"_s, u"50"_s, u"-a"_s, u"100"_s };
const QString SpeakToFileKeys = u"ctrl+alt+w"_s;
const QString StopKeys = u"ctrl+alt+c"_s;
constexpr int LongMs = 60 * 60 * 1000;
// Longer than "Welcome to Orvanta" takes to say.
constexpr int GreetingMs = 3000;

// The --measure mode, run before anything is loaded so it stays small: on core Core, runs Argv,
// waits for it and prints its wall time in seconds from its start to its end, its peak resident
// size in KB and its processor time (user and system) in seconds, from wait4; exits as it did.
int Measure(int Core, char **Argv)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(Core, &cores);
    if (sched_setaffinity(0, sizeof cores, &cores) != 0)
        return 126;
    const qint64 started = SteadyNs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(Argv[0], Argv);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 1;
    const double wall = double(SteadyNs() - started) / 1e9;
    const auto seconds
        = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    std::printf("%.4f %ld %.3f\n", wall, usage.ru_maxrss,
                seconds(usage.ru_utime) + seconds(usage.ru_stime));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

struct TMeasured
{
    double seconds = -1;
    double peakMb = 0;
    double cpuSeconds = 0;
};

// A program run through this one's --measure mode on Core, its figures written to a file.
class TRawRun final
{
public:
    bool Start(int Core, const QString &Program, const QStringList &Args,
               const QString &MeasureFile)
    {
        const TArgv argv(QStringList { QCoreApplication::applicationFilePath(), u"--measure"_s,
                                       QString::number(Core), Program }
                         + Args);
        const QByteArray measureFile = QFile::encodeName(MeasureFile);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, measureFile.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        m_measureFile = MeasureFile;
        if (posix_spawn(&m_pid, argv.Data()[0], &actions, nullptr, argv.Data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return m_pid > 0;
    }
    // Waits for its end; nothing when it failed.
    std::optional<TMeasured> Finish()
    {
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0)
            return std::nullopt;
        m_pid = -1;
        QFile measured(m_measureFile);
        if (!measured.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QList<QByteArray> fields = measured.readAll().simplified().split(' ');
        if (fields.size() != 3)
            return std::nullopt;
        return TMeasured { fields.at(0).toDouble(), fields.at(1).toDouble() / 1024,
                           fields.at(2).toDouble() };
    }

private:
    pid_t m_pid = -1;
    QString m_measureFile;
};

// Where a WAVE file's samples are: its format, and the data from the data chunk's start to the
// end of the file (a header can not count more than 4 GB; RF64's counts elsewhere).
struct TWaveData
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    qint64 offset = -1;
    qint64 bytes = 0;
    // Whether the data chunk's own size is the data that follows it.
    bool counted = false;
};

quint32 Le32(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

std::optional<TWaveData> ReadWave(QFile &File)
{
    uchar riff[12];
    if (File.read(reinterpret_cast<char *>(riff), 12) != 12
        || (std::memcmp(riff, "RIFF", 4) != 0 && std::memcmp(riff, "RF64", 4) != 0)
        || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    TWaveData wave;
    for (qint64 at = 12; at + 8 <= File.size();) {
        uchar chunk[8];
        if (!File.seek(at) || File.read(reinterpret_cast<char *>(chunk), 8) != 8)
            return std::nullopt;
        const quint32 size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uchar fmt[16];
            if (size < 16 || File.read(reinterpret_cast<char *>(fmt), 16) != 16)
                return std::nullopt;
            wave.channels = fmt[2] | fmt[3] << 8;
            wave.rate = int(Le32(fmt + 4));
            wave.bits = fmt[14] | fmt[15] << 8;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            wave.offset = at + 8;
            wave.bytes = File.size() - wave.offset;
            wave.counted = size == wave.bytes;
            return wave.channels > 0 ? std::optional(wave) : std::nullopt;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// A WAVE file's 16-bit mono samples as the voice spoke them: stretches of speech, each ended by
// a pause (a run of at least a tenth of a second of zero samples, which is how espeak-ng pauses).
struct TSpoken
{
    bool readable = false;
    bool counted = false;
    int rate = 0;
    qint64 samples = 0;
    std::vector<qint64> speech; // samples of each stretch of speech
    std::vector<qint64> pauses; // samples of the pause after it
};

TSpoken ReadSpoken(const QString &File)
{
    TSpoken spoken;
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly))
        return spoken;
    const std::optional<TWaveData> wave = ReadWave(file);
    if (!wave || wave->channels != 1 || wave->bits != 16 || !file.seek(wave->offset))
        return spoken;
    spoken.readable = true;
    spoken.counted = wave->counted;
    spoken.rate = wave->rate;
    spoken.samples = wave->bytes / 2;
    const qint64 pauseLength = wave->rate / 10;
    qint64 speech = 0;
    qint64 zeros = 0;
    const auto endStretch = [&] {
        if (zeros >= pauseLength) {
            spoken.speech.push_back(speech);
            spoken.pauses.push_back(zeros);
            speech = 0;
        } else {
            speech += zeros;
        }
        zeros = 0;
    };
    std::vector<qint16> block(1 << 20);
    for (qint64 left = spoken.samples; left > 0;) {
        const qint64 n = std::min<qint64>(left, qint64(block.size()));
        if (file.read(reinterpret_cast<char *>(block.data()), n * 2) != n * 2)
            return TSpoken {};
        for (qint64 i = 0; i < n; ++i) {
            if (block[size_t(i)] == 0) {
                ++zeros;
                continue;
            }
            endStretch();
            ++speech;
        }
        left -= n;
    }
    endStretch();
    spoken.speech.push_back(speech);
    return spoken;
}

// Whether two files hold the same bytes from their data chunks on.
bool SameSamples(const QString &Ours, const QString &Raw)
{
    QFile ours(Ours);
    QFile raw(Raw);
    if (!ours.open(QIODevice::ReadOnly) || !raw.open(QIODevice::ReadOnly))
        return false;
    const std::optional<TWaveData> a = ReadWave(ours);
    const std::optional<TWaveData> b = ReadWave(raw);
    if (!a || !b || a->bytes != b->bytes || !ours.seek(a->offset) || !raw.seek(b->offset))
        return false;
    constexpr qint64 Block = 4 * 1024 * 1024;
    QByteArray x(Block, Qt::Uninitialized);
    QByteArray y(Block, Qt::Uninitialized);
    for (qint64 done = 0; done < a->bytes;) {
        const qint64 n = std::min(Block, a->bytes - done);
        if (ours.read(x.data(), n) != n || raw.read(y.data(), n) != n
            || std::memcmp(x.constData(), y.constData(), size_t(n)) != 0)
            return false;
        done += n;
    }
    return true;
}

// Our audio against espeak-ng's, sample by sample where they are the same, else stretch by
// stretch: espeak-ng's voice carries from one utterance to the next within a process, so after
// the program's greeting, and with the text spoken a few thousand characters at a time, the same
// sentences come out a few samples longer or shorter.
QString DescribeAudio(const QString &Ours, const QString &Raw)
{
    const TSpoken a = ReadSpoken(Ours);
    const TSpoken b = ReadSpoken(Raw);
    if (!a.readable || !b.readable || a.rate != b.rate)
        return u"not both readable as 16-bit mono WAVE at one rate"_s;
    QString text = a.counted ? u"ours' header counts its data; "_s
                             : u"ours' header does NOT count its data; "_s;
    const auto ms = [&a](qint64 Samples) { return double(Samples) * 1000.0 / a.rate; };
    if (SameSamples(Ours, Raw))
        return text + u"the samples are identical (%1)"_s.arg(a.samples);
    text += u"the samples differ; %1 vs %2 samples (%3%4 ms); "_s.arg(a.samples)
                .arg(b.samples)
                .arg(a.samples >= b.samples ? u"+"_s : u""_s)
                .arg(ms(a.samples - b.samples), 0, 'f', 1);
    const size_t pauses = std::min(a.pauses.size(), b.pauses.size());
    size_t samePauses = 0;
    qint64 pauseDifference = 0;
    qint64 speechDifference = 0;
    qint64 largest = 0;
    for (size_t i = 0; i < pauses; ++i) {
        samePauses += a.pauses[i] == b.pauses[i] ? 1 : 0;
        pauseDifference += a.pauses[i] - b.pauses[i];
    }
    for (size_t i = 0; i < std::min(a.speech.size(), b.speech.size()); ++i) {
        speechDifference += a.speech[i] - b.speech[i];
        largest = std::max(largest, std::abs(a.speech[i] - b.speech[i]));
    }
    return text
        + u"pauses %1 vs %2, %3 of the same length, ours longer by %4 samples in all; "
          u"speech between them longer by %5 samples in all, %6 at most in one stretch"_s
              .arg(a.pauses.size())
              .arg(b.pauses.size())
              .arg(samePauses)
              .arg(pauseDifference)
              .arg(speechDifference)
              .arg(largest);
}

bool IsTemporary(const QString &Name)
{
    return Name.endsWith(u".tmp"_s);
}

bool HasTemporary(const QString &Folder)
{
    return !QDir(Folder).entryList({ u"*.tmp"_s }, QDir::Files).isEmpty();
}

// orvdesk started with the text open and settled, its window pinged and its output folder
// watched.
struct TOurs
{
    TDeskProcess desk;
    std::optional<TWindowPing> ping;
    std::optional<TFolderWatch> watch;
};

class TBench final
{
public:
    TBench(int Runs, int OursCore, int RawCore)
        : m_runs(Runs)
        , m_oursCore(OursCore)
        , m_rawCore(RawCore)
    { }

    bool Init()
    {
        if (!m_dir.isValid() || !QDir().mkpath(OutDir()))
            return false;
        m_registry = m_dir.filePath(u"registry"_s);
        // The voice tokens the engines write stay out of the user's registry.
        qputenv("ORV_REGISTRY_ROOT", m_registry.toUtf8());
        m_voice = VoiceByName(VoiceName);
        m_rawVoice = EspeakVoiceName(VoiceName);
        return m_voice >= 0;
    }
    [[nodiscard]] QString RawVoice() const { return m_rawVoice; }

    bool Sizes(const QList<int> &Kilobytes);
    bool Stopped(int Kilobytes);
    bool Mp3(int Kilobytes);

private:
    [[nodiscard]] QString OutDir() const { return m_dir.filePath(u"out"_s); }
    [[nodiscard]] QString TextFile() const { return m_dir.filePath(u"text.txt"_s); }
    [[nodiscard]] QString RawWave() const { return m_dir.filePath(u"raw.wav"_s); }

    bool WriteText(int Kilobytes) const
    {
        QFile text(TextFile());
        return text.open(QIODevice::WriteOnly)
            && text.write(MakeText(qsizetype(Kilobytes) * 1024).toUtf8()) >= 0;
    }

    // orvdesk in a new program folder with the text open, settled, its window watched.
    bool StartDesk(TOurs &Ours, bool Mp3)
    {
        const QByteArray format = Mp3 ? "1" : "0";
        const QList<TIniSetting> settings {
            { "frmOptions", "edtOutDir.Text", OutDir().toUtf8() },
            { "frmOptions", "cboOutFmt.ItemIndex", format },
            { "frmOptions", "cboWavFmt5.ItemIndex", WaveFormatItem },
            { "frmOptions", "chkAutoName.Checked", "1" },
            { "frmOptions", "chkAutoOpenOut.Checked", "0" },
            { "Numbers", "DocIdx", "0" },
            { "Numbers", "VocIdx", QByteArray::number(m_voice) },
            { "Documents", "0", TextFile().toUtf8() },
            { "Hotkeys", "actSpchTTF", "Ctrl+Alt+W" },
        };
        const QString folder = m_dir.filePath(u"prog%1"_s.arg(++m_starts));
        if (!Ours.desk.Start(m_mapWatch, QString::fromUtf8(ORV_DESK),
                             QString::fromUtf8(ORV_DATA_DIR), folder, m_registry, settings,
                             m_oursCore, 120'000)
            || !Ours.desk.WaitSettled(120'000)) {
            std::fprintf(stderr, "orvdesk did not start and settle\n");
            return false;
        }
        // Its greeting, on as shipped, is said meanwhile; Speak to File waits for its end.
        QThread::msleep(GreetingMs);
        Ours.ping.emplace(Ours.desk.Window());
        Ours.watch.emplace(OutDir());
        return Ours.ping->IsValid() && Ours.watch->IsValid();
    }

    // espeak-ng writing the text into RawWave on its core, as ours is set to write it.
    bool StartRawSpeech(TRawRun &Raw) const
    {
        return Raw.Start(m_rawCore, u"espeak-ng"_s,
                         QStringList { u"-v"_s, m_rawVoice } + RawVoiceArgs
                             + QStringList { u"-w"_s, RawWave(), u"-f"_s, TextFile() },
                         m_dir.filePath(u"raw.measure"_s));
    }

    // Speak to File pressed in ours, the ping measuring from the key, and espeak-ng started
    // beside it, each on its core; ours first when OursFirst. Pressed is when the key went.
    bool StartSideBySide(TOurs &Ours, TRawRun &Raw, bool OursFirst, qint64 &Pressed) const
    {
        const auto press = [&] {
            Ours.ping->Reset();
            Pressed = SteadyNs();
            return PressKeys(SpeakToFileKeys);
        };
        return OursFirst ? press() && StartRawSpeech(Raw) : StartRawSpeech(Raw) && press();
    }

    int m_runs = 5;
    int m_oursCore = -1;
    int m_rawCore = -1;
    int m_voice = -1;
    int m_starts = 0;
    QString m_rawVoice;
    QString m_registry;
    QTemporaryDir m_dir;
    TMapWatch m_mapWatch;
};

bool TBench::Sizes(const QList<int> &Kilobytes)
{
    for (const int kilobytes : Kilobytes) {
        if (!WriteText(kilobytes))
            return false;
        TOurs started;
        if (!StartDesk(started, false))
            return false;
        auto &[desk, ping, watch] = started;
        std::vector<double> ours, raw, oursCpu, rawCpu, oursPeak, rawPeak, waits, idle;
        QString audio;
        double before = 0;
        for (int run = 0; run < m_runs; ++run) {
            ClearFolder(OutDir());
            // The same window with nothing running, as long as a wait can be noticed.
            ping->Reset();
            QThread::msleep(2000);
            idle.push_back(ping->LongestWaitMs());
            watch->Clear();
            const double cpu = desk.CpuSeconds();
            if (!desk.ResetPeak())
                return false;
            before = double(desk.RssKb()) / 1024;
            TRawRun espeak;
            // Which side starts first alternates.
            qint64 pressed = 0;
            if (!StartSideBySide(started, espeak, run % 2 == 0, pressed))
                return false;
            const TFolderWatch::TEvent done = watch->WaitFor(
                [](const TFolderWatch::TEvent &E) {
                    return E.mask == IN_MOVED_TO && E.name == u"text.wav"_s;
                },
                LongMs);
            const double wait = ping->LongestWaitMs();
            const std::optional<TMeasured> rawRun = espeak.Finish();
            if (done.seenNs < 0 || !rawRun) {
                std::fprintf(stderr, "%d KB: a run failed\n", kilobytes);
                return false;
            }
            ours.push_back(double(done.seenNs - pressed) / 1e9);
            oursCpu.push_back(desk.CpuSeconds() - cpu);
            oursPeak.push_back(double(desk.PeakKb()) / 1024);
            waits.push_back(wait);
            raw.push_back(rawRun->seconds);
            rawCpu.push_back(rawRun->cpuSeconds);
            rawPeak.push_back(rawRun->peakMb);
            const QString described = DescribeAudio(OutDir() + u"/text.wav"_s, RawWave());
            if (!audio.isEmpty() && described != audio)
                audio += u"; in another run "_s + described;
            else
                audio = described;
            // The program ends its reading once the file is in place.
            if (!desk.WaitSettled(60'000))
                return false;
        }
        const double ratio = SpreadOf(ours).median / SpreadOf(raw).median;
        const double cpuRatio = SpreadOf(oursCpu).median / SpreadOf(rawCpu).median;
        std::printf("%5d KB: key to file in place %s s vs espeak-ng start to exit %s s, ratio "
                    "%.3f\n"
                    "          processor time %s s vs %s s, ratio %.3f; peak resident %s MB "
                    "(%.1f MB before the key) vs %s MB\n"
                    "          audio: %s\n"
                    "          orvdesk's window left a ping unanswered for at most %s ms while "
                    "writing; %s ms with nothing running\n",
                    kilobytes, qPrintable(Show(ours, 2)), qPrintable(Show(raw, 2)), ratio,
                    qPrintable(Show(oursCpu, 2)), qPrintable(Show(rawCpu, 2)), cpuRatio,
                    qPrintable(Show(oursPeak, 1)), before, qPrintable(Show(rawPeak, 1)),
                    qPrintable(audio), qPrintable(Show(waits, 1)), qPrintable(Show(idle, 1)));
        std::fflush(stdout);
    }
    return true;
}

bool TBench::Stopped(int Kilobytes)
{
    constexpr int StopAfterMs = 2000;
    if (!WriteText(Kilobytes))
        return false;
    // espeak-ng's whole file, for the stopped files' samples.
    TRawRun espeak;
    if (!StartRawSpeech(espeak) || !espeak.Finish())
        return false;
    const TSpoken whole = ReadSpoken(RawWave());
    TOurs started;
    if (!StartDesk(started, false))
        return false;
    auto &[desk, ping, watch] = started;
    std::vector<double> stops, waits, audioSeconds;
    QString audio;
    for (int run = 0; run < m_runs; ++run) {
        ClearFolder(OutDir());
        watch->Clear();
        ping->Reset();
        if (!PressKeys(SpeakToFileKeys))
            return false;
        QThread::msleep(StopAfterMs);
        const qint64 pressed = SteadyNs();
        if (!PressKeys(StopKeys))
            return false;
        const TFolderWatch::TEvent done = watch->WaitFor(
            [](const TFolderWatch::TEvent &E) {
                return E.mask == IN_MOVED_TO && E.name == u"text.wav"_s;
            },
            60'000);
        if (done.seenNs < pressed) {
            std::fprintf(stderr, "a stopped run left no file, or was done before Stop\n");
            return false;
        }
        stops.push_back(double(done.seenNs - pressed) / 1e6);
        waits.push_back(ping->LongestWaitMs());
        // A valid file whose sentences are the text's first ones: its pauses are espeak-ng's.
        const TSpoken stopped = ReadSpoken(OutDir() + u"/text.wav"_s);
        if (!stopped.readable)
            return false;
        const size_t pauses = std::min(stopped.pauses.size(), whole.pauses.size());
        size_t same = 0;
        for (size_t i = 0; i < pauses; ++i)
            same += stopped.pauses[i] == whole.pauses[i] ? 1 : 0;
        audioSeconds.push_back(double(stopped.samples) / stopped.rate);
        const QString described
            = u"header %1 its data, %2 of its %3 pauses as long as "
              u"espeak-ng's"_s.arg(stopped.counted ? u"counts"_s : u"does NOT count"_s)
                  .arg(same)
                  .arg(stopped.pauses.size());
        audio = audio.isEmpty() || audio == described ? described : audio + u"; "_s + described;
        if (!desk.WaitSettled(60'000))
            return false;
    }
    std::printf("Stop %.0f s into writing %d KB: Ctrl+Alt+C to the stopped file in place %s ms; "
                "the window's longest unanswered ping from Speak to File to then %s ms; the file "
                "holds %s s of audio: %s\n",
                StopAfterMs / 1000.0, Kilobytes, qPrintable(Show(stops, 1)),
                qPrintable(Show(waits, 1)), qPrintable(Show(audioSeconds, 0)), qPrintable(audio));
    std::fflush(stdout);
    return true;
}

bool TBench::Mp3(int Kilobytes)
{
    if (!WriteText(Kilobytes))
        return false;
    const QString lame = FindProgram(LameProgram.toString(), QString());
    if (lame.isEmpty()) {
        std::fprintf(stderr, "lame not found\n");
        return false;
    }
    TOurs started;
    if (!StartDesk(started, true))
        return false;
    auto &[desk, ping, watch] = started;
    const QString rawMp3 = m_dir.filePath(u"raw.mp3"_s);
    // The encoder's arguments as the program forms them for config.def's 22.05 kHz, 128 kbit/s.
    const QStringList lameArgs = LameArguments(RawWave(), rawMp3, Mp3SampleRate(4), Mp3BitRate(11),
                                               Mp3Mode.toString(), Mp3Quality.toString());
    std::vector<double> ours, raw, steps, rawLame, waits, stepWaits, oursCpu, rawCpu;
    std::vector<double> oursBytes, rawBytes;
    for (int run = 0; run < m_runs; ++run) {
        ClearFolder(OutDir());
        watch->Clear();
        const double cpu = desk.CpuSeconds(true);
        TRawRun espeak;
        qint64 pressed = 0;
        if (!StartSideBySide(started, espeak, run % 2 == 0, pressed))
            return false;
        // The raw side goes on while ours is watched: espeak-ng, then lame over its file.
        std::optional<TMeasured> rawSpeech;
        std::optional<TMeasured> rawEncoder;
        std::thread rawChain([&] {
            rawSpeech = espeak.Finish();
            TRawRun encoder;
            if (rawSpeech
                && encoder.Start(m_rawCore, lame, lameArgs, m_dir.filePath(u"lame.measure"_s)))
                rawEncoder = encoder.Finish();
        });
        // The step begins with the encoder's output file and ends when no temporary file is
        // left: the MP3 in place, the engine's WAVE file removed.
        const TFolderWatch::TEvent step = watch->WaitFor(
            [](const TFolderWatch::TEvent &E) {
                return E.mask == IN_CREATE && E.name.endsWith(u".mp3.tmp"_s);
            },
            LongMs);
        const double speechWait = ping->LongestWaitMs();
        ping->Reset();
        const TFolderWatch::TEvent done = watch->WaitFor(
            [this](const TFolderWatch::TEvent &E) {
                return (E.mask == IN_DELETE || E.mask == IN_MOVED_FROM) && IsTemporary(E.name)
                    && !HasTemporary(OutDir());
            },
            LongMs);
        const double stepWait = ping->LongestWaitMs();
        rawChain.join();
        if (step.seenNs < 0 || done.seenNs < 0 || !rawSpeech || !rawEncoder
            || !QFileInfo::exists(OutDir() + u"/text.mp3"_s)) {
            std::fprintf(stderr, "an MP3 run failed\n");
            return false;
        }
        ours.push_back(double(done.seenNs - pressed) / 1e9);
        steps.push_back(double(done.seenNs - step.seenNs) / 1e9);
        waits.push_back(std::max(speechWait, stepWait));
        stepWaits.push_back(stepWait);
        raw.push_back(rawSpeech->seconds + rawEncoder->seconds);
        rawLame.push_back(rawEncoder->seconds);
        rawCpu.push_back(rawSpeech->cpuSeconds + rawEncoder->cpuSeconds);
        if (!desk.WaitSettled(60'000))
            return false;
        oursCpu.push_back(desk.CpuSeconds(true) - cpu);
        oursBytes.push_back(double(QFileInfo(OutDir() + u"/text.mp3"_s).size()));
        rawBytes.push_back(double(QFileInfo(rawMp3).size()));
    }
    std::printf("%d KB to MP3: key to the MP3 in place %s s (its MP3 step %s s) vs espeak-ng -w "
                "then lame %s s (lame %s s), ratio %.3f; processor time with the encoder %s s "
                "vs %s s; orvdesk's window left a ping unanswered for at most %s ms, %s ms in "
                "the MP3 step; MP3 files of %s vs %s bytes\n",
                Kilobytes, qPrintable(Show(ours, 2)), qPrintable(Show(steps, 2)),
                qPrintable(Show(raw, 2)), qPrintable(Show(rawLame, 2)),
                SpreadOf(ours).median / SpreadOf(raw).median, qPrintable(Show(oursCpu, 2)),
                qPrintable(Show(rawCpu, 2)), qPrintable(Show(waits, 1)),
                qPrintable(Show(stepWaits, 1)), qPrintable(Show(oursBytes, 0)),
                qPrintable(Show(rawBytes, 0)));
    std::fflush(stdout);
    return true;
}

// The first two cores this benchmark may run on.
std::optional<std::pair<int, int>> TwoCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return std::nullopt;
    std::vector<int> found;
    for (int core = 0; core < CPU_SETSIZE && found.size() < 2; ++core)
        if (CPU_ISSET(core, &cores))
            found.push_back(core);
    if (found.size() < 2)
        return std::nullopt;
    return std::pair { found[0], found[1] };
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(std::atoi(argv[2]), argv + 3);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::optional<std::pair<int, int>> cores = TwoCores();
    if (!cores) {
        std::fprintf(stderr, "needs two cores (taskset -c 6,7)\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X server and a PulseAudio server (scripts/services.sh)\n");
        return 2;
    }
    const int runs = std::max(1, args.value(1, u"5"_s).toInt());
    QList<int> sizes;
    for (qsizetype i = 2; i < args.size(); ++i)
        sizes.append(std::max(1, args.at(i).toInt()));
    if (sizes.isEmpty())
        sizes = { 100, 1024 };
    TBench bench(runs, cores->first, cores->second);
    if (!bench.Init()) {
        std::fprintf(stderr, "no espeak-ng voice \"%s\"\n", qPrintable(VoiceName));
        return 2;
    }
    std::printf("Speak to File in orvdesk (WAVE 22 kHz 16-bit mono, voice %s) against espeak-ng "
                "-v %s %s -w; orvdesk on core %d, espeak-ng on core %d; %d runs, median "
                "(min-max); load average %s\n",
                qPrintable(VoiceName), qPrintable(bench.RawVoice()),
                qPrintable(RawVoiceArgs.join(u' ')), cores->first, cores->second, runs,
                qPrintable(LoadAverage()));
    std::fflush(stdout);
    const bool ok = bench.Sizes(sizes) && bench.Stopped(sizes.first()) && bench.Mp3(100);
    std::printf("load average at the end %s\n", qPrintable(LoadAverage()));
    return ok ? 0 : 1;
}
