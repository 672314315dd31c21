// Speak on big documents, as a user meets it: the real orvdesk under the X server, a document
// of 1 KB to 50 MB open, Speak pressed as its hotkey, and the first sound heard on the null
// sink's monitor, next to `espeak-ng -f` on the same file with the same voice, heard by the same
// recorder (one for the whole run). Both sides start a process from the moment measured: xdotool
// for the key, espeak-ng itself. The program's memory is read from /proc: its peak while
// speaking and what it holds after Stop, above what it held with the document open. The
// window is probed from outside as a desktop does: the window manager's ping, sent to it every
// 10 ms from a thread and display connection of the benchmark's own, and the longest it was
// left unanswered from the key press until the program has spoken 1.5 s.
// Each size is spoken with pronunciation corrections off, with 10 and with 10,000 in force.
// Warm against warm: each side runs once unmeasured at every size first.
// "swell" speaks a 40 KB document without a sentence end under corrections that swell a letter
// into a megabyte or a thousand characters, one or ten reading one another's: the first sound,
// the memory while speaking, how long Stop takes to silence it and the program to end on SIGTERM
// (a program past 3 GB, or not ended after 15 s, is killed and said so).
// Run under test.sh's services (or scripts/services.sh):
//   [ORV_BENCH_DESK=other/orvdesk] bench_desk_bigspeak [runs] [off|10|10000|swell ...]

#include "DeskProcess.h"
#include "MapWatch.h"
#include "SinkMonitor.h"
#include "SinkRecorder.h"
#include "SwellingCorrection.h"
#include "VoiceByName.h"
#include "WindowPing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The voice the document is read with, as the program lists it and as espeak-ng takes it.
const QString VoiceName = u"English (America)"_s;
const QString EspeakVoice = u"en-us"_s;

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

// The latency the sound server has Sink render with, in ms; -1 when it does not say. A null
// sink renders in blocks of two seconds unless a stream asks for less, and a sound reaches its
// monitor only once its block is rendered.
double SinkLatencyMs(const QString &Sink)
{
    int code = 0;
    const QString json
        = SinkRunTool(u"pactl"_s, { u"-f"_s, u"json"_s, u"list"_s, u"sinks"_s }, &code);
    for (const QJsonValue &sink : QJsonDocument::fromJson(json.toUtf8()).array())
        if (sink[u"name"_s].toString() == Sink)
            return sink[u"latency"_s][u"configured"_s].toDouble(-1000) / 1000.0;
    return -1;
}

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
    bool start(TMapWatch &Watch, const QString &Folder, const QString &Document, int Voice,
               const QString &Registry, const QStringList &Corrections)
    {
        const auto configure = [&](QByteArray &Ini) {
            const TIniSetting settings[] = {
                { "Documents", "0", Document.toUtf8() },
                { "Numbers", "DocIdx", "0" },
                { "Numbers", "VocIdx", QByteArray::number(Voice) },
                // No greeting: the program would still be ending it, Speak disabled, after the
                // monitor has heard its last sample.
                { "frmOptions", "chkGreeting.Checked", "0" },
            };
            for (const TIniSetting &setting : settings)
                SetIniValue(Ini, setting);
            return Corrections.isEmpty() || setCorrections(Ini, Corrections);
        };
        // Open and settled: its window is mapped and its memory has stopped growing.
        if (!m_desk.Start(Watch, DeskProgram(), QString::fromUtf8(ORV_DATA_DIR), Folder, Registry,
                          configure, -1, 60000))
            return false;
        long last = -1;
        if (!WaitFor(
                [&] {
                    Pause(500);
                    const long now = rss();
                    const bool settled = last > 0 && std::abs(now - last) < 256;
                    last = now;
                    return settled;
                },
                60000))
            return false;
        m_ping = std::make_unique<TWindowPing>(m_desk.Window());
        return m_ping->IsValid();
    }

    // Asks the program to end as an end signal does (as File > Exit).
    void terminate() { m_desk.Terminate(); }
    [[nodiscard]] bool finished() const { return m_desk.Finished(); }
    void kill() { m_desk.Kill(); }

    [[nodiscard]] long rss() const { return m_desk.RssKb(); }
    [[nodiscard]] long peak() const { return m_desk.PeakKb(); }
    bool resetPeak() { return m_desk.ResetPeak(); }
    // Waits until the program has used at most one clock tick (10 ms) in 300 ms (answering the
    // pings takes a little): nothing it still does after a Stop slows what is measured next.
    [[nodiscard]] bool waitIdle() const
    {
        double last = -1;
        return WaitFor(
            [&] {
                Pause(300);
                const double now = m_desk.CpuSeconds();
                const bool idle = now >= 0 && last >= 0 && now - last < 0.015;
                last = now;
                return idle;
            },
            30000);
    }
    // Pings the program's main window all along.
    [[nodiscard]] TWindowPing &ping() const { return *m_ping; }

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

    TDeskProcess m_desk;
    std::unique_ptr<TWindowPing> m_ping;
};

struct TSizeResult
{
    TFigures desk;
    TFigures espeak;
    TFigures peakMb;
    TFigures afterStopMb;
    TFigures unansweredMs;
};

// One Speak in the program: first sound in ms, peak and after-Stop memory above the open
// document in MB. False when no sound came.
bool SpeakOnce(TDesk &Desk, TSinkMonitor &Monitor, TSizeResult *Result)
{
    if (!WaitFor([&] { return Monitor.silentFor(300); }, 20000))
        return false;
    const long open = Desk.rss();
    if (!Desk.resetPeak())
        return false;
    Desk.ping().Reset();
    Monitor.arm();
    const qint64 pressed = SteadyNs();
    if (!PressKeys(u"ctrl+alt+z"_s) || !WaitFor([&] { return Monitor.heardNs() > 0; }, 20000))
        return false;
    const double firstMs = double(Monitor.heardNs() - pressed) / 1e6;
    // Speaking for a while: whatever the reading keeps is held by now.
    Pause(1500);
    const double unansweredMs = Desk.ping().LongestWaitMs();
    const long peak = Desk.peak();
    if (!PressKeys(u"ctrl+alt+c"_s) || !WaitFor([&] { return Monitor.silentFor(300); }, 20000))
        return false;
    Pause(1000);
    const long after = Desk.rss();
    if (Result) {
        Result->desk.add(firstMs);
        Result->peakMb.add(double(peak - open) / 1024.0);
        Result->afterStopMb.add(double(after - open) / 1024.0);
        Result->unansweredMs.add(unansweredMs);
    }
    return true;
}

// Count records that each make a letter into Chars characters of a text full of that letter.
QStringList SwellingCorrections(int Count, qsizetype Chars)
{
    QString pronunciation;
    while (pronunciation.size() + 7 <= Chars)
        pronunciation += u"banana "_s;
    return QStringList(Count, u"1;a;%1;1;0"_s.arg(pronunciation));
}

struct TSwellResult
{
    TFigures firstMs;
    TFigures peakMb;
    TFigures stopMs;
    TFigures endMs;
    QStringList notes;
};

constexpr long SwellMemoryLimitKb = 3L * 1024 * 1024;
constexpr int SwellEndLimitMs = 15000;

// One Speak under swelling corrections, the program ended after it: the first sound (waited for
// a second and a half), the peak memory above the open document until three seconds of speech,
// how long Stop takes to silence it (without sound: what memory does in the second after Stop),
// and how long the program takes to end on SIGTERM. A program past 3 GB, or not ended 15 s after
// SIGTERM, is killed and said so.
void SwellOnce(TDesk &Desk, TSinkMonitor &Monitor, TSwellResult &Result)
{
    (void)WaitFor([&] { return Monitor.silentFor(300); }, 20000);
    const long open = Desk.rss();
    (void)Desk.resetPeak();
    Monitor.arm();
    const qint64 pressed = SteadyNs();
    long grown = 0;
    long now = 0;
    const auto watch = [&] {
        now = std::max(now, Desk.rss() - open);
        grown = std::max(grown, now);
        return grown > SwellMemoryLimitKb;
    };
    const auto since = [](qint64 From) { return double(SteadyNs() - From) / 1e9; };
    const auto killed = [&](const QString &When) {
        Result.notes << u"%1: memory past %2 GB, killed"_s.arg(When).arg(SwellMemoryLimitKb / 1024
                                                                         / 1024);
        Desk.kill();
    };
    if (!PressKeys(u"ctrl+alt+z"_s)) {
        Result.notes << u"the Speak key could not be sent"_s;
        return;
    }
    const bool heard
        = WaitFor([&] { return watch() || Monitor.heardNs() > 0; }, 1500) && Monitor.heardNs() > 0;
    if (heard) {
        Result.firstMs.add(double(Monitor.heardNs() - pressed) / 1e6);
        (void)WaitFor(watch, 3000);
    }
    if (grown > SwellMemoryLimitKb)
        return killed(u"%1 s after Speak"_s.arg(since(pressed), 0, 'f', 1));
    Result.peakMb.add(double(std::max(Desk.peak() - open, grown)) / 1024.0);
    const double atStopMb = double(grown) / 1024.0;
    const qint64 stopped = SteadyNs();
    if (!PressKeys(u"ctrl+alt+c"_s)) {
        Result.notes << u"the Stop key could not be sent"_s;
        return;
    }
    if (heard) {
        // Silence for half a second after the key, or a program still growing, tells.
        if (WaitFor([&] { return watch() || Monitor.silentFor(500); }, 10000)
            && grown <= SwellMemoryLimitKb)
            Result.stopMs.add(std::max(0.0, double(Monitor.lastLoudNs() - stopped) / 1e6));
        else
            Result.notes << u"still heard 10 s after Stop"_s;
    } else {
        now = 0;
        (void)WaitFor(watch, 1000);
        Result.notes << u"no sound 1.5 s after Speak; memory %1 MB above the open document at "
                        u"Stop, %2 MB a second later"_s.arg(atStopMb, 0, 'f', 0)
                            .arg(double(now) / 1024.0, 0, 'f', 0);
    }
    if (grown > SwellMemoryLimitKb)
        return killed(u"%1 s after Stop"_s.arg(since(stopped), 0, 'f', 1));
    const qint64 sent = SteadyNs();
    Desk.terminate();
    if (WaitFor([&] { return Desk.finished() || watch(); }, SwellEndLimitMs) && Desk.finished()) {
        Result.endMs.add(since(sent) * 1000.0);
        return;
    }
    if (grown > SwellMemoryLimitKb)
        return killed(u"not ended %1 s after SIGTERM"_s.arg(since(sent), 0, 'f', 1));
    Result.notes << u"not ended %1 s after SIGTERM, killed"_s.arg(SwellEndLimitMs / 1000);
    Desk.kill();
}

// Speak under swelling corrections: the cases of "swell", each run in a program of its own.
bool SwellCases(TMapWatch &Watch, int Runs, const QTemporaryDir &Dir, int Voice,
                const QString &Registry, TSinkMonitor &Monitor)
{
    const QString file = Dir.filePath(u"runon.txt"_s);
    {
        QFile out(file);
        const QByteArray text = RunOnText(40 * 1024).toUtf8();
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return false;
    }
    const struct
    {
        const char *label;
        int count;
        qsizetype chars;
    } cases[] = { { "\"a\" -> 1 MB, one record", 1, 1024 * 1024 },
                  { "\"a\" -> 1,000 characters, one record", 1, 1000 },
                  { "\"a\" -> 1,000 characters, ten records", 10, 1000 } };
    std::printf("Speak on 40 KB without a sentence end, under swelling corrections; median of %d "
                "(min, max)\n",
                Runs);
    for (const auto &c : cases) {
        const QStringList records = SwellingCorrections(c.count, c.chars);
        TSwellResult result;
        for (int i = 0; i < Runs; ++i) {
            TDesk desk;
            if (!desk.start(Watch,
                            Dir.filePath(u"swell%1_%2_%3"_s.arg(c.count).arg(c.chars).arg(i)), file,
                            Voice, Registry, records)) {
                std::fprintf(stderr, "%s: orvdesk did not start\n", c.label);
                return false;
            }
            SwellOnce(desk, Monitor, result);
        }
        std::printf("%s\n  first sound %s; peak memory above the open document %s\n"
                    "  Stop to silence %s; SIGTERM to the program's end %s\n",
                    c.label, qPrintable(result.firstMs.text("ms")),
                    qPrintable(result.peakMb.text("MB")), qPrintable(result.stopMs.text("ms")),
                    qPrintable(result.endMs.text("ms")));
        for (const QString &note : std::as_const(result.notes))
            std::printf("  %s\n", qPrintable(note));
        std::fflush(stdout);
    }
    return true;
}

// espeak-ng reading the same file, the program idle meanwhile: its first sound in ms from its
// start, or nothing when none came.
std::optional<double> EspeakOnce(const QString &File, TSinkMonitor &Monitor, const TDesk &Desk)
{
    if (!Desk.waitIdle() || !WaitFor([&] { return Monitor.silentFor(300); }, 20000))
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    // Sees the program's windows mapped, for the whole run.
    TMapWatch watch;
    if (!watch.IsValid() || !SinkRecorder::serverAvailable()) {
        std::fprintf(stderr, "needs an X server and a PulseAudio server (scripts/services.sh)\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString registry = dir.filePath(u"registry"_s);
    qputenv("ORV_REGISTRY_ROOT", registry.toUtf8());
    const int voice = VoiceByName(VoiceName);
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
    // The recorder asks for 5 ms: the sink renders in blocks that short once it is heard.
    const QString sinkName = sink.monitor().chopped(int(std::strlen(".monitor")));
    double latencyMs = -1;
    if (!WaitFor(
            [&] {
                latencyMs = SinkLatencyMs(sinkName);
                return latencyMs > 0 && latencyMs <= 20;
            },
            10000)) {
        std::fprintf(stderr, "the sink renders in blocks of %.0f ms, so late a first sound shows\n",
                     latencyMs);
        return 2;
    }

    const std::pair<const char *, qint64> sizes[] = { { "1 KB", 1024 },
                                                      { "1 MB", 1024 * 1024 },
                                                      { "5 MB", 5 * 1024 * 1024 },
                                                      { "20 MB", 20 * 1024 * 1024 },
                                                      { "50 MB", 50 * 1024 * 1024 } };
    std::vector<int> cases;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "swell") == 0) {
            if (!SwellCases(watch, runs, dir, voice, registry, monitor))
                return 1;
            continue;
        }
        cases.push_back(std::strcmp(argv[i], "off") == 0 ? 0 : std::atoi(argv[i]));
    }
    if (cases.empty() && argc > 2)
        return 0;
    if (cases.empty())
        cases = { 0, 10, 10000 };
    std::printf("Speak in orvdesk against espeak-ng -f, voice %s; median of %d (min, max); first "
                "sound as heard at the monitor of a null sink rendering in blocks of %.0f ms: "
                "orvdesk from the key, espeak-ng from its start\n",
                qPrintable(VoiceName), runs, latencyMs);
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
            if (!desk.start(watch, dir.filePath(u"prog%1_%2"_s.arg(bytes).arg(corrections)), file,
                            voice, registry, records)) {
                std::fprintf(stderr, "%s: orvdesk did not start\n", label);
                return 1;
            }
            TSizeResult result;
            // Warm-up on both sides, then the two alternate.
            if (!SpeakOnce(desk, monitor, nullptr) || !EspeakOnce(file, monitor, desk)) {
                std::fprintf(stderr, "%s: no sound\n", label);
                return 1;
            }
            for (int i = 0; i < runs; ++i) {
                const std::optional<double> espeak = EspeakOnce(file, monitor, desk);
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
            std::printf("       longest the window left the window manager's ping unanswered, "
                        "from the key until 1.5 s after the first sound: %s\n",
                        qPrintable(result.unansweredMs.text("ms")));
            std::printf("       memory above the open document: peak %s (%.2f times the file), "
                        "after Stop %s\n",
                        qPrintable(result.peakMb.text("MB")), result.peakMb.median() / fileMb,
                        qPrintable(result.afterStopMb.text("MB")));
            std::fflush(stdout);
        }
    }
    return 0;
}
