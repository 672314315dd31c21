// Benchmarks of the speech component against the raw tools, run side by side:
//   1. WAVE export of a 24,000-word text with an espeak-ng voice vs `espeak-ng -w`;
//   2. the same with a flite voice vs the `flite` program;
//   3. time from Speak to the first audio handed to the stream vs espeak-ng's own time to its
//      first audio, for a 1 KB and a 1 MB text, both warm: each side has spoken the text once
//      before it is timed;
//   4. peak memory while speaking a 10 MB text.
// Each figure is the median of five runs, with min and max; the ratios of the medians are
// printed with their targets.
#include "BenchText.h"
#include "InstantDevice.h"
#include "VxSpeech.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <espeak-ng/speak_lib.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Runs = 5;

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

// Child process: espeak-ng's own time from the synthesis call to its first audio, in ns, for
// Runs syntheses after one that warms it up as the component's earlier speech warms it.
int rawFirstAudio(const QString &voice, const QString &textFile)
{
    QFile file(textFile);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray text = file.readAll();
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) <= 0
        || espeak_SetVoiceByName(voice.toUtf8().constData()) != EE_OK)
        return 1;
    static QElapsedTimer clock;
    static qint64 first = -1;
    espeak_SetSynthCallback([](short *, int samples, espeak_EVENT *) -> int {
        if (samples > 0 && first < 0)
            first = clock.nsecsElapsed();
        return first >= 0 ? 1 : 0;
    });
    bool heard = true;
    for (int run = -1; run < Runs; ++run) {
        first = -1;
        clock.start();
        espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, nullptr);
        heard = heard && first >= 0;
        if (run >= 0)
            std::printf("%lld ", static_cast<long long>(first));
    }
    std::printf("\n");
    espeak_Terminate();
    return heard ? 0 : 1;
}

void benchFirstAudio(const QString &dir, const QString &self)
{
    QElapsedTimer clock;
    std::atomic<qint64> first = -1;
    TVxSpeech speech(nullptr, [&] { return std::make_unique<InstantDevice>(clock, first); });
    StopCounter counter(speech);
    const EspeakVoice voice = englishVoice(speech);
    if (voice.index < 0 || !speech.SelectEngine(voice.index)) {
        print(u"first audio: no English espeak-ng voice"_s);
        return;
    }
    for (const qsizetype size : { qsizetype(1024), qsizetype(1024 * 1024) }) {
        const QString text = MakeText(size);
        const QString textFile = dir + u"/first.txt"_s;
        writeFile(textFile, text);
        std::vector<double> ours;
        // The first speech of the text warms the component up and is not counted.
        for (int run = -1; run < Runs; ++run) {
            first = -1;
            clock.start();
            speech.Speak(text);
            while (first.load() < 0 && clock.elapsed() < 60000)
                QThread::usleep(100);
            if (run >= 0)
                ours.push_back(double(first.load()) / 1e6);
            const int seen = counter.stops;
            speech.Stop();
            waitForStop(counter, seen, 10000);
        }
        std::vector<double> raw;
        const QStringList rawRuns
            = programOutput(self, { u"--raw-first-audio"_s, voice.name, textFile })
                  .split(u' ', Qt::SkipEmptyParts);
        for (const QString &ns : rawRuns)
            raw.push_back(ns.toDouble() / 1e6);
        if (raw.empty()) {
            print(u"first audio: espeak-ng made no audio"_s);
            return;
        }
        const double diff = median(ours) - median(raw);
        print(u"First audio, %1 text, warm: component %2 ms, espeak-ng %3 ms, difference %4 ms "
              u"(target <= 10 ms) %5"_s.arg(size == 1024 ? u"1 KB"_s : u"1 MB"_s)
                  .arg(spread(ours, 2))
                  .arg(spread(raw, 2))
                  .arg(diff, 0, 'f', 2)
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
        print(u"Peak memory speaking a 10 MB text with %1: grew %2 MB, limit %3 MB "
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
    if (args.value(1) == u"--raw-first-audio"_s)
        return rawFirstAudio(args.value(2), args.value(3));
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
        benchFirstAudio(dir.path(), self);
    if (only.isEmpty() || only == u"memory"_s)
        benchPeakMemory(self);
    return 0;
}
