#include "BandProgram.h"
#include "BandRow.h"
#include "BrowserWindow.h"
#include "CaseName.h"
#include "EngineSandbox.h"
#include "EventPump.h"
#include "LibraryBytes.h"
#include "MapWatch.h"
#include "RunningHost.h"
#include "SinkRecorder.h"
#include "WaveHeader.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Seconds of audio in a WAVE or MP3 file as sox reads it; 0 when it is none.
double Seconds(const QString &file)
{
    int code = 0;
    return SinkRunTool(u"soxi"_s, { u"-D"_s, file }, &code).trimmed().toDouble();
}

class BandHostE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(QFile::exists(QStringLiteral(ORV_BIN_DIR "orvband.so")));
        ASSERT_TRUE(program.isValid());
    }

    // Reads a page into a WAVE file with automatic naming; the file's seconds.
    double waveOf(const QString &page, const QStringList &more = {})
    {
        QDir(program.outputFolder()).removeRecursively();
        QDir().mkpath(program.outputFolder());
        const BandProgram::Run run
            = BandProgram::run(QStringList { u"--page"_s, BandProgram::page(page), u"--invoke"_s,
                                             u"wav"_s, u"--quit-when-idle"_s }
                               + more);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList files = QDir(program.outputFolder()).entryList({ u"*.wav"_s });
        EXPECT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        return files.isEmpty() ? 0
                               : readWaveHeader(program.outputFolder() + u'/' + files[0]).seconds();
    }

    BandProgram program;
};

} // namespace

TEST_F(BandHostE2E, SpeakIsHeardOnTheSoundServer)
{
    if (!SinkRecorder::serverAvailable())
        GTEST_SKIP() << "needs a PulseAudio server";
    PrivateSink sink;
    ASSERT_TRUE(sink.isValid());
    QTemporaryDir recordings;
    SinkRecorder recorder(recordings.filePath(u"heard.wav"_s), sink.monitor());
    ASSERT_TRUE(recorder.start());
    const BandProgram::Run run
        = BandProgram::run({ u"--page"_s, BandProgram::page(u"scripted.html"_s), u"--invoke"_s,
                             u"speak"_s, u"--quit-when-idle"_s });
    recorder.stop();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_GT(recorder.audibleSeconds(), 1.0);
}

// The page's source holds a long hidden paragraph and other words than its script leaves: a
// reading of the source would be many times longer than one of the same words set statically.
TEST_F(BandHostE2E, ReadingIsOfTheRenderedTextNotTheSource)
{
    const double scripted = waveOf(u"scripted.html"_s);
    const double plain = waveOf(u"plain.html"_s);
    ASSERT_GT(plain, 1.0);
    EXPECT_NEAR(scripted / plain, 1.0, 0.15);
}

TEST_F(BandHostE2E, SelectionAloneIsRead)
{
    const double whole = waveOf(u"plain.html"_s);
    const double selected
        = waveOf(u"plain.html"_s, { u"--select"_s, u"A second sentence follows here."_s });
    const double alone = waveOf(u"second.html"_s);
    ASSERT_GT(alone, 0.5);
    EXPECT_NEAR(selected / alone, 1.0, 0.15);
    EXPECT_LT(selected, 0.8 * whole);

    const BandProgram::Run missing = BandProgram::run(
        { u"--page"_s, BandProgram::page(u"plain.html"_s), u"--select"_s, u"Not in the page"_s,
          u"--invoke"_s, u"wav"_s, u"--quit-when-idle"_s });
    EXPECT_EQ(missing.exitCode, 2) << missing.errors.toStdString();
}

struct NamedOutput
{
    const char *name;
    QString invoke;
    QString extension;
};

class AutomaticNaming : public BandHostE2E, public testing::WithParamInterface<NamedOutput>
{
};

// Each reading is named after the page's title; a second one never replaces the first.
TEST_P(AutomaticNaming, WritesTitleFilesAndNeverReplacesOne)
{
    const QString first = program.outputFolder() + u"/Plain page."_s + GetParam().extension;
    const QString second = program.outputFolder() + u"/Plain page (2)."_s + GetParam().extension;
    const QStringList arguments { u"--page"_s, BandProgram::page(u"plain.html"_s), u"--invoke"_s,
                                  GetParam().invoke, u"--quit-when-idle"_s };
    BandProgram::Run run = BandProgram::run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_TRUE(QFile::exists(first))
        << QDir(program.outputFolder()).entryList().join(u' ').toStdString();
    const double seconds = Seconds(first);
    EXPECT_GT(seconds, 1.0);

    run = BandProgram::run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_DOUBLE_EQ(Seconds(first), seconds);
    // The MP3 step leaves no WAVE file behind.
    EXPECT_EQ(QDir(program.outputFolder()).entryList(QDir::Files).size(), 2)
        << QDir(program.outputFolder()).entryList().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(, AutomaticNaming,
                         testing::Values(NamedOutput { "Wave", u"wav"_s, u"wav"_s },
                                         NamedOutput { "Mp3", u"mp3"_s, u"mp3"_s }),
                         CaseName());

// A page whose title is only blanks has no title to name the file after: it is Temp.wav.
TEST_F(BandHostE2E, APageTitledOnlyWithBlanksNamesItsFileTemp)
{
    BandProgram::Run run = BandProgram::run({ u"--page"_s, BandProgram::page(u"blank-title.html"_s),
                                              u"--invoke"_s, u"wav"_s, u"--quit-when-idle"_s });
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(QDir(program.outputFolder()).entryList(QDir::Files), QStringList { u"Temp.wav"_s });
}

// "Zebra" and twelve "%" signs: ignoring "%" leaves two words; the correction turns "Zebra"
// into twelve words.
TEST_F(BandHostE2E, IgnoreCharactersAndCorrectionsApply)
{
    program.setOption(u"edtIgnoreChars.Text"_s, u"%"_s);
    program.setOption(
        u"0"_s, u"1;Zebra;one two three four five six seven eight nine ten eleven twelve;1;1"_s,
        u"PronunciationCorrections"_s);
    const double neither = waveOf(u"corrected.html"_s);
    program.setOption(u"chkIgnoreChars.Checked"_s, u"1"_s);
    const double ignoring = waveOf(u"corrected.html"_s);
    program.setOption(u"chkPronEditor.Checked"_s, u"1"_s);
    const double correcting = waveOf(u"corrected.html"_s);
    ASSERT_GT(neither, 1.0);
    EXPECT_LT(ignoring, 0.6 * neither);
    EXPECT_GT(correcting, 2.0 * ignoring);
}

// The band keeps its settings in the program folder's config.ini when the browser ends.
TEST_F(BandHostE2E, ConfigKeepsTheBandsKeysAfterExit)
{
    program.setOption(u"MiniIEBar"_s, u"1"_s, u"Switchs"_s);
    // No voice has this index: the band reads with its first voice, which is not its user's
    // choice, so the stored one stays for when that voice is back.
    program.setOption(u"VocIdx"_s, u"100000"_s, u"Numbers"_s);
    ASSERT_GT(waveOf(u"plain.html"_s), 1.0);
    const QString config = program.config();
    EXPECT_TRUE(config.contains(u"MiniIEBar=1"_s)) << config.toStdString();
    EXPECT_TRUE(config.contains(u"VocIdx=100000"_s)) << config.toStdString();
    EXPECT_TRUE(config.contains(u"chkAutoName.Checked=1"_s));
}

namespace {

// The first row of the page's red in the browser window's middle column, counted from the
// window's top; -1 while none shows.
int FirstRedRow(const QImage &screen, const QRect &window)
{
    const int x = window.center().x();
    for (int y = window.top(); y <= window.bottom() && y < screen.height(); ++y) {
        const QRgb pixel = screen.pixel(x, y);
        if (qRed(pixel) > 240 && qGreen(pixel) < 16 && qBlue(pixel) < 16)
            return y - window.top();
    }
    return -1;
}

QImage GrabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The browser showing the red page until the object goes; the window's place on the screen.
class RedPageBrowser
{
public:
    RedPageBrowser() { start(); }
    ~RedPageBrowser()
    {
        m_host.terminate();
        if (!m_host.waitForFinished(30000))
            m_host.kill();
        m_host.waitForFinished();
    }
    Q_DISABLE_COPY_MOVE(RedPageBrowser)

    // Waits until the browser's window shows the page's title; empty when it never does.
    [[nodiscard]] QRect window()
    {
        int code = 0;
        QString found;
        // A busy machine may take long to start the web engine.
        (void)pumpUntil(
            [&] {
                found = SinkRunTool(u"xdotool"_s,
                                    { u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                                      QString::number(m_host.processId()), u"--name"_s,
                                      u"Red page"_s },
                                    &code)
                            .trimmed();
                if ((code == 0 && !found.isEmpty()) || m_host.state() == QProcess::NotRunning)
                    return true;
                QThread::msleep(200);
                return false;
            },
            120000);
        if (m_host.state() == QProcess::NotRunning && !m_restarted) {
            // Seen once in a full run: the browser ended at start, right after another test's
            // browser. Say why, and give it one more start.
            std::cerr << "orvbandhost ended at start (exit " << m_host.exitCode()
                      << "): " << m_host.readAllStandardError().constData() << std::endl;
            m_restarted = true;
            start();
            return window();
        }
        if (code != 0 || found.isEmpty())
            return {};
        const QString shell = SinkRunTool(
            u"xdotool"_s, { u"getwindowgeometry"_s, u"--shell"_s, found.split(u'\n').constFirst() },
            &code);
        const auto value = [&](const QString &name) {
            return QRegularExpression(name + u"=(\\d+)"_s).match(shell).captured(1).toInt();
        };
        return { value(u"X"_s), value(u"Y"_s), value(u"WIDTH"_s), value(u"HEIGHT"_s) };
    }

private:
    void start()
    {
        m_host.start(QStringLiteral(ORV_BIN_DIR "orvbandhost"),
                     { u"--page"_s, BandProgram::page(u"red.html"_s) });
    }

    QProcess m_host;
    bool m_restarted = false;
};

} // namespace

// On the screen, the band's toolbar stands between the browser's own bar and the page: the
// page starts lower by at least the band's height, and that strip is drawn, not empty.
TEST_F(BandHostE2E, ScreenShowsTheBandsToolbarAboveThePage)
{
    QImage withBand;
    QRect window;
    int bandPage = -1;
    {
        RedPageBrowser browser;
        window = browser.window();
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(pumpUntil(
            [&] { return (bandPage = FirstRedRow(withBand = GrabScreen(), window)) >= 0; }, 60000));
    }
    program.unregisterBand();
    int plainPage = -1;
    {
        RedPageBrowser browser;
        const QRect plainWindow = browser.window();
        ASSERT_FALSE(plainWindow.isEmpty());
        ASSERT_TRUE(pumpUntil(
            [&] { return (plainPage = FirstRedRow(GrabScreen(), plainWindow)) >= 0; }, 60000));
    }
    ASSERT_GE(bandPage - plainPage, 22);
    QSet<QRgb> colours;
    for (int y = window.top() + plainPage; y < window.top() + bandPage; ++y) {
        for (int x = window.left(); x <= window.right() && x < withBand.width(); ++x)
            colours.insert(withBand.pixel(x, y));
    }
    EXPECT_GE(colours.size(), 3);
}

namespace {

// The processes running the program file `path`.
QList<qint64> ProcessesOf(const QString &path)
{
    QList<qint64> found;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(u"/proc/"_s + entry + u"/exe"_s).symLinkTarget() == path)
            found.append(pid);
    }
    return found;
}

} // namespace

// The band's launch button starts orvdesk from the band's own program folder; pressed again,
// the running one is brought forward instead of a second one staying.
TEST_F(BandHostE2E, LaunchButtonStartsOrvdeskFromTheProgramFolder)
{
    const QString desk = program.folder() + u"/orvdesk"_s;
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BIN_DIR "orvdesk"), desk));
    TurnEngineSandboxOffForRoot();
    auto window = std::make_unique<TBrowserWindow>();
    ASSERT_EQ(window->bandRow()->LoadBands(), 1);
    window->show();
    auto *launch = window->findChild<QToolButton *>(u"tbORVDESK"_s);
    ASSERT_TRUE(launch);
    launch->click();
    EXPECT_TRUE(pumpUntil([&] { return ProcessesOf(desk).size() == 1; }, 60000));
    launch->click();
    // The second start hands over to the running one and ends: one orvdesk stays. (A second
    // start while the first is still starting may be the one that stays.)
    pumpFor(5000);
    EXPECT_EQ(ProcessesOf(desk).size(), 1);
    window.reset();
    for (const qint64 pid : ProcessesOf(desk))
        ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(pumpUntil([&] { return ProcessesOf(desk).isEmpty(); }, 30000));
}

namespace {

// The band's log of a folder ends with its closing line, written when the library ended.
bool LogEndsWhole(const QString &folder)
{
    QFile file(folder + u"/orvband.log"_s);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() % 2 != 0)
        return false;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                            bytes.size() / 2);
    return text.endsWith(u"End of log\r\n"_s);
}

struct CloseMoment
{
    // The page: a fixture, or empty for one of 5 MB made for the test.
    QString page;
    QString title;
    // After Speak, at most: the close may come later on a busy machine.
    int afterMs;
};

} // namespace

// However far the band got with its reading (waiting for a busy page's text, fetching a large
// page's, speaking), closing the browser's window ends it normally: the band closed after
// its reading, its log ending with its closing line.
TEST_F(BandHostE2E, ClosingWhileTheBandReadsEndsTheBrowserCleanly)
{
    QTemporaryDir pages;
    const QString large = pages.filePath(u"large.html"_s);
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Large page</title>"
                   "</head><body>\n");
        const QByteArray paragraph
            = "<p>A sentence of a page too long to fetch at once, and then another one.</p>\n";
        for (qsizetype written = 0; written < 5 * 1024 * 1024; written += paragraph.size())
            file.write(paragraph);
        file.write("</body></html>\n");
    }
    std::vector<CloseMoment> moments;
    for (const int ms : { 0, 300, 700, 1200, 1500, 2000, 2500, 3000, 4000, 6000 })
        moments.push_back({ BandProgram::page(u"busy.html"_s), u"Busy page"_s, ms });
    for (const int ms : { 0, 100, 200, 250, 300, 400, 500, 700, 1000, 1500 })
        moments.push_back({ large, u"Large page"_s, ms });
    for (const CloseMoment &moment : moments) {
        SCOPED_TRACE(moment.title.toStdString() + ", closed " + std::to_string(moment.afterMs)
                     + " ms after Speak");
        QFile::remove(program.folder() + u"/orvband.log"_s);
        RunningHost host({ u"--page"_s, moment.page, u"--invoke"_s, u"speak"_s });
        const quint32 window = host.window(moment.title);
        ASSERT_NE(window, 0u) << host.errors().toStdString();
        ASSERT_TRUE(host.waitForOutput(u"page shown"_s)) << host.errors().toStdString();
        QThread::msleep(moment.afterMs);
        ASSERT_TRUE(RunningHost::requestClose(window)) << host.errors().toStdString();
        EXPECT_EQ(host.finish(), 0) << host.errors().toStdString();
        EXPECT_TRUE(LogEndsWhole(program.folder()));
    }
}

// The browser's window is made once: the window a screen reader takes at first sight is still
// the browser's window once the page is shown. Watched over several starts, as the engine's
// drawing surface comes at a moment of its own.
TEST_F(BandHostE2E, TheWindowShownFirstIsTheWindowThatStays)
{
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        TMapWatch watch;
        ASSERT_TRUE(watch.IsValid());
        RunningHost host({ u"--page"_s, BandProgram::page(u"plain.html"_s) });
        const TMapWatch::TMapped first = watch.WaitMapped(host.pid(), 180000);
        ASSERT_GE(first.seenNs, 0) << "no window was shown: " << host.errors().toStdString();
        EXPECT_EQ(host.window(u"Plain page"_s), first.window) << host.errors().toStdString();
    }
}

// The end signals close the browser as closing its window does: the band writes its settings
// (here the documents folder, a first-run default config.ini has no value for) and the program
// ends normally.
TEST_F(BandHostE2E, EndSignalsCloseTheBrowserAsItsWindowDoes)
{
    const QString documents = u"edtDocDir.Text="_s + program.folder() + u"/Documents/"_s;
    for (const int number : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(number));
        program.setOption(u"edtDocDir.Text"_s, QString());
        RunningHost host({ u"--page"_s, BandProgram::page(u"plain.html"_s) });
        ASSERT_TRUE(host.waitForOutput(u"page shown"_s)) << host.errors().toStdString();
        ASSERT_EQ(::kill(pid_t(host.pid()), number), 0);
        EXPECT_EQ(host.finish(), 0) << host.errors().toStdString();
        const QString config = program.config();
        EXPECT_TRUE(config.contains(documents)) << config.toStdString();
        EXPECT_TRUE(LogEndsWhole(program.folder()));
    }
}

// A band library cut short by an interrupted copy is refused with the reason; the browser
// runs on without it.
TEST_F(BandHostE2E, DamagedBandLibraryIsRefused)
{
    ASSERT_TRUE(WriteCutLibrary(QStringLiteral(ORV_BIN_DIR "orvband.so"), program.library()));
    const BandProgram::Run run = BandProgram::run(
        { u"--page"_s, BandProgram::page(u"plain.html"_s), u"--quit-when-idle"_s });
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(u"is refused"_s) && run.errors.contains(u"cut short"_s))
        << run.errors.toStdString();
}

// A page whose server never answers never finishes loading: a run without a user still ends,
// saying so.
TEST_F(BandHostE2E, RunWithoutAUserEndsOnAPageThatNeverLoads)
{
    // Connections wait unanswered in the listening socket's queue.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const BandProgram::Run run
        = BandProgram::run({ u"--page"_s, u"http://127.0.0.1:%1/"_s.arg(silent.serverPort()),
                             u"--invoke"_s, u"speak"_s, u"--quit-when-idle"_s });
    EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(u"did not finish loading"_s)) << run.errors.toStdString();
}

// While the page is slow to give its text, the band's commands wait and the band shows it is
// working: a second press starts no second reading.
TEST_F(BandHostE2E, SpeakWaitsWhileThePageGivesItsText)
{
    TurnEngineSandboxOffForRoot();
    auto window = std::make_unique<TBrowserWindow>();
    ASSERT_EQ(window->bandRow()->LoadBands(), 1);
    window->show();
    bool loaded = false;
    QObject::connect(window->page(), &QWebEnginePage::loadFinished, window.get(),
                     [&](bool ok) { loaded = ok; });
    window->Navigate(BandProgram::page(u"plain.html"_s));
    ASSERT_TRUE(pumpUntil([&] { return loaded; }, 180000));

    // The page's script keeps it busy: the band's question waits behind it.
    window->page()->runJavaScript(u"const end = Date.now() + 3000; while (Date.now() < end);"_s);
    auto *band = window->findChild<QWidget *>(u"BandForm"_s);
    auto *toWave = window->findChild<QAction *>(u"actTTW"_s);
    auto *speak = window->findChild<QAction *>(u"actTTS"_s);
    auto *stop = window->findChild<QAction *>(u"actStop"_s);
    ASSERT_TRUE(band && toWave && speak && stop);
    struct
    {
        bool seen = false;
        bool speakEnabled = true;
        bool waveEnabled = true;
        Qt::CursorShape cursor = Qt::ArrowCursor;
    } during;
    // Runs while the band waits for the page's text: the second press.
    QTimer::singleShot(0, window.get(), [&] {
        during = { true, speak->isEnabled(), toWave->isEnabled(), band->cursor().shape() };
        toWave->trigger();
    });
    toWave->trigger();
    EXPECT_TRUE(during.seen);
    EXPECT_FALSE(during.speakEnabled);
    EXPECT_FALSE(during.waveEnabled);
    EXPECT_EQ(during.cursor, Qt::BusyCursor);
    ASSERT_TRUE(pumpUntil([&] { return speak->isEnabled() && !stop->isEnabled(); }, 180000));
    EXPECT_EQ(band->cursor().shape(), Qt::ArrowCursor);
    const QStringList files = QDir(program.outputFolder()).entryList({ u"*.wav"_s });
    EXPECT_EQ(files.size(), 1) << files.join(u' ').toStdString();
}
