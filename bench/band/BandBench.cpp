// The browser with the band against what it competes with, side by side in one run:
// - from the band's Speak on a 1 MB page, loaded and laid out, to the first sound on the sound
//   server's monitor, against orvdesk speaking the same text (Speak Clipboard), both in this
//   process;
// - from starting the browser to the page shown, against a bare web view of the same page;
// - the browser's resident memory with the band over the bare view's.
// Medians of the runs. Run under an X server and a PulseAudio server: bench_band [runs]
#include "BandRow.h"
#include "BrowserInterfaces.h"
#include "BrowserWindow.h"
#include "ComPtr.h"
#include "EngineSandbox.h"
#include "FormMain.h"
#include "ProgramFolder.h"
#include "Pronunciation.h"
#include "Registry.h"
#include "SinkRecorder.h"
#include "VxApp.h"
#include "VxConfig.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *BandClsid = "{CFE40ED8-564E-4693-A9D9-80DB70C8E460}";

bool PumpUntil(const std::function<bool()> &Done, int Ms)
{
    const QDeadlineTimer deadline(Ms);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0 : Values[Values.size() / 2];
}

// About 1 MB of prose in paragraphs: the page's text and the text orvdesk is given.
QString MakeText()
{
    std::mt19937 rng(5);
    const QString words[] = { u"speech"_s, u"a"_s,    u"page"_s, u"the"_s,     u"reads"_s,
                              u"aloud"_s,  u"word"_s, u"by"_s,   u"browser"_s, u"band"_s };
    QString text;
    while (text.size() < 1024 * 1024) {
        QString paragraph = u"Paragraph %1 begins here."_s.arg(text.size());
        for (int i = 0; i < 60; ++i)
            paragraph += u' ' + words[rng() % std::size(words)];
        text += paragraph + u".\n\n"_s;
    }
    return text;
}

QString MakePage(const QString &Folder, const QString &Text)
{
    QString body;
    for (const QString &paragraph : Text.split(u"\n\n"_s, Qt::SkipEmptyParts))
        body += u"<p>"_s + paragraph + u"</p>\n"_s;
    const QString file = Folder + u"/big.html"_s;
    QFile page(file);
    if (page.open(QIODevice::WriteOnly))
        page.write((u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Big page</title>"
                    "</head><body>\n"_s
                    + body + u"</body></html>\n"_s)
                       .toUtf8());
    return file;
}

// A program folder with the band library and the shipped data, the band registered in a
// registry of the run's own.
bool PrepareBand(const QString &Folder, const QString &BinDir, const QString &DataDir)
{
    (void)CopyFolder(DataDir, Folder);
    if (!QFile::copy(BinDir + u"/orvband.so"_s, Folder + u"/orvband.so"_s))
        return false;
    using namespace orv::registry;
    TRegistry classes(HKEY_CLASSES_ROOT);
    if (!classes.OpenKey(u"CLSID\\"_s + QLatin1String(BandClsid) + u"\\InprocServer32"_s, true))
        return false;
    classes.WriteString(QString(), Folder + u"/orvband.so"_s);
    TRegistry toolbars(HKEY_LOCAL_MACHINE);
    if (!toolbars.OpenKey(u"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"_s, true))
        return false;
    toolbars.WriteString(QLatin1String(BandClsid), QString());
    return true;
}

// The first frame of a recording louder than the null sink's silence; -1 for none yet.
qint64 FirstAudibleFrame(const QString &File)
{
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    if (data < 0)
        return -1;
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData() + data + 8);
    const qsizetype count = (bytes.size() - data - 8) / 2;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(samples[i]) > 300)
            return i / SinkRecorder::channels();
    }
    return -1;
}

// Milliseconds from Start() (which returns the recorder's time it counts from) to the first
// sound on the monitor; negative when none came. Stop() ends the speaking.
double Measure(const QString &Monitor, const std::function<double(SinkRecorder &)> &Start,
               const std::function<void()> &Stop)
{
    QTemporaryDir dir;
    SinkRecorder recorder(dir.filePath(u"heard.wav"_s), Monitor);
    if (!recorder.start())
        return -1;
    const double t0 = Start(recorder);
    qint64 frame = -1;
    QElapsedTimer checked;
    checked.start();
    const bool heard = t0 >= 0
        && PumpUntil(
                           [&] {
                               recorder.track();
                               if (checked.elapsed() >= 50) {
                                   checked.restart();
                                   frame = FirstAudibleFrame(recorder.file());
                               }
                               return frame >= 0;
                           },
                           120000);
    Stop();
    recorder.stop();
    return heard ? recorder.firstFrameMs() + double(frame) * 1000 / SinkRecorder::rate() - t0 : -1;
}

// Starts a program and waits until it says the page is shown; the milliseconds that took,
// negative when it never did.
double StartUntilShown(QProcess &Program, const QString &Path, const QStringList &Arguments)
{
    QElapsedTimer clock;
    clock.start();
    Program.start(Path, Arguments);
    QByteArray said;
    const bool shown
        = PumpUntil(
              [&] {
                  Program.waitForReadyRead(5);
                  said += Program.readAllStandardError();
                  return said.contains("page shown") || Program.state() == QProcess::NotRunning;
              },
              120000)
        && said.contains("page shown");
    return shown ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

// The resident memory of a running process in kB, as the kernel counts it.
double ResidentKb(qint64 Pid)
{
    QFile status(u"/proc/%1/status"_s.arg(Pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble();
    }
    return 0;
}

void End(QProcess &Program)
{
    Program.terminate();
    if (!Program.waitForFinished(30000)) {
        Program.kill();
        Program.waitForFinished();
    }
}

} // namespace

int main(int argc, char **argv)
{
    TurnEngineSandboxOffForRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int runs = std::max(3, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);
    const QString binDir = QStringLiteral(ORV_BIN_DIR);
    const QString host = binDir + u"/orvbandhost"_s;
    const QString bare = QStringLiteral(ORV_BENCH_DIR "/bench_band_bareview");
    QTemporaryDir registry;
    qputenv("ORV_REGISTRY_ROOT", registry.path().toUtf8());
    QTemporaryDir bandDir;
    QTemporaryDir deskDir;
    if (!PrepareBand(bandDir.path(), binDir, QStringLiteral(ORV_DATA_DIR))) {
        std::fprintf(stderr, "the band library is not built\n");
        return 1;
    }
    const QString text = MakeText();
    const QString page = MakePage(bandDir.path(), text);
    PrivateSink sink;
    if (!sink.isValid()) {
        std::fprintf(stderr, "needs a PulseAudio server\n");
        return 1;
    }

    QString error;
    if (!InitCommonLibrary(deskDir.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    mssPron = std::make_unique<QStringList>();
    AppConfig->WriteStrings(u"Documents"_s, { u"-"_s });
    SetOptChk(u"chkWatchClipboard"_s, false);
    auto desk = std::make_unique<TfrmMain>();
    desk->show();
    QApplication::clipboard()->setText(text);

    std::vector<double> bandSpeaking, deskSpeak, hostStart, bareStart, hostKb, bareKb;
    TBrowserWindow browser;
    if (browser.bandRow()->LoadBands() != 1) {
        std::fprintf(stderr, "the band did not load\n");
        return 1;
    }
    browser.show();
    bool loaded = false;
    QObject::connect(browser.page(), &QWebEnginePage::loadFinished, &browser,
                     [&](bool Ok) { loaded = Ok; });
    browser.Navigate(page);
    // Loaded, and given the time a user takes to reach the button.
    if (!PumpUntil([&] { return loaded; }, 120000)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    PumpUntil([] { return false; }, 3000);
    QAction *bandSpeak
        = browser.bandRow()->bandWindows().constFirst()->findChild<QAction *>(u"actTTS"_s);
    QAction *bandStop
        = browser.bandRow()->bandWindows().constFirst()->findChild<QAction *>(u"actStop"_s);
    const auto speakBand = [&] {
        bandSpeaking.push_back(Measure(
            sink.monitor(),
            [&](SinkRecorder &recorder) {
                const double t0 = double(recorder.elapsedMs());
                bandSpeak->trigger();
                return t0;
            },
            [&] {
                bandStop->trigger();
                PumpUntil([&] { return bandSpeak->isEnabled(); }, 20000);
            }));
    };
    // The browser's share of the band's Speak: the questions the band asks about the page.
    std::vector<double> hostShare;
    const auto askPage = [&] {
        QElapsedTimer clock;
        clock.start();
        using namespace orv::com;
        TComPtr<IDispatch> shown;
        browser.bandRow()->browser()->get_Document(shown.PutAddress());
        const auto document = TComPtr<IHTMLDocument2>::QueryFrom(shown);
        TComPtr<IHTMLSelectionObject> selection;
        TComPtr<IDispatch> range;
        TComPtr<IHTMLElement> body;
        TBStr selected;
        TBStr text;
        if (!document || FAILED(document->get_selection(selection.PutAddress()))
            || FAILED(selection->createRange(range.PutAddress()))
            || FAILED(TComPtr<IHTMLTxtRange>::QueryFrom(range)->get_text(&selected))
            || FAILED(document->get_body(body.PutAddress())) || FAILED(body->get_outerText(&text)))
            hostShare.push_back(-1);
        else
            hostShare.push_back(double(clock.nsecsElapsed()) / 1e6);
        PumpUntil([] { return false; }, 200);
    };
    const auto speakDesk = [&] {
        deskSpeak.push_back(Measure(
            sink.monitor(),
            [&](SinkRecorder &recorder) {
                const double t0 = double(recorder.elapsedMs());
                desk->actSpchTTSClipExecute();
                return t0;
            },
            [&] {
                desk->actSpchStopExecute();
                PumpUntil([&] { return desk->Session().ReadType() == rtNone; }, 20000);
            }));
    };
    const auto start = [&](const QString &Program, const QStringList &Arguments,
                           std::vector<double> &Times, std::vector<double> &Kb) {
        QProcess browser;
        Times.push_back(StartUntilShown(browser, Program, Arguments));
        // Memory once the page has settled.
        PumpUntil([] { return false; }, 1000);
        Kb.push_back(ResidentKb(browser.processId()));
        End(browser);
    };
    // One unmeasured round of each warms the voices, the stream and the file cache.
    speakDesk();
    speakBand();
    deskSpeak.clear();
    bandSpeaking.clear();
    for (int i = 0; i < runs; ++i) {
        if (i % 2) {
            speakDesk();
            speakBand();
            askPage();
            start(bare, { page }, bareStart, bareKb);
            start(host, { u"--page"_s, page }, hostStart, hostKb);
        } else {
            askPage();
            speakBand();
            speakDesk();
            start(host, { u"--page"_s, page }, hostStart, hostKb);
            start(bare, { page }, bareStart, bareKb);
        }
    }
    desk.reset();
    mssPron.reset();
    FinalizeCommonLibrary();
    for (const auto *values : { &bandSpeaking, &deskSpeak, &hostShare, &hostStart, &bareStart }) {
        if (std::any_of(values->begin(), values->end(), [](double v) { return v < 0; })) {
            std::fprintf(stderr, "a run never spoke or never showed the page\n");
            return 1;
        }
    }
    std::printf("runs: %d, page text %lld characters\n", runs, static_cast<long long>(text.size()));
    std::printf("band Speak to first sound (median): %.1f ms\n", Median(bandSpeaking));
    std::printf("orvdesk Speak Clipboard to first sound (median): %.1f ms\n", Median(deskSpeak));
    std::printf("ratio band/orvdesk: %.2f\n", Median(bandSpeaking) / Median(deskSpeak));
    std::printf("of which the browser answering the band's questions about the page (median): "
                "%.1f ms\n",
                Median(hostShare));
    std::printf("browser start to page shown (median): %.1f ms\n", Median(hostStart));
    std::printf("bare web view start to page shown (median): %.1f ms\n", Median(bareStart));
    std::printf("ratio browser/bare view: %.2f\n", Median(hostStart) / Median(bareStart));
    std::printf("resident memory: browser with band %.0f kB, bare view %.0f kB, band over bare "
                "view %.0f kB\n",
                Median(hostKb), Median(bareKb), Median(hostKb) - Median(bareKb));
    return 0;
}
