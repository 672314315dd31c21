#include "CaseName.h"
#include "DeskDocuments.h"
#include "DeskWindowE2E.h"
#include "EventPump.h"
#include "FormMain.h"
#include "Pronunciation.h"
#include "RealVoices.h"
#include "SinkRecorder.h"
#include "SwellingCorrection.h"
#include "TempRegistry.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxMemo.h"
#include "VxPageControl.h"
#include "Watchdogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A whole reading by a real voice may take this long.
constexpr int ReadingMs = 120000;

// Runs a tool to its end and returns what it printed on both channels.
QString RunTool(const QString &Program, const QStringList &Args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Program, Args);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromLocal8Bit(process.readAll());
}

// Seconds of audio in a WAVE or MP3 file, as sox reads it.
double Seconds(const QString &File)
{
    return RunTool(u"soxi"_s, { u"-D"_s, File }).trimmed().toDouble();
}

// The loudest sample of a recording, 0 for silence.
double MaxAmplitude(const QString &File)
{
    const QString stat = RunTool(u"sox"_s, { File, u"-n"_s, u"stat"_s });
    const QRegularExpressionMatch m
        = QRegularExpression(u"Maximum amplitude:\\s+([-0-9.]+)"_s).match(stat);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// The main window over a program folder holding the shipped sample documents.
class DeskE2E : public DeskWindowE2E
{
protected:
    void beforeStart() override
    {
        const QString samples = QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data/Documents"_s;
        QDir().mkpath(path(u"Documents"_s));
        for (const QString &name : QDir(samples).entryList(QDir::Files))
            QFile::copy(samples + u"/"_s + name, path(u"Documents/"_s + name));
    }

    QString outputFolder()
    {
        const QString out = path(u"Output"_s);
        SetOptStr(u"edtOutDir"_s, out);
        SetOptChk(u"chkAutoName"_s, true);
        return out;
    }
};

// The word starts of a text in order, where the caret may stand while it is read.
QList<int> WordStarts(const QString &Text)
{
    QList<int> starts;
    const QRegularExpression word(u"\\w+"_s);
    for (auto it = word.globalMatch(Text); it.hasNext();)
        starts.append(int(it.next().capturedStart()));
    return starts;
}

// Where each of `Count` sounds starts in a recording (SinkRecorder's: 16-bit stereo), in
// seconds from its first frame: the starts after the `Count` longest quiet stretches, the
// quiet before the first sound included. A pause between sentences is longer than any
// within a word, so with one word a sentence these are the words' onsets.
std::vector<double> SoundOnsets(const QString &File, size_t Count)
{
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    if (data < 0)
        return {};
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData() + data + 8);
    const qint64 count = (bytes.size() - (data + 8)) / qint64(sizeof(qint16));
    const int channels = SinkRecorder::channels();
    // 5 ms windows, loud when a sample passes 2% of full scale: far above the null sink's
    // digital silence, below the quietest word start of either voice.
    constexpr int PerSecond = 200;
    const int window = SinkRecorder::rate() / PerSecond;
    const qint64 windows = count / channels / window;
    struct TStart
    {
        qint64 quietBefore = 0;
        qint64 at = 0;
    };
    std::vector<TStart> starts;
    qint64 quiet = 0;
    for (qint64 i = 0; i < windows; ++i) {
        const qint16 *first = samples + i * window * channels;
        const bool loud = std::any_of(first, first + window * channels,
                                      [](qint16 sample) { return std::abs(sample) > 655; });
        if (loud && (quiet > 0 || i == 0))
            starts.push_back({ starts.empty() ? windows : quiet, i });
        quiet = loud ? 0 : quiet + 1;
    }
    std::stable_sort(starts.begin(), starts.end(), [](const TStart &a, const TStart &b) {
        return a.quietBefore > b.quietBefore;
    });
    starts.resize(std::min(starts.size(), Count));
    std::vector<double> onsets;
    for (const TStart &start : starts)
        onsets.push_back(double(start.at) / PerSecond);
    std::sort(onsets.begin(), onsets.end());
    return onsets;
}
} // namespace

// Speak from the keyboard is heard on the sound server, the caret sits on the spoken word at
// every moment (past a correction that lengthens the first word and past the paragraph
// break), the word is scrolled into a window too small for the text, and Stop gives the
// document back for editing.
TEST_F(DeskE2E, SpeakIsHeardAndTheCaretFollowsTheWords)
{
    SetOptChk(u"chkPronEditor"_s, true);
    *mssPron = QStringList { u"1;Welcome;Well come;0;1"_s };
    TfrmMain &w = show();
    w.resize(420, 300);
    ASSERT_EQ(w.Docs().DocCnt(), 3);
    ASSERT_EQ(w.Docs().DocIdx(), 0);
    TMemo *editor = w.CurEditor();
    // Large print, as many listeners use: the text runs far below the editor's bottom.
    QFont large = editor->font();
    large.setPixelSize(36);
    editor->setFont(large);
    const QString text = editor->Text();
    const QList<int> starts = WordStarts(text);
    const int paragraph = int(text.indexOf(u"Orvanta reads"_s));
    const int farDown = int(text.indexOf(u"To stop"_s));

    QList<int> carets;
    QList<int> hidden;
    QObject context;
    QObject::connect(w.tmrWord, &QTimer::timeout, &context, [&] {
        // Nothing is selected until the first word is heard.
        if (w.Session().ReadType() != rtDoc || (carets.isEmpty() && editor->SelLength() == 0))
            return;
        const int at = editor->SelStart();
        if (!carets.isEmpty() && carets.last() == at)
            return;
        carets.append(at);
        EXPECT_EQ(editor->SelLength(), 1) << "at " << at;
        const QRect shown = editor->characterRect(at);
        if (shown.isEmpty() || !editor->viewport()->rect().contains(shown))
            hidden.append(at);
    });

    const QString recording = path(u"heard.wav"_s);
    SinkRecorder monitor(recording, u"nullsink.monitor"_s);
    ASSERT_TRUE(monitor.start());
    RunTool(u"xdotool"_s, { u"key"_s, u"--clearmodifiers"_s, u"ctrl+alt+z"_s });
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtDoc; }, 10000));
    EXPECT_TRUE(editor->isReadOnly());
    ASSERT_TRUE(pumpUntil([&] { return !carets.isEmpty() && carets.last() > farDown; }, ReadingMs));
    w.actSpchStop->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 10000));
    monitor.stop();

    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_GE(carets.size(), 5);
    for (int at : std::as_const(carets))
        EXPECT_TRUE(starts.contains(at))
            << "caret at " << at << " inside \"" << text.mid(at - 5, 12).toStdString() << "\"";
    EXPECT_TRUE(std::is_sorted(carets.cbegin(), carets.cend()));
    EXPECT_TRUE(
        std::any_of(carets.cbegin(), carets.cend(), [&](int At) { return At > paragraph; }));
    EXPECT_EQ(hidden, QList<int>()) << "spoken words out of sight";
    EXPECT_GT(MaxAmplitude(recording), 0.05);
}

// Corrections that swell a letter into a megabyte of text, alone or ten reading one another's,
// over a document without a sentence end, read by espeak-ng into the sound server: the reading
// is heard, memory stays within a bound however long it goes on, Stop ends it, and the window
// closes while it is read. A step that would take memory past the bound or hang ends the test.
TEST_F(DeskE2E, CorrectionsThatSwellTheTextAreReadAPieceAtATime)
{
    usePrivateSink();
    const QString text = RunOnText(40 * 1024);
    const QString swelling = SwellingRecord(1024 * 1024);
    SetOptChk(u"chkPronEditor"_s, true);
    constexpr long BoundKb = 300 * 1024;
    for (const int count : { 1, 10 }) {
        *mssPron = QStringList(count, swelling);
        TfrmMain &w = show();
        const int voice = FirstVoiceOf(w.Session().Speech(), sapi5);
        if (voice < 0)
            GTEST_SKIP() << "no espeak-ng voice";
        w.Session().Voices().setVoiceIndex(voice);
        w.CurEditor()->SetText(text);
        w.CurEditor()->SetModified(false);
        const auto idle = [&w] { return w.Session().ReadType() == rtNone; };
        MemoryWatch watch(BoundKb, "reading corrections that swell the text");
        {
            SinkRecorder recorder(path(u"swell%1.wav"_s.arg(count)), monitor());
            ASSERT_TRUE(recorder.start());
            w.actSpchTTS->trigger();
            ASSERT_TRUE(pumpUntil([&w] { return w.Session().Speech().Position() > 0; }, 30000))
                << "nothing heard with " << count;
            // The reading goes on a while: whatever it keeps is held by now.
            pumpFor(3000);
            w.actSpchStop->trigger();
            ASSERT_TRUE(pumpUntil(idle, 10000)) << "Stop did not end the reading";
            recorder.stop();
            EXPECT_GT(MaxAmplitude(recorder.file()), 0.05) << count;
        }
        w.actSpchTTS->trigger();
        ASSERT_TRUE(pumpUntil([&w] { return w.Session().Speech().Position() > 0; }, 30000));
        {
            const StepDeadline deadline(30000, "closing the window while it reads");
            w.close();
            window.reset();
        }
        EXPECT_LT(watch.peakKb(), BoundKb) << count;
    }
}

// Pause holds the speech where it is and Resume carries on; Forward skips to a later sentence.
TEST_F(DeskE2E, PauseHoldsAndForwardSkipsASentence)
{
    TfrmMain &w = show();
    const TVxSpeech &speech = w.Session().Speech();
    int sapi5 = -1;
    for (int i = 0; i < speech.EngineCount() && sapi5 < 0; ++i)
        if (speech.GetSAPIVersion(i) == ::sapi5
            && speech.Engines().at(i).Name.startsWith(u"English"_s))
            sapi5 = i;
    if (sapi5 < 0)
        GTEST_SKIP() << "no voice that skips sentences";
    w.Session().Voices().setVoiceIndex(sapi5);
    AppConfig->SetInt(u"spnJump.Value"_s, 1, u"frmOptions"_s);
    TMemo *editor = w.CurEditor();
    const QString text = editor->Text();

    w.actSpchTTS->trigger();
    ASSERT_TRUE(pumpUntil([&speech] { return speech.Position() > 0; }, ReadingMs));
    w.actSpchPau->trigger();
    ASSERT_TRUE(speech.Paused());
    const quint32 held = speech.Position();
    pumpFor(1500);
    EXPECT_EQ(speech.Position(), held);
    w.actSpchPau->trigger();
    ASSERT_TRUE(pumpUntil([&speech, held] { return speech.Position() > held; }, ReadingMs));

    // From the first sentence, one sentence forward lands past the start of the second.
    const int third = int(text.indexOf(u"Type or paste"_s));
    w.actSpchFwd->trigger();
    ASSERT_TRUE(pumpUntil([&] { return editor->SelStart() >= third; }, 30000))
        << "caret at " << editor->SelStart();
    w.actSpchStop->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 10000));
}

// Speak to File with automatic names writes one playable file per document, with the
// continuation to the next documents, and ends; MP3 is as long as the WAVE of the same text.
TEST_F(DeskE2E, SpeakToFileWritesEachDocumentOnce)
{
    TfrmMain &w = show();
    const QString out = outputFolder();
    SetOptChk(u"chkAutoNext"_s, true);
    w.actSpchTTF->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, ReadingMs));
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList { u"Sample1.wav"_s, u"Sample2.wav"_s, u"Sample3.wav"_s }));
    const double wave = Seconds(out + u"/Sample1.wav"_s);
    EXPECT_GT(wave, 10.0);
    EXPECT_GT(MaxAmplitude(out + u"/Sample1.wav"_s), 0.05);

    SetOptChk(u"chkAutoNext"_s, false);
    AppConfig->SetInt(u"cboOutFmt.ItemIndex"_s, 1, u"frmOptions"_s);
    w.pcMain->setCurrentIndex(0);
    w.actSpchTTF->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, ReadingMs));
    const QString mp3 = out + u"/Sample1.mp3"_s;
    ASSERT_TRUE(QFileInfo::exists(mp3));
    EXPECT_NEAR(Seconds(mp3), wave, wave * 0.05);
    EXPECT_EQ(QDir(out).entryList({ u"*.tmp"_s }, QDir::Files), QStringList());
}

// A pipe and a link leading out of the folder under the document's names take them: Speak to
// File writes the next free name, never waits on the pipe, and writes nothing outside.
TEST_F(DeskE2E, SpeakToFilePassesOverAPipeAndALink)
{
    TfrmMain &w = show();
    const QString out = outputFolder();
    const QString outside = path(u"Outside"_s);
    ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(outside));
    ASSERT_EQ(::mkfifo(QFile::encodeName(out + u"/Sample1.wav"_s).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(outside + u"/planted.wav"_s, out + u"/Sample1 (2).wav"_s));
    w.actSpchTTF->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, ReadingMs));
    EXPECT_GT(Seconds(out + u"/Sample1 (3).wav"_s), 10.0);
    EXPECT_FALSE(QFileInfo(out + u"/Sample1.wav"_s).isFile());
    EXPECT_TRUE(QDir(outside).isEmpty());
}

// A voice of one family: "SAPI 5" is espeak-ng's American English, "SAPI 4" the first flite
// voice.
struct TFamilyCase
{
    const char *name;
    TSAPIVersion family;
};

class DeskE2EHeard : public DeskE2E, public testing::WithParamInterface<TFamilyCase>
{
};

// Ten one-word sentences, read from the keyboard twice: every word is selected while it is
// heard, from the first to the last, its selection appearing close to its sound's onset on
// the monitor. The second reading plays into a stream that waited idle after the first.
// Selection and sound are placed on the recorder's clock: the selection by sampling it, the
// sound by when the recording's frames arrived.
TEST_P(DeskE2EHeard, EachWordIsSelectedWhileItIsHeard)
{
    PrivateSink sink;
    ASSERT_TRUE(sink.isValid());
    TfrmMain &w = show();
    const TVxSpeech &speech = w.Session().Speech();
    int voice = -1;
    for (int i = 0; i < speech.EngineCount() && voice < 0; ++i)
        if (GetParam().family == sapi5 && speech.GetSAPIVersion(i) == sapi5
            && speech.Engines().at(i).Name == u"English (America)"_s)
            voice = i;
    if (voice < 0)
        voice = FirstVoiceOf(speech, GetParam().family);
    if (voice < 0)
        GTEST_SKIP() << "no voice of this family";
    w.Session().Voices().setVoiceIndex(voice);
    const QString text = u"Apple. Banana. Cherry. Damson. Elderberry. Fig. Grape. Hazelnut. "
                         u"Kiwi. Lemon."_s;
    TMemo *editor = w.CurEditor();
    editor->SetText(text);
    const QList<int> words = WordStarts(text);
    constexpr int Readings = 2;

    struct TShown
    {
        qint64 ms = 0;
        int reading = 0;
        int at = 0;
    };
    std::vector<TShown> shown;
    int reading = 0;
    SinkRecorder monitor(path(u"heard.wav"_s), sink.monitor());
    ASSERT_TRUE(monitor.start());
    QObject context;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, &context, [&] {
        monitor.track();
        if (w.Session().ReadType() == rtDoc && editor->SelLength() > 0)
            shown.push_back({ monitor.elapsedMs(), reading, editor->SelStart() });
    });
    sampler.start(10);
    for (reading = 0; reading < Readings; ++reading) {
        pumpFor(2000);
        editor->SetSelStart(0);
        RunTool(u"xdotool"_s, { u"key"_s, u"--clearmodifiers"_s, u"ctrl+alt+z"_s });
        ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtDoc; }, 10000));
        ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, ReadingMs));
    }
    sampler.stop();
    monitor.stop();

    const size_t heardWords = size_t(words.size()) * Readings;
    const std::vector<double> onsets = SoundOnsets(monitor.file(), heardWords);
    ASSERT_EQ(onsets.size(), heardWords) << "sounds apart by silence";
    std::vector<double> late;
    for (size_t i = 0; i < heardWords; ++i) {
        const int read = int(i) / int(words.size());
        const int at = words[qsizetype(i) % words.size()];
        const auto first = std::find_if(shown.cbegin(), shown.cend(), [&](const TShown &s) {
            return s.reading == read && s.at == at;
        });
        const double heard = monitor.firstFrameMs() + onsets[i] * 1000.0;
        if (first == shown.cend()) {
            ADD_FAILURE() << "never selected: word " << i << ", heard at " << heard << " ms";
            continue;
        }
        late.push_back(std::abs(double(first->ms) - heard) / 1000.0);
        EXPECT_LE(late.back(), 0.5)
            << "word " << i << " selected at " << first->ms << " ms, heard at " << heard << " ms";
    }
    ASSERT_FALSE(late.empty());
    std::sort(late.begin(), late.end());
    EXPECT_LE(late[late.size() / 2], 0.2) << "median distance of selection and sound";
}

INSTANTIATE_TEST_SUITE_P(Families, DeskE2EHeard,
                         testing::Values(TFamilyCase { "espeak", sapi5 },
                                         TFamilyCase { "flite", sapi4 }),
                         CaseName());
