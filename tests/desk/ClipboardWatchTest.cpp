#include "ClipboardWatcher.h"
#include "FormPrompt.h"
#include "NullAudioDevice.h"
#include "SpeakSupport.h"
#include "TestLog.h"
#include "VxApp.h"
#include "VxClipMon.h"
#include "VxClipText.h"
#include "VxConfig.h"
#include "VxImageList.h"
#include "VxTray.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

enum { Read, New, Append, Nothing };

void Copy(const QString &Text)
{
    QGuiApplication::clipboard()->setText(Text);
}

QString Spoken(TfrmMain &W)
{
    return W.Session().Speech().Text().join(u'\n');
}

// Watching on with the given action and no prompt; a real voice speaking at real-time pace.
class ClipboardWatch : public testing::Test
{
protected:
    TfrmMain &open(int Action, const QStringList &Names = {}, const QStringList &Texts = {})
    {
        SetOptChk(u"chkWatchClipboard"_s, true);
        AppConfig->SetInt(u"cboDefAction.ItemIndex"_s, Action, u"frmOptions"_s);
        return fx.openTexts(Names, Texts);
    }

    // Copies Text and waits until the watcher has handled the change, whatever it made of it.
    bool copyAndHandle(TfrmMain &W, const QString &Text)
    {
        QSignalSpy handled(W.cmMain.get(), &TClipboardMonitor::OnClipboardChange);
        Copy(Text);
        return pumpUntil([&handled] { return handled.count() > 0 && !AppClipboard->IsReading(); },
                         10000);
    }

    // Copies Text and waits until the watcher has seen it: it became the last clipboard text.
    bool copyAndWait(TfrmMain &W, const QString &Text)
    {
        Copy(Text);
        return pumpUntil([&] { return W.ClipWatcher().Filter().LastClipText() == Text; }, 10000);
    }

    SpeakFixture fx;
};

} // namespace

// New opens the next untitled document holding the text, modified, so closing it asks.
TEST_F(ClipboardWatch, NewOpensAnUntitledModifiedDocument)
{
    TfrmMain &w = open(New, { u"a.txt"_s }, { u"kept"_s });
    ASSERT_TRUE(copyAndWait(w, u"copied words\nand a line"_s));
    ASSERT_EQ(w.Docs().DocCnt(), 2);
    EXPECT_EQ(w.Docs().DocIdx(), 1);
    EXPECT_TRUE(w.Docs().FileName(1).startsWith(u"Untitled"_s));
    EXPECT_EQ(w.CurEditor()->Text(), u"copied words\nand a line"_s);
    EXPECT_TRUE(w.Docs().IsMdf(1));
    EXPECT_EQ(w.GetEditor(0)->Text(), u"kept"_s);

    QStringList asked;
    fx.answerBoxes(u"c"_s, &asked);
    w.Files().actFileCloseExecute();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(w.Docs().DocCnt(), 2);
}

// Append puts the text on lines of its own at the end; with no document nothing happens.
TEST_F(ClipboardWatch, AppendAddsLinesAtTheEnd)
{
    TfrmMain &w = open(Append, { u"a.txt"_s, u"b.txt"_s }, { u"first line"_s, u"ends\n"_s });
    ASSERT_TRUE(copyAndWait(w, u"two\r\nthree"_s));
    EXPECT_EQ(w.GetEditor(0)->Text(), u"first line\ntwo\nthree"_s);
    EXPECT_TRUE(w.Docs().IsMdf(0));
    EXPECT_FALSE(w.Docs().IsMdf(1));

    w.Docs().SetDocIdx(1);
    ASSERT_TRUE(copyAndWait(w, u"more"_s));
    EXPECT_EQ(w.GetEditor(1)->Text(), u"ends\nmore"_s);

    w.Docs().DelDoc(1);
    w.Docs().DelDoc(0);
    ASSERT_TRUE(copyAndWait(w, u"into nothing"_s));
    EXPECT_EQ(w.Docs().DocCnt(), 0);
}

// Watching off, or an ignored text, changes nothing and leaves the last text as it was.
TEST_F(ClipboardWatch, IgnoredCopiesDoNothing)
{
    TfrmMain &w = open(New);
    SetOptChk(u"chkIgnoreStart"_s, true);
    SetOptStr(u"edtIgnoreStart"_s, u"http://;https://"_s);
    SetOptChk(u"chkWatchClipboard"_s, false);
    ASSERT_TRUE(copyAndHandle(w, u"while not watching"_s));
    SetOptChk(u"chkWatchClipboard"_s, true);
    ASSERT_TRUE(copyAndHandle(w, u"https://example.org"_s));
    ASSERT_TRUE(copyAndWait(w, u"watched"_s));
    EXPECT_EQ(DocNames(w.Docs()), QStringList { w.Docs().FileName(0) });
    EXPECT_EQ(w.CurEditor()->Text(), u"watched"_s);
}

namespace {

// A sound card whose stream hangs while held: a writer waiting for room waits until released,
// whatever else happens to the stream, as with a sound server that stopped answering.
class HeldDevice final : public orv::audio::AudioDevice
{
public:
    struct THold
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = true;
        bool waiting = false;

        void release()
        {
            std::lock_guard lock(mutex);
            held = false;
            changed.notify_all();
        }
    };

    HeldDevice(orv::audio::AudioClock &Clock, THold &Hold)
        : m_inner(Clock)
        , m_hold(Hold)
    { }

    bool open(const orv::audio::PcmFormat &format) override { return m_inner.open(format); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    orv::audio::PcmFormat format() const override { return m_inner.format(); }
    qint64 writeSome(const char *data, qint64 size) override
    {
        return m_inner.writeSome(data, size);
    }
    void waitForProgress(qint64 playedFrame, bool orWritable) override
    {
        {
            std::unique_lock lock(m_hold.mutex);
            m_hold.waiting = m_hold.held;
            m_hold.changed.wait(lock, [this] { return !m_hold.held; });
        }
        m_inner.waitForProgress(playedFrame, orWritable);
    }
    void startPlaying() override { m_inner.startPlaying(); }
    qint64 writtenFrames() const override { return m_inner.writtenFrames(); }
    qint64 playedFrames() const override { return m_inner.playedFrames(); }
    void pause() override { m_inner.pause(); }
    void resume() override { m_inner.resume(); }
    bool isPaused() const override { return m_inner.isPaused(); }
    void reset() override { m_inner.reset(); }
    orv::audio::WaveOutVolume volume() const override { return m_inner.volume(); }
    void setVolume(const orv::audio::WaveOutVolume &volume) override { m_inner.setVolume(volume); }
    QString errorString() const override { return m_inner.errorString(); }

private:
    orv::audio::NullAudioDevice m_inner;
    THold &m_hold;
};

// A document read into a sound card that hangs until the test releases it: Read Now's wait for
// the reading to end lasts as long as the test likes.
class HeldWatch : public ClipboardWatch
{
protected:
    void TearDown() override
    {
        // The window's sound card refers to the hold: it closes first, released.
        hold.release();
        fx.window.reset();
    }

    // Opens the documents and reads the first until its sound hangs; null without an espeak-ng
    // voice.
    TfrmMain *readHeld(const QStringList &Texts)
    {
        static orv::audio::SteadyAudioClock clock;
        QStringList docs;
        for (int i = 0; i < Texts.size(); ++i)
            docs.append(fx.writeFile(u"doc%1.txt"_s.arg(i), Texts.at(i).toUtf8()));
        AppConfig->WriteStrings(u"Documents"_s, docs);
        SetOptChk(u"chkWatchClipboard"_s, false);
        fx.window = std::make_unique<TfrmMain>(
            nullptr, [this] { return std::make_unique<HeldDevice>(clock, hold); });
        if (!fx.selectVoice(sapi5))
            return nullptr;
        fx.window->actSpchTTS->trigger();
        EXPECT_TRUE(pumpUntil(
            [this] {
                std::lock_guard lock(hold.mutex);
                return hold.waiting;
            },
            10000));
        return fx.window.get();
    }

    HeldDevice::THold hold;
};

} // namespace

// Read Now stops the document being read and reads the text that passed the filters, even
// when the clipboard holds another text by the time the document has stopped; the document's
// reading does not go on afterwards. The sound hangs until the other text was copied, so the
// document stops only then.
TEST_F(HeldWatch, ReadNowStopsTheDocumentAndReadsTheTextThatPassed)
{
    SetOptChk(u"chkAutoNext"_s, true);
    SetOptChk(u"chkIgnoreStart"_s, true);
    SetOptStr(u"edtIgnoreStart"_s, u"http://"_s);
    TfrmMain *held = readHeld({ u"A long document. A long document."_s, u"The next one."_s });
    if (!held)
        GTEST_SKIP() << "no espeak-ng voice";
    TfrmMain &w = *held;

    // The copy arrives as watching's event would; a web address is copied while the document
    // stops, which the filters ignore and which must not be read in its place.
    ASSERT_TRUE(copyAndHandle(w, u"Words to read now."_s));
    SetOptChk(u"chkWatchClipboard"_s, true);
    w.ClipWatcher().ClipboardChange();
    QTimer inWait;
    QObject::connect(&inWait, &QTimer::timeout, &inWait, [&] {
        if (AppClipboard->IsReading())
            return;
        inWait.stop();
        Copy(u"http://example.org"_s);
        hold.release();
    });
    inWait.start(1);

    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtClipboard; }, 20000));
    EXPECT_EQ(Spoken(w), u"Words to read now."_s);
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 60000));
    pumpFor(300);
    EXPECT_EQ(w.Session().ReadType(), rtNone);
    EXPECT_EQ(w.Docs().DocIdx(), 0);
}

// A copy that arrives while Read Now waits for the document to stop replaces the waiting text:
// only the later one is read, once. The sound hangs until the second copy has been read, so
// the wait lasts that long.
TEST_F(HeldWatch, ACopyDuringReadNowsWaitReplacesTheWaitingText)
{
    SetOptChk(u"chkIgnoreSameClipboard"_s, true);
    TfrmMain *held = readHeld({ u"A long document. A long document."_s });
    if (!held)
        GTEST_SKIP() << "no espeak-ng voice";
    TfrmMain &w = *held;
    QStringList started;
    QObject context;
    QObject::connect(&w.Session(), &TReadingSession::readStarted, &context, [&] {
        if (w.Session().ReadType() == rtClipboard)
            started.append(Spoken(w));
    });

    ASSERT_TRUE(copyAndHandle(w, u"The first copy."_s));
    SetOptChk(u"chkWatchClipboard"_s, true);
    w.ClipWatcher().ClipboardChange();
    // Read Now's wait runs the event loop: the second copy is made and read there, then the
    // sound comes back.
    bool copied = false;
    QTimer inWait;
    QObject::connect(&inWait, &QTimer::timeout, &inWait, [&] {
        if (AppClipboard->IsReading())
            return;
        if (!copied) {
            copied = true;
            Copy(u"The second copy."_s);
            w.ClipWatcher().ClipboardChange();
            return;
        }
        inWait.stop();
        hold.release();
    });
    inWait.start(1);
    ASSERT_TRUE(pumpUntil([&started] { return !started.isEmpty(); }, 20000));
    pumpFor(500);
    EXPECT_EQ(started, QStringList { u"The second copy."_s }) << started.join(u'|').toStdString();
    EXPECT_EQ(w.ClipWatcher().Filter().LastClipText(), u"The second copy."_s);
}

// When the reading does not end, Read Now gives up after its bound with a line in the log and
// reads nothing; the reading ends once the sound comes back.
TEST_F(HeldWatch, ReadNowGivesUpWhenTheReadingDoesNotEnd)
{
    TfrmMain *held = readHeld({ u"A long document. A long document."_s });
    if (!held)
        GTEST_SKIP() << "no espeak-ng voice";
    TfrmMain &w = *held;

    ASSERT_TRUE(copyAndHandle(w, u"Never read."_s));
    SetOptChk(u"chkWatchClipboard"_s, true);
    w.ClipWatcher().ClipboardChange();
    ASSERT_TRUE(pumpUntil(
        [this] {
            return readLogText(fx.path(u"log.txt"_s)).contains(u"the copied text is not read"_s);
        },
        30000));
    EXPECT_EQ(w.Session().ReadType(), rtDoc);
    EXPECT_NE(Spoken(w), u"Never read."_s);

    hold.release();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 30000));
    EXPECT_NE(Spoken(w), u"Never read."_s);
}

// With the prompt on each copy is asked about in turn, a copy made while the prompt is open
// after the answer; Cancel keeps the text as the last one, so copying it again is a repeat.
TEST_F(ClipboardWatch, ThePromptAsksForEachCopyInTurn)
{
    TfrmMain &w = open(Read, { u"a.txt"_s }, { u"doc"_s });
    SetOptChk(u"chkPrompt"_s, true);
    SetOptChk(u"chkIgnoreSameClipboard"_s, true);
    AppConfig->SetInt(u"spnPromptDelay.Value"_s, 60, u"frmOptions"_s);
    QStringList answered;
    QObject waits;
    whenModal<TfrmPrompt>(
        [&](TfrmPrompt *p) {
            answered.append(QGuiApplication::clipboard()->text());
            Copy(u"copied meanwhile"_s);
            // The copy's event comes while this prompt is open; its own prompt only after.
            QTimer::singleShot(200, p, [&, p] {
                EXPECT_EQ(QApplication::activeModalWidget(), p);
                p->btnNew->click();
                whenModal<TfrmPrompt>(
                    [&](TfrmPrompt *second) {
                        answered.append(QGuiApplication::clipboard()->text());
                        second->btnAppend->click();
                    },
                    &waits);
            });
        },
        &waits);
    Copy(u"first copy"_s);
    ASSERT_TRUE(pumpUntil([&] { return answered.size() == 2 && w.Docs().DocCnt() == 2; }, 20000));
    EXPECT_EQ(answered, (QStringList { u"first copy"_s, u"copied meanwhile"_s }));
    EXPECT_EQ(w.GetEditor(1)->Text(), u"first copy\ncopied meanwhile"_s);

    whenModal<TfrmPrompt>([](TfrmPrompt *p) { p->btnCancel->click(); }, &waits);
    ASSERT_TRUE(copyAndWait(w, u"cancelled"_s));
    EXPECT_EQ(w.Docs().DocCnt(), 2);
    Copy(u"cancelled"_s);
    pumpFor(300);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Unticking the prompt's box ends watching at once: the action shows it, neither a copy made
// while the prompt was open nor a later one is acted on, and the answer given is carried out.
TEST_F(ClipboardWatch, ThePromptsCheckBoxEndsWatching)
{
    TfrmMain &w = open(New, { u"a.txt"_s }, { u"doc"_s });
    SetOptChk(u"chkPrompt"_s, true);
    AppConfig->SetInt(u"spnPromptDelay.Value"_s, 1, u"frmOptions"_s);
    QObject waits;
    whenModal<TfrmPrompt>(
        [](TfrmPrompt *p) {
            Copy(u"copied meanwhile"_s);
            QTimer::singleShot(200, p, [p] {
                p->chkWatchClipboard->click();
                p->btnNew->click();
            });
        },
        &waits);
    ASSERT_TRUE(copyAndHandle(w, u"last one"_s));
    EXPECT_FALSE(w.actToolWatchClipboard->isChecked());
    ASSERT_TRUE(copyAndHandle(w, u"not watched"_s));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(w.Docs().DocCnt(), 2);
    EXPECT_EQ(w.GetEditor(1)->Text(), u"last one"_s);
}

// The Watch Clipboard command stores the option and shows it in the tray's picture; the option
// refresh does the same from the store.
TEST_F(ClipboardWatch, TheCommandStoresWatchingAndSetsTheTrayPicture)
{
    SetOptChk(u"chkWatchClipboard"_s, false);
    const QDir images(QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data/Images"_s);
    QDir().mkpath(fx.path(u"Images"_s));
    for (const QString &name : images.entryList(QDir::Files))
        QFile::copy(images.filePath(name), fx.path(u"Images/"_s + name));
    TfrmMain &w = fx.openTexts({ u"a.txt"_s }, { u"doc"_s });
    ASSERT_NE(AppTray, nullptr);
    ASSERT_GT(w.imgsMisc->Count(), 5);
    const auto picture = [](const QIcon &Icon) { return Icon.pixmap(16, 16).toImage(); };
    EXPECT_TRUE(w.actToolWatchClipboard->isEnabled());
    EXPECT_FALSE(w.actToolWatchClipboard->isChecked());
    EXPECT_EQ(picture(AppTray->Icon()), picture(w.imgsMisc->Icon(4)));

    w.actToolWatchClipboard->trigger();
    EXPECT_TRUE(GetOptChk(u"chkWatchClipboard"_s, false));
    EXPECT_EQ(picture(AppTray->Icon()), picture(w.imgsMisc->Icon(5)));

    SetOptChk(u"chkWatchClipboard"_s, false);
    w.UpdOptCtrls();
    EXPECT_FALSE(w.actToolWatchClipboard->isChecked());
    EXPECT_EQ(picture(AppTray->Icon()), picture(w.imgsMisc->Icon(4)));
}
