// Benchmarks of the speech component against the raw tools, run side by side:
//   1. WAVE export of a 24,000-word text with an espeak-ng voice vs `espeak-ng -w`;
//   2. the same with a flite voice vs the `flite` program;
//   3. first sound: from the request to the first audible sample played by the sound server's
//      sink (heard on its monitor), the component speaking to the sound card against
//      libespeak-ng alone playing through the same server, with the same voice, words per
//      minute, volume, pitch and buffer length, for a 1 KB and a 1 MB text, both warm: each
//      side has spoken the text once before it is timed (needs a PulseAudio server);
//   4. peak memory while the component speaks a 10 MB text for four seconds to a device that
//      takes the audio as fast as it is made.
// Each figure is the median of the runs, with min and max; the ratios of the medians are
// printed with their targets.
#include "BenchText.h"
#include "Espeak.h"
#include "InstantDevice.h"
#include "SinkMonitor.h"
#include "SinkRecorder.h"
#include "SteadyNs.h"
#include "VxSpeech.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <espeak-ng/speak_lib.h>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Runs = 5;
// First sound varies more from run to run than the long exports.
constexpr int FirstSoundRuns = 9;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "median (min-max)".
QString spread(const std::vector<double> &values, int decimals)
{
    return u"%1 (%2-%3)"_s.arg(median(values), 0, 'f', decimals)
        .arg(*std::min_element(values.begin(), values.end()), 0, 'f', decimals)
        .arg(*std::max_element(values.begin(), values.end()), 0, 'f', decimals);
}

void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// Seconds a program takes from start to exit; -1 when it fails.
double timeProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e9;
}

QString programOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Counts the stops a component raises.
class StopCounter final : public QObject
{
public:
    explicit StopCounter(TVxSpeech &speech)
    {
        connect(&speech, &TVxSpeech::OnStop, this, [this] { ++stops; });
    }
    int stops = 0;
};

// Pumps events until `counter` saw more than `seen` stops or `ms` pass.
bool waitForStop(const StopCounter &counter, int seen, int ms)
{
    QElapsedTimer t;
    t.start();
    while (counter.stops <= seen && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return counter.stops > seen;
}

// The espeak-ng voice for English and the engine index the component lists it under.
struct EspeakVoice
{
    QString name; // as espeak-ng takes it with -v
    int index = -1;
};

EspeakVoice englishVoice(const TVxSpeech &speech)
{
    for (int i = 0; i < speech.EngineCount(); ++i) {
        if (speech.GetSAPIVersion(i) == sapi5 && speech.Engines()[i].Name.startsWith(u"English"_s))
            return { EspeakVoiceName(speech.Engines()[i].Name), i };
    }
    return {};
}

// Times the component's WAVE export of `text` against the raw program writing the same file,
// alternating run by run, and prints the ratio of the medians.
void compareExport(TVxSpeech &speech, const QString &label, const QString &text,
                   const QString &program, const QStringList &args, const QString &rawFile)
{
    StopCounter counter(speech);
    std::vector<double> ours;
    std::vector<double> raw;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        const int seen = counter.stops;
        speech.Speak(text);
        if (!waitForStop(counter, seen, 3600000)) {
            print(label + u": no stop"_s);
            return;
        }
        ours.push_back(double(t.nsecsElapsed()) / 1e9);
        raw.push_back(timeProgram(program, args));
    }
    const double ratio = median(ours) / median(raw);
    // Both sides must have made the same amount of speech for the times to compare.
    print(u"%1: component %2 s, %3 %4 s, ratio %5 (target <= 1.05) %6; audio %7 s vs %8 s"_s
              .arg(label)
              .arg(spread(ours, 2))
              .arg(program)
              .arg(spread(raw, 2))
              .arg(ratio, 0, 'f', 3)
              .arg(ratio <= 1.05 ? u"PASS"_s : u"FAIL"_s)
              .arg(WaveSeconds(speech.FileName()), 0, 'f', 1)
              .arg(WaveSeconds(rawFile), 0, 'f', 1));
}

void benchEspeakExport(const QString &dir)
{
    TVxSpeech speech;
    const EspeakVoice voice = englishVoice(speech);
    speech.SetOutput(soFile);
    if (voice.index < 0 || !speech.SelectEngine(voice.index)) {
        print(u"espeak-ng export: no English espeak-ng voice"_s);
        return;
    }
    const QString textFile = dir + u"/words24k.txt"_s;
    const QString text = MakeWords(24000);
    writeFile(textFile, text);
    speech.SetOutputFormat(22); // 22 kHz 16-bit mono: espeak-ng's own format
    speech.SetFileName(dir + u"/engine.wav"_s);
    compareExport(speech, u"espeak-ng WAVE export, 24,000 words, voice "_s + voice.name, text,
                  u"espeak-ng"_s,
                  { u"-v"_s, voice.name, u"-w"_s, dir + u"/raw.wav"_s, u"-f"_s, textFile },
                  dir + u"/raw.wav"_s);
}

void benchFliteExport(const QString &dir)
{
    TVxSpeech speech;
    speech.SetOutput(soFile);
    // flite's slt voice, as the flite program names it.
    const QString name = u"slt"_s;
    int index = -1;
    for (int i = 0; i < speech.EngineCount() && speech.GetSAPIVersion(i) == sapi4; ++i) {
        if (speech.Engines()[i].Name.contains(u"SLT"_s))
            index = i;
    }
    if (index < 0 || !speech.SelectEngine(index)) {
        print(u"flite export: no slt voice"_s);
        return;
    }
    const QString textFile = dir + u"/words24k.txt"_s;
    const QString text = MakeWords(24000);
    writeFile(textFile, text);
    // The voice's own rate, 16-bit mono, so neither side converts.
    const int rate = WaveRate(dir, name);
    speech.SetOutputFormat(OutputFormatOf(rate));
    speech.SetFileName(dir + u"/engine.wav"_s);
    compareExport(
        speech, u"flite WAVE export, 24,000 words, voice %1 at %2 Hz"_s.arg(name).arg(rate), text,
        u"flite"_s, { u"-voice"_s, name, u"-f"_s, textFile, u"-o"_s, dir + u"/raw.wav"_s },
        dir + u"/raw.wav"_s);
}

// Pumps events until `done` holds or `ms` pass; whether it holds.
bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Child process: libespeak-ng alone, playing through the sound server as the espeak-ng
// program does (its own playback, which hands the audio to the server as it is made), with
// the component's voice, words per minute and volume, espeak-ng's normal pitch, which the
// component leaves as it is, and the component's buffer length. Answers "go" with the steady
// clock's reading right before it asked for speech, and "stop" with "stopped".
int espeakAlone(const QString &voiceName, const QString &textFile, int wordsPerMinute, int volume)
{
    QFile file(textFile);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray text = file.readAll();
    if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, orv::sapi5::Espeak::BufferMs, nullptr, 0) <= 0)
        return 1;
    const char *identifier = nullptr;
    for (const espeak_VOICE **voice = espeak_ListVoices(nullptr); *voice; ++voice) {
        if (QString::fromUtf8((*voice)->name) == voiceName)
            identifier = (*voice)->identifier;
    }
    if (!identifier || espeak_SetVoiceByName(identifier) != EE_OK)
        return 1;
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    espeak_SetParameter(espeakVOLUME, volume, 0);
    espeak_SetParameter(espeakPITCH, 50, 0);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[32];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "go", 2) == 0) {
            const qint64 asked = SteadyNs();
            espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8, nullptr, nullptr);
            std::printf("%lld\n", static_cast<long long>(asked));
        } else if (std::strncmp(line, "stop", 4) == 0) {
            espeak_Cancel();
            std::printf("stopped\n");
        } else {
            break;
        }
        std::fflush(stdout);
    }
    espeak_Terminate();
    return 0;
}

// The next line the child process writes; empty when none comes within `ms`.
QByteArray childLine(QProcess &child, int ms)
{
    if (!pumpUntil([&] { return child.canReadLine(); }, ms))
        return {};
    return child.readLine().trimmed();
}

// Milliseconds from the request made at the steady clock's `asked` to the first audible
// sample at the sink; nothing when none came.
std::optional<double> heardAfter(const TSinkMonitor &monitor, const std::function<qint64()> &ask)
{
    const qint64 asked = ask();
    if (asked < 0 || !pumpUntil([&] { return monitor.heardNs() > 0; }, 20000))
        return std::nullopt;
    return double(monitor.heardNs() - asked) / 1e6;
}

// One run of each side: the sink silent first, then the request, the first sound, and Stop.
std::optional<double> componentFirstSound(TVxSpeech &speech, const StopCounter &counter,
                                          const QString &text, TSinkMonitor &monitor)
{
    if (!pumpUntil([&] { return monitor.silentFor(300); }, 20000))
        return std::nullopt;
    monitor.arm();
    const int seen = counter.stops;
    const std::optional<double> ms = heardAfter(monitor, [&] {
        const qint64 asked = SteadyNs();
        speech.Speak(text);
        return asked;
    });
    speech.Stop();
    waitForStop(counter, seen, 10000);
    return ms;
}

std::optional<double> espeakAloneFirstSound(QProcess &raw, TSinkMonitor &monitor)
{
    if (!pumpUntil([&] { return monitor.silentFor(300); }, 20000))
        return std::nullopt;
    monitor.arm();
    const std::optional<double> ms = heardAfter(monitor, [&] {
        raw.write("go\n");
        bool ok = false;
        const qint64 asked = childLine(raw, 10000).toLongLong(&ok);
        return ok ? asked : -1;
    });
    raw.write("stop\n");
    if (childLine(raw, 10000) != "stopped")
        return std::nullopt;
    return ms;
}

void benchFirstSound(const QString &dir, const QString &self)
{
    if (!SinkRecorder::serverAvailable()) {
        print(u"first sound: needs a PulseAudio server (scripts/services.sh)"_s);
        return;
    }
    // A sink of this run's own, which both sides play to and the monitor listens to.
    PrivateSink sink;
    TSinkMonitor monitor;
    if (!sink.isValid() || !monitor.start(sink.monitor())) {
        print(u"first sound: can not listen to a sink of the sound server"_s);
        return;
    }
    // The program's own sound-card stream on the server.
    TVxSpeech speech;
    StopCounter counter(speech);
    const int index = englishVoice(speech).index;
    if (index < 0 || !speech.SelectEngine(index)) {
        print(u"first sound: no English espeak-ng voice"_s);
        return;
    }
    speech.SetSpeed(0);
    speech.SetVolume(100);
    const QString voice = speech.Engines()[index].Name;
    const int wordsPerMinute = orv::sapi5::Espeak::wordsPerMinute(qint32(speech.Speed()));
    const int volume = int(speech.Volume());
    print(u"First sound at the sound server (first sample of at least %1 in 32767 on the sink's "
          u"monitor), voice %2, %3 words a minute, volume %4, espeak-ng's pitch 50, %5 ms "
          u"buffers on both sides; median of %6 (min-max):"_s.arg(TSinkMonitor::Loud)
              .arg(voice)
              .arg(wordsPerMinute)
              .arg(volume)
              .arg(orv::sapi5::Espeak::BufferMs)
              .arg(FirstSoundRuns));
    for (const qsizetype size : { qsizetype(1024), qsizetype(1024 * 1024) }) {
        const QString text = MakeText(size);
        const QString textFile = dir + u"/first.txt"_s;
        writeFile(textFile, text);
        QProcess raw;
        raw.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        raw.start(self,
                  { u"--raw-first-sound"_s, voice, textFile, QString::number(wordsPerMinute),
                    QString::number(volume) });
        if (childLine(raw, 30000) != "ready") {
            print(u"first sound: espeak-ng alone did not start"_s);
            return;
        }
        std::vector<double> ours;
        std::vector<double> alone;
        // The first run of each side warms it up and is not counted.
        for (int run = -1; run < FirstSoundRuns; ++run) {
            const std::optional<double> o = componentFirstSound(speech, counter, text, monitor);
            const std::optional<double> r = espeakAloneFirstSound(raw, monitor);
            if (!o || !r) {
                print(u"first sound: %1 made no sound"_s.arg(o ? u"espeak-ng alone"_s
                                                               : u"the component"_s));
                return;
            }
            if (run >= 0) {
                ours.push_back(*o);
                alone.push_back(*r);
            }
        }
        raw.write("quit\n");
        raw.closeWriteChannel();
        raw.waitForFinished(10000);
        const double diff = median(ours) - median(alone);
        print(u"  %1 text, warm: component %2 ms, espeak-ng alone %3 ms, difference %4 ms "
              u"(target <= 10 ms) %5"_s.arg(size == 1024 ? u"1 KB"_s : u"1 MB"_s)
                  .arg(spread(ours, 1))
                  .arg(spread(alone, 1))
                  .arg(diff, 0, 'f', 1)
                  .arg(diff <= 10 ? u"PASS"_s : u"FAIL"_s));
    }
}

qint64 peakRssBytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Child process: how much the peak resident size grows from before the text is made until
// its speech was stopped after a few seconds.
int peakMemory(TSAPIVersion family, qsizetype bytes)
{
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> first = -1;
    TVxSpeech speech(nullptr, [&] { return std::make_unique<InstantDevice>(clock, first); });
    const int index = family == sapi4 ? 0 : englishVoice(speech).index;
    if (index < 0 || !speech.SelectEngine(index))
        return 1;
    StopCounter counter(speech);
    const qint64 before = peakRssBytes();
    speech.Speak(MakeText(bytes));
    QEventLoop loop;
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    loop.exec();
    const int seen = counter.stops;
    speech.Stop();
    waitForStop(counter, seen, 30000);
    std::printf("%lld %lld\n", static_cast<long long>(peakRssBytes() - before),
                static_cast<long long>(first.load() >= 0));
    return 0;
}

void benchPeakMemory(const QString &self)
{
    constexpr qsizetype Bytes = 10 * 1024 * 1024;
    const double limitMb = 3.0 * Bytes / 1048576 + 50;
    for (const TSAPIVersion family : { sapi5, sapi4 }) {
        std::vector<double> growth;
        bool spoke = true;
        for (int run = 0; run < Runs; ++run) {
            const QStringList out
                = programOutput(
                      self,
                      { u"--peak-memory"_s, QString::number(int(family)), QString::number(Bytes) })
                      .split(u' ');
            growth.push_back(out.first().toDouble() / 1048576);
            spoke = spoke && out.value(1) == u"1"_s;
        }
        const double ratio = median(growth) / limitMb;
        print(u"Peak memory, a 10 MB text (10,485,760 characters) made, spoken with %1 for 4 s "
              u"to a device that takes the audio at once, and stopped: grew %2 MB, limit %3 MB "
              u"(3 x text + 50 MB), ratio %4%5 %6"_s
                  .arg(family == sapi4 ? u"flite"_s : u"espeak-ng"_s)
                  .arg(spread(growth, 1))
                  .arg(limitMb, 0, 'f', 0)
                  .arg(ratio, 0, 'f', 3)
                  .arg(spoke ? QString() : u" (no audio reached the stream)"_s)
                  .arg(ratio <= 1 && spoke ? u"PASS"_s : u"FAIL"_s));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir registry;
    // The voice tokens the engines write stay out of the user's registry.
    if (qEnvironmentVariableIsEmpty("ORV_REGISTRY_ROOT"))
        qputenv("ORV_REGISTRY_ROOT", registry.path().toUtf8());
    if (args.value(1) == u"--raw-first-sound"_s)
        return espeakAlone(args.value(2), args.value(3), args.value(4).toInt(),
                           args.value(5).toInt());
    if (args.value(1) == u"--peak-memory"_s)
        return peakMemory(TSAPIVersion(args.value(2).toInt()), args.value(3).toLongLong());

    // "--only espeak|flite|first|memory" runs one benchmark.
    const QString only = args.value(1) == u"--only"_s ? args.value(2) : QString();
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    if (only.isEmpty() || only == u"espeak"_s)
        benchEspeakExport(dir.path());
    if (only.isEmpty() || only == u"flite"_s)
        benchFliteExport(dir.path());
    if (only.isEmpty() || only == u"first"_s)
        benchFirstSound(dir.path(), self);
    if (only.isEmpty() || only == u"memory"_s)
        benchPeakMemory(self);
    return 0;
}
