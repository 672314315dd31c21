// Typing echo, run with a PulseAudio server:
// 1. How soon a typed letter is heard: from the key event reaching the editor to the first
//    sample of its sound handed to the sound server, against espeak-ng's own time from a
//    request to its first audio for the same letter and voice (libespeak-ng alone, in a child
//    process, since espeak-ng keeps one state per process). Medians of the same keys.
// 2. What echoing costs the editor: the same 200 keys typed with all three echoes on and off,
//    each key counted with all the work it causes: the key event, then everything it queued
//    (the echo's speech request handed to the engine, the ending of the echo it replaces, the
//    voice's notifications) until the event loop would wait again.
#include "AudioDevice.h"
#include "DeskDocuments.h"
#include "FormMain.h"
#include "Spread.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxMemo.h"
#include "VxSpeech.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <espeak-ng/speak_lib.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr char Letters[] = "abcdefghijklmnopqrstu";
// Rounds of the 200 keys, echo off and on alternating: other threads (the echo's speech among
// them) share the processor with the editor, so a single round says little.
constexpr int TypingRounds = 15;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool HasSound(const char *Data, qint64 Size)
{
    const auto *samples = reinterpret_cast<const qint16 *>(Data);
    return std::any_of(samples, samples + Size / 2, [](qint16 S) { return S != 0; });
}

double Median(std::vector<double> Values)
{
    if (Values.empty())
        return -1;
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// ---- espeak-ng alone (the child process) ----

std::atomic<qint64> g_rawFirst { 0 };

int RawCallback(short *Samples, int Count, espeak_EVENT *)
{
    if (Samples && g_rawFirst == 0
        && std::any_of(Samples, Samples + Count, [](short S) { return S != 0; }))
        g_rawFirst = NowNs();
    return 0;
}

int RawEspeak(const char *VoiceName)
{
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, 0) <= 0)
        return 1;
    espeak_SetSynthCallback(&RawCallback);
    const char *identifier = nullptr;
    for (const espeak_VOICE **voice = espeak_ListVoices(nullptr); *voice; ++voice) {
        if (std::strcmp((*voice)->name, VoiceName) == 0)
            identifier = (*voice)->identifier;
    }
    if (!identifier || espeak_SetVoiceByName(identifier) != EE_OK)
        return 1;
    for (const char *letter = Letters; *letter; ++letter) {
        const char text[] = { *letter, 0 };
        g_rawFirst = 0;
        const qint64 start = NowNs();
        espeak_Synth(text, sizeof text, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        std::printf("%.3f\n", double(g_rawFirst - start) / 1e6);
    }
    espeak_Terminate();
    return 0;
}

// ---- the program ----

std::atomic<qint64> g_heard { 0 };

// The program's sound card, noting when the first sound of a request is handed to it.
class StampingDevice final : public orv::audio::AudioDevice
{
public:
    StampingDevice()
        : m_card(orv::audio::createSoundCardDevice())
    { }
    bool open(const orv::audio::PcmFormat &Format) override { return m_card->open(Format); }
    void close() override { m_card->close(); }
    bool isOpen() const override { return m_card->isOpen(); }
    orv::audio::PcmFormat format() const override { return m_card->format(); }
    qint64 writeSome(const char *Data, qint64 Size) override
    {
        if (g_heard == 0 && HasSound(Data, Size))
            g_heard = NowNs();
        return m_card->writeSome(Data, Size);
    }
    void waitForProgress(qint64 Frame, bool OrWritable) override
    {
        m_card->waitForProgress(Frame, OrWritable);
    }
    void startPlaying() override { m_card->startPlaying(); }
    qint64 writtenFrames() const override { return m_card->writtenFrames(); }
    qint64 playedFrames() const override { return m_card->playedFrames(); }
    void pause() override { m_card->pause(); }
    void resume() override { m_card->resume(); }
    bool isPaused() const override { return m_card->isPaused(); }
    void reset() override { m_card->reset(); }
    orv::audio::WaveOutVolume volume() const override { return m_card->volume(); }
    void setVolume(const orv::audio::WaveOutVolume &Volume) override { m_card->setVolume(Volume); }
    QString errorString() const override { return m_card->errorString(); }

private:
    std::unique_ptr<orv::audio::AudioDevice> m_card;
};

void Pump(int Ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < Ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

bool PumpUntil(const std::function<bool()> &Done, int Ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!Done()) {
        if (timer.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Runs what is queued until the event loop would wait: a pass that finds nothing to do ends
// it. The bound only ends a loop that never settles.
void UntilIdle()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer bound;
    bound.start();
    while (dispatcher->processEvents(QEventLoop::AllEvents) && bound.elapsed() < 10000) { }
}

void Type(TMemo *Editor, QChar Key)
{
    QKeyEvent press(QEvent::KeyPress, Key == u' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier,
                    QString(Key));
    QCoreApplication::sendEvent(Editor, &press);
}

void SetEchoes(bool On)
{
    for (const QString &option :
         { u"chkKeyToSpeech"_s, u"chkWordToSpeech"_s, u"chkSentenceToSpeech"_s })
        SetOptChk(option, On);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--espeak") == 0)
        return RawEspeak(argv[2]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("ORV_REGISTRY_ROOT", dir.filePath(u"registry"_s).toUtf8());
    QString error;
    if (!InitCommonLibrary(dir.path(), &error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }
    AppConfig->WriteStrings(u"Documents"_s, { u"-"_s });
    int latencyStatus = 0;
    {
        TfrmMain w(nullptr, [] { return std::make_unique<StampingDevice>(); });
        w.actFileNew->trigger();
        TMemo *editor = w.CurEditor();
        TVxSpeech &speech = w.Session().Speech();
        int voice = -1;
        for (int i = 0; i < speech.EngineCount() && voice < 0; ++i) {
            if (speech.GetSAPIVersion(i) == sapi5
                && speech.Engines().at(i).Name.startsWith(u"English"_s))
                voice = i;
        }
        if (!editor || voice < 0) {
            std::fprintf(stderr, "needs an English espeak-ng voice\n");
            return 1;
        }
        w.Session().Voices().setVoiceIndex(voice);
        const QString voiceName = speech.Engines().at(voice).Name;
        auto idle = [&w] { return w.Session().ReadType() == rtNone; };

        SetOptChk(u"chkKeyToSpeech"_s, true);
        std::vector<double> echo;
        for (const char *letter = Letters; *letter; ++letter) {
            PumpUntil(idle, 10000);
            Pump(50);
            g_heard = 0;
            const qint64 start = NowNs();
            Type(editor, QLatin1Char(*letter));
            if (!PumpUntil([] { return g_heard != 0; }, 10000)) {
                std::fprintf(stderr, "the letter %c was not heard\n", *letter);
                latencyStatus = 1;
                continue;
            }
            echo.push_back(double(g_heard - start) / 1e6);
        }
        PumpUntil(idle, 10000);

        QProcess raw;
        raw.start(QCoreApplication::applicationFilePath(), { u"--espeak"_s, voiceName });
        raw.waitForFinished(60000);
        std::vector<double> alone;
        for (const QByteArray &line : raw.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty())
                alone.push_back(line.toDouble());
        }

        std::printf("voice: %s, %zu letters\n", qPrintable(voiceName), echo.size());
        std::printf("typing echo, key to first sample: median %.1f ms\n", Median(echo));
        std::printf("espeak-ng alone, request to first audio: median %.1f ms\n", Median(alone));
        std::printf("difference: %.1f ms\n", Median(echo) - Median(alone));

        // 200 keys of words and sentences, each taken in and all its work done before the
        // next: the key event with the echo's decision, and what the echo then asks of the
        // speech component, as a typist's keys cause them.
        const QString text = u"The cat sat. A dog ran far! Is it so? "_s.repeated(6).left(200);
        std::vector<double> work[2];
        std::vector<double> keys[2];
        for (int round = 0; round < TypingRounds; ++round) {
            for (const bool on : { false, true }) {
                SetEchoes(on);
                editor->SetText(QString());
                PumpUntil(idle, 10000);
                UntilIdle();
                qint64 inKeys = 0;
                qint64 all = 0;
                for (const QChar key : text) {
                    const qint64 start = NowNs();
                    Type(editor, key);
                    const qint64 typed = NowNs();
                    UntilIdle();
                    inKeys += typed - start;
                    all += NowNs() - start;
                }
                work[on].push_back(double(all) / 1e6);
                keys[on].push_back(double(inKeys) / 1e6);
            }
        }
        SetEchoes(false);
        const Spread off = SpreadOf(work[0]);
        const Spread on = SpreadOf(work[1]);
        std::printf("200 keys with all the work they cause, median of %d (min, max): echo off "
                    "%.2f ms (%.2f, %.2f), all echoes on %.2f ms (%.2f, %.2f), ratio on/off %.2f\n",
                    TypingRounds, off.median, off.min, off.max, on.median, on.min, on.max,
                    on.median / off.median);
        std::printf("of which the key events alone: echo off %.2f ms, all echoes on %.2f ms\n",
                    SpreadOf(keys[0]).median, SpreadOf(keys[1]).median);
        w.Session().EndRunningRequest();
    }
    FinalizeCommonLibrary();
    return latencyStatus;
}
