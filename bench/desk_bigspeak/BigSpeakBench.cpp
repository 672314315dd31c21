// Speak on big documents, as a user meets it: the real orvdesk under the X server, a document
// of 1 KB to 50 MB open, Speak pressed as its hotkey, and the first sound heard on the null
// sink's monitor, next to `espeak-ng -f` on the same file with the same voice, heard by the same
// recorder (one for the whole run). Both sides start a process from the moment measured: xdotool
// for the key, espeak-ng itself. The program's memory is read from /proc: its peak while
// speaking and what it holds after Stop, above what it held with the document open. The
// window's longest stall is the longest time its thread went without waiting for events, from
// the key press until it has spoken a while.
// Each size is spoken with pronunciation corrections off, with 10 and with 10,000 in force.
// Warm against warm: each side runs once unmeasured at every size first.
// Run under test.sh's services (or scripts/services.sh):
//   [ORV_BENCH_DESK=other/orvdesk] bench_desk_bigspeak [runs] [off|10|10000 ...]

#include "ProgramFolder.h"
#include "SinkMonitor.h"
#include "SinkRecorder.h"
#include "VxSpeech.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// The voice the document is read with, as the program lists it and as espeak-ng takes it.
const QString VoiceName = u"English (America)"_s;
const QString EspeakVoice = u"en-us"_s;

qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits, handling events, until Done holds or Ms have passed; whether it holds.
bool WaitFor(const std::function<bool()> &Done, int Ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!Done()) {
        if (timer.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void Pause(int Ms)
{
    (void)WaitFor([] { return false; }, Ms);
}

// A document of about Bytes bytes: prose in sentences, a line break every few of them.
QByteArray MakeDocument(qint64 Bytes)
{
    const QByteArray line = "The reading goes on through the document, sentence by sentence. "
                            "Each line holds a few of them, as prose does.\n";
    QByteArray text;
    text.reserve(Bytes + line.size());
    while (text.size() < Bytes)
        text += line;
    text.truncate(Bytes);
    return text;
}

long ProcKb(qint64 Pid, const char *Field)
{
    QFile status(u"/proc/%1/status"_s.arg(Pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(qsizetype(std::strlen(Field))).trimmed().split(' ').first().toLong();
    return -1;
}

bool ResetPeak(qint64 Pid)
{
    QFile refs(u"/proc/%1/clear_refs"_s.arg(Pid));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Runs xdotool to its end, its output dropped; whether it succeeded.
bool XdoTool(const QStringList &Args)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(u"xdotool"_s, Args);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit
        && tool.exitCode() == 0;
}

bool Key(const char *Keys)
{
    return XdoTool({ u"key"_s, u"--clearmodifiers"_s, QString::fromLatin1(Keys) });
}

// Watches the program's main thread from a thread of its own and keeps the longest time it
// went without waiting for events: while it runs without a wait, the window can not react to
// the user. The thread waits when it is seen sleeping, or when it has given up the processor
// of its own accord since the last look (its voluntary context switches).
class TStallProbe final
{
public:
    explicit TStallProbe(qint64 Pid)
        : m_path(u"/proc/%1/task/%1/status"_s.arg(Pid).toStdString())
    { }
    ~TStallProbe() { stop(); }
    Q_DISABLE_COPY_MOVE(TStallProbe)

    void start()
    {
        m_running = true;
        m_thread = std::thread([this] { run(); });
    }
    // The longest time in ms.
    double stop()
    {
        if (m_thread.joinable()) {
            m_running = false;
            m_thread.join();
        }
        return double(m_longestNs) / 1e6;
    }

private:
    // Whether the thread sleeps now, and its voluntary switches so far; false when unreadable.
    bool look(bool *Sleeping, long *Switches) const
    {
        std::FILE *file = std::fopen(m_path.c_str(), "r");
        if (!file)
            return false;
        char line[256];
        bool found = false;
        while (std::fgets(line, sizeof line, file)) {
            if (std::strncmp(line, "State:", 6) == 0)
                *Sleeping = std::strchr(line + 6, 'S') != nullptr;
            else if (std::strncmp(line, "voluntary_ctxt_switches:", 24) == 0)
                found = std::sscanf(line + 24, "%ld", Switches) == 1;
        }
        std::fclose(file);
        return found;
    }

    void run()
    {
        qint64 waitedNs = SteadyNs();
        long lastSwitches = -1;
        while (m_running) {
            bool sleeping = false;
            long switches = 0;
            const qint64 now = SteadyNs();
            if (!look(&sleeping, &switches))
                break;
            if (sleeping || switches != lastSwitches)
                waitedNs = now;
            lastSwitches = switches;
            m_longestNs = std::max(m_longestNs.load(), now - waitedNs);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string m_path;
    std::thread m_thread;
    std::atomic<bool> m_running = false;
    std::atomic<qint64> m_longestNs = 0;
};

// The document's own words, so the ten corrections find work on every line, in the forms the
// options dialog writes: whole words with letter case, some ignoring case, one inside words.
const char *const DocumentCorrections[] = {
    "1;reading;reeding;1;1", "1;document;dokument;0;1", "1;sentence;sentense;1;1",
    "1;line;lyne;1;1",       "1;prose;proze;0;1",       "1;through;thru;1;1",
    "1;holds;holdz;1;1",     "1;each;eech;0;1",         "1;few;fyoo;1;1",
    "1;oes;ose;1;0",
};

// Count corrections: the document's ten, then made-up words of three to ten letters that the
// document mostly does not hold, as a long personal list would be.
QStringList MakeCorrections(int Count)
{
    QStringList records;
    for (const char *record : DocumentCorrections)
        if (records.size() < Count)
            records << QString::fromLatin1(record);
    std::mt19937 rng(7);
    const QString letters = u"etaoinshrdlucmfwypvbgkjqxz"_s;
    while (records.size() < Count) {
        QString word;
        const int len = 3 + int(rng() % 8);
        for (int i = 0; i < len; ++i)
            word += letters[int(std::min<unsigned>(rng() % 26, rng() % 26))];
        records << u"1;%1;%2;%3;1"_s.arg(word, word.toUpper(), rng() % 4 == 0 ? u"0"_s : u"1"_s);
    }
    return records;
}

struct TFigures
{
    std::vector<double> values;
    void add(double Value) { values.push_back(Value); }
    [[nodiscard]] QString text(const char *Unit) const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        if (v.empty())
            return u"-"_s;
        return u"%1 %4 (min %2, max %3)"_s.arg(v[v.size() / 2], 0, 'f', 1)
            .arg(v.front(), 0, 'f', 1)
            .arg(v.back(), 0, 'f', 1)
            .arg(QString::fromLatin1(Unit));
    }
    [[nodiscard]] double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};

// The program built beside the benchmark, or another build of it named by ORV_BENCH_DESK to
// compare two builds.
QString DeskProgram()
{
    return qEnvironmentVariable("ORV_BENCH_DESK", QString::fromUtf8(ORV_DESK));
}

// The real program over a program folder of its own with one document open.
class TDesk final
{
public:
    // Corrections empty: corrections off, as the program ships.
    bool start(const QString &Folder, const QString &Document, int Voice, const QString &Registry,
               const QStringList &Corrections)
    {
        if (!CopyFolder(QString::fromUtf8(ORV_DATA_DIR), Folder)
            || !QFile::copy(DeskProgram(), Folder + u"/orvdesk"_s))
            return false;
        QFile def(Folder + u"/config.def"_s);
        if (!def.open(QIODevice::ReadOnly))
            return false;
        // Into the defaults' own section: of two sections of one name the program reads the
        // last.
        QByteArray ini = "[Documents]\r\n0=" + Document.toUtf8() + "\r\n" + def.readAll();
        const QByteArray numbers = "[Numbers]\r\n";
        const qsizetype at = ini.indexOf(numbers);
        if (at < 0)
            return false;
        ini.insert(at + numbers.size(), "DocIdx=0\r\nVocIdx=" + QByteArray::number(Voice) + "\r\n");
        // No greeting: the program would still be ending it, Speak disabled, after the
        // monitor has heard its last sample.
        ini.replace("chkGreeting.Checked=1", "chkGreeting.Checked=0");
        if (!Corrections.isEmpty() && !setCorrections(ini, Corrections))
            return false;
        QFile out(Folder + u"/config.ini"_s);
        if (!out.open(QIODevice::WriteOnly) || out.write(ini) != ini.size())
            return false;
        out.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORV_REGISTRY_ROOT"_s, Registry);
        // A runtime folder of its own keeps the single-instance guard apart; the sound server
        // stays the one of this run.
        const QString runtime = env.value(u"XDG_RUNTIME_DIR"_s);
        if (!env.contains(u"PULSE_SERVER"_s))
            env.insert(u"PULSE_SERVER"_s, u"unix:"_s + runtime + u"/pulse/native"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, Folder);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(Folder);
        m_process.start(Folder + u"/orvdesk"_s, {});
        if (!m_process.waitForStarted(10000))
            return false;
        // Open and settled: its window is shown and its memory has stopped growing.
        const QString pid = QString::number(m_process.processId());
        if (!WaitFor(
                [&] {
                    return XdoTool({ u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid });
                },
                60000))
            return false;
        long last = -1;
        return WaitFor(
            [&] {
                Pause(500);
                const long now = rss();
                const bool settled = last > 0 && std::abs(now - last) < 256;
                last = now;
                return settled;
            },
            60000);
    }
    ~TDesk()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    [[nodiscard]] qint64 pid() const { return m_process.processId(); }
    [[nodiscard]] long rss() const { return ProcKb(pid(), "VmRSS:"); }
    [[nodiscard]] long peak() const { return ProcKb(pid(), "VmHWM:"); }

private:
    // Corrections on, with these records in place of the shipped ones.
    static bool setCorrections(QByteArray &Ini, const QStringList &Records)
    {
        const QByteArray section = "[PronunciationCorrections]\r\n";
        const qsizetype at = Ini.indexOf(section);
        if (at < 0 || !Ini.contains("chkPronEditor.Checked=0"))
            return false;
        const qsizetype body = at + section.size();
        const qsizetype next = Ini.indexOf("\r\n[", body);
        QByteArray list;
        for (qsizetype i = 0; i < Records.size(); ++i)
            list += QByteArray::number(i) + '=' + Records[i].toUtf8() + "\r\n";
        Ini.replace(body, (next < 0 ? Ini.size() : next + 2) - body, list);
        Ini.replace("chkPronEditor.Checked=0", "chkPronEditor.Checked=1");
        return true;
    }

    QProcess m_process;
};

struct TSizeResult
{
    TFigures desk;
    TFigures espeak;
    TFigures peakMb;
    TFigures afterStopMb;
    TFigures stallMs;
};

// One Speak in the program: first sound in ms, peak and after-Stop memory above the open
// document in MB. False when no sound came.
bool SpeakOnce(TDesk &Desk, TSinkMonitor &Monitor, TSizeResult *Result)
{
    if (!WaitFor([&] { return Monitor.silentFor(300); }, 20000))
        return false;
    const long open = Desk.rss();
    if (!ResetPeak(Desk.pid()))
        return false;
    TStallProbe probe(Desk.pid());
    probe.start();
    Monitor.arm();
    const qint64 pressed = SteadyNs();
    if (!Key("ctrl+alt+z") || !WaitFor([&] { return Monitor.heardNs() > 0; }, 20000))
        return false;
    const double firstMs = double(Monitor.heardNs() - pressed) / 1e6;
    // Speaking for a while: whatever the reading keeps is held by now.
    Pause(1500);
    const double stallMs = probe.stop();
    const long peak = Desk.peak();
    if (!Key("ctrl+alt+c") || !WaitFor([&] { return Monitor.silentFor(300); }, 20000))
        return false;
    Pause(1000);
    const long after = Desk.rss();
    if (Result) {
        Result->desk.add(firstMs);
        Result->peakMb.add(double(peak - open) / 1024.0);
        Result->afterStopMb.add(double(after - open) / 1024.0);
        Result->stallMs.add(stallMs);
    }
    return true;
}

// espeak-ng reading the same file: first sound in ms, or nothing when none came.
std::optional<double> EspeakOnce(const QString &File, TSinkMonitor &Monitor)
{
    if (!WaitFor([&] { return Monitor.silentFor(300); }, 20000))
        return std::nullopt;
    QProcess espeak;
    Monitor.arm();
    const qint64 started = SteadyNs();
    espeak.start(u"espeak-ng"_s, { u"-v"_s, EspeakVoice, u"-f"_s, File });
    const bool heard = WaitFor([&] { return Monitor.heardNs() > 0; }, 20000);
    espeak.kill();
    espeak.waitForFinished(5000);
    if (!heard)
        return std::nullopt;
    return double(Monitor.heardNs() - started) / 1e6;
}

int EnglishVoice()
{
    const TVxSpeech speech;
    for (int i = 0; i < speech.EngineCount(); ++i)
        if (speech.GetSAPIVersion(i) == sapi5 && speech.Engines()[i].Name == VoiceName)
            return i;
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !SinkRecorder::serverAvailable()) {
        std::fprintf(stderr, "needs an X server and a PulseAudio server (scripts/services.sh)\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString registry = dir.filePath(u"registry"_s);
    qputenv("ORV_REGISTRY_ROOT", registry.toUtf8());
    const int voice = EnglishVoice();
    if (voice < 0) {
        std::fprintf(stderr, "no espeak-ng voice \"%s\"\n", qPrintable(VoiceName));
        return 2;
    }
    // A sink of this run's own, which every program started here plays to.
    PrivateSink sink;
    TSinkMonitor monitor;
    if (!sink.isValid() || !monitor.start(sink.monitor())) {
        std::fprintf(stderr, "can not record the null sink\n");
        return 2;
    }

    const std::pair<const char *, qint64> sizes[] = { { "1 KB", 1024 },
                                                      { "1 MB", 1024 * 1024 },
                                                      { "5 MB", 5 * 1024 * 1024 },
                                                      { "20 MB", 20 * 1024 * 1024 },
                                                      { "50 MB", 50 * 1024 * 1024 } };
    std::vector<int> cases;
    for (int i = 2; i < argc; ++i)
        cases.push_back(std::strcmp(argv[i], "off") == 0 ? 0 : std::atoi(argv[i]));
    if (cases.empty())
        cases = { 0, 10, 10000 };
    std::printf("Speak in orvdesk against espeak-ng -f, voice %s; median of %d (min, max)\n",
                qPrintable(VoiceName), runs);
    for (const int corrections : cases) {
        std::printf("Pronunciation corrections: %s\n",
                    corrections == 0 ? "off" : qPrintable(QString::number(corrections)));
        const QStringList records = MakeCorrections(corrections);
        for (const auto &[label, bytes] : sizes) {
            const QString file = dir.filePath(u"doc%1.txt"_s.arg(bytes));
            if (!QFileInfo::exists(file)) {
                QFile out(file);
                if (!out.open(QIODevice::WriteOnly) || out.write(MakeDocument(bytes)) != bytes)
                    return 1;
            }
            TDesk desk;
            if (!desk.start(dir.filePath(u"prog%1_%2"_s.arg(bytes).arg(corrections)), file, voice,
                            registry, records)) {
                std::fprintf(stderr, "%s: orvdesk did not start\n", label);
                return 1;
            }
            TSizeResult result;
            // Warm-up on both sides, then the two alternate.
            if (!SpeakOnce(desk, monitor, nullptr) || !EspeakOnce(file, monitor)) {
                std::fprintf(stderr, "%s: no sound\n", label);
                return 1;
            }
            for (int i = 0; i < runs; ++i) {
                const std::optional<double> espeak = EspeakOnce(file, monitor);
                if (!espeak || !SpeakOnce(desk, monitor, &result)) {
                    std::fprintf(stderr, "%s: no sound\n", label);
                    return 1;
                }
                result.espeak.add(*espeak);
            }
            const double fileMb = double(bytes) / (1024.0 * 1024.0);
            std::printf("%-6s first sound: orvdesk %s, espeak-ng -f %s, ratio %.2f\n", label,
                        qPrintable(result.desk.text("ms")), qPrintable(result.espeak.text("ms")),
                        result.desk.median() / result.espeak.median());
            std::printf("       longest stall of the window: %s\n",
                        qPrintable(result.stallMs.text("ms")));
            std::printf("       memory above the open document: peak %s (%.2f times the file), "
                        "after Stop %s\n",
                        qPrintable(result.peakMb.text("MB")), result.peakMb.median() / fileMb,
                        qPrintable(result.afterStopMb.text("MB")));
            std::fflush(stdout);
        }
    }
    return 0;
}
