// Clipboard watching against the Speak Clipboard command: the time from another X client
// setting the clipboard (a connection of this benchmark's own, served from its own thread) to
// the first sample handed to the sound server, against the time from running Speak Clipboard
// directly on the same text to its first sample. Medians of the runs, printed as a ratio.
// Run under an X server and a PulseAudio server: bench_desk_clipboard [runs]

#include "AudioDevice.h"
#include "ClipboardWatcher.h"
#include "FormMain.h"
#include "Pronunciation.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "XClipboardOwner.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QElapsedTimer Clock;
// When the first sample of the armed request reached the sound server, in Clock's ns; 0 while
// none has.
std::atomic<qint64> FirstSampleNs = 0;
std::atomic<bool> Armed = false;

// The program's own sound-card stream, noting when the first sample is handed to it.
class TFirstSampleDevice final : public orv::audio::AudioDevice
{
public:
    TFirstSampleDevice()
        : m_inner(orv::audio::createSoundCardDevice())
    { }

    bool open(const orv::audio::PcmFormat &format) override { return m_inner->open(format); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    orv::audio::PcmFormat format() const override { return m_inner->format(); }
    qint64 writeSome(const char *data, qint64 size) override
    {
        const qint64 taken = m_inner->writeSome(data, size);
        if (taken > 0 && Armed.exchange(false))
            FirstSampleNs = Clock.nsecsElapsed();
        return taken;
    }
    void waitForProgress(qint64 playedFrame, bool orWritable) override
    {
        m_inner->waitForProgress(playedFrame, orWritable);
    }
    void startPlaying() override { m_inner->startPlaying(); }
    qint64 writtenFrames() const override { return m_inner->writtenFrames(); }
    qint64 playedFrames() const override { return m_inner->playedFrames(); }
    void pause() override { m_inner->pause(); }
    void resume() override { m_inner->resume(); }
    bool isPaused() const override { return m_inner->isPaused(); }
    void reset() override { m_inner->reset(); }
    orv::audio::WaveOutVolume volume() const override { return m_inner->volume(); }
    void setVolume(const orv::audio::WaveOutVolume &volume) override { m_inner->setVolume(volume); }
    QString errorString() const override { return m_inner->errorString(); }

private:
    std::unique_ptr<orv::audio::AudioDevice> m_inner;
};

bool PumpUntil(const std::function<bool()> &Done, int Ms)
{
    const QDeadlineTimer deadline(Ms);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Milliseconds from Start() to the first sample of what it started; negative when none came.
double Measure(TfrmMain &W, const std::function<void()> &Start)
{
    FirstSampleNs = 0;
    Armed = true;
    const qint64 t0 = Clock.nsecsElapsed();
    Start();
    const bool heard = PumpUntil([] { return FirstSampleNs != 0; }, 20000);
    const double ms = heard ? double(FirstSampleNs - t0) / 1e6 : -1;
    W.actSpchStopExecute();
    PumpUntil([&W] { return W.Session().ReadType() == rtNone; }, 20000);
    return ms;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0 : Values[Values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = std::max(10, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 11);
    QTemporaryDir dir;
    QString error;
    if (!InitCommonLibrary(dir.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    mssPron = std::make_unique<QStringList>();
    AppConfig->WriteStrings(u"Documents"_s, { u"-"_s });
    SetOptChk(u"chkWatchClipboard"_s, true);
    Clock.start();
    auto window = std::make_unique<TfrmMain>(nullptr,
                                             [] { return std::make_unique<TFirstSampleDevice>(); });
    TfrmMain &w = *window;
    w.show();
    const QString text = u"The clipboard holds this sentence for the benchmark."_s;

    TXClipboardOwner other;
    if (!other.Open()) {
        std::fprintf(stderr, "needs an X server\n");
        return 1;
    }
    const auto copy = [&](int Run) { other.SetText(u"%1 Run %2."_s.arg(text).arg(Run).toUtf8()); };

    std::vector<double> watched;
    std::vector<double> direct;
    // One unmeasured round of each warms the voice and the stream.
    Measure(w, [&] { copy(0); });
    Measure(w, [&] { w.actSpchTTSClipExecute(); });
    for (int i = 1; i <= runs; ++i) {
        const auto watch = [&] {
            SetOptChk(u"chkWatchClipboard"_s, true);
            watched.push_back(Measure(w, [&] { copy(i); }));
            // The direct command runs with watching off, on the text the copy left.
            SetOptChk(u"chkWatchClipboard"_s, false);
        };
        const auto speak
            = [&] { direct.push_back(Measure(w, [&] { w.actSpchTTSClipExecute(); })); };
        if (i % 2) {
            watch();
            speak();
        } else {
            SetOptChk(u"chkWatchClipboard"_s, false);
            speak();
            watch();
        }
    }
    if (std::any_of(watched.begin(), watched.end(), [](double v) { return v < 0; })
        || std::any_of(direct.begin(), direct.end(), [](double v) { return v < 0; })) {
        std::fprintf(stderr, "a request was never heard (no sound server or voice?)\n");
        return 1;
    }
    const double watchMs = Median(watched);
    const double directMs = Median(direct);
    std::printf("runs: %d\n", runs);
    std::printf("another client's copy to first sample (median): %.1f ms\n", watchMs);
    std::printf("Speak Clipboard to first sample (median): %.1f ms\n", directMs);
    std::printf("ratio watched/direct: %.2f, difference %.1f ms\n", watchMs / directMs,
                watchMs - directMs);
    window.reset();
    mssPron.reset();
    FinalizeCommonLibrary();
    return 0;
}
