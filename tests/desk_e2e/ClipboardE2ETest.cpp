#include "ClipboardWatcher.h"
#include "DeskDocuments.h"
#include "DeskWindowE2E.h"
#include "EventLoopGap.h"
#include "EventPump.h"
#include "FormMain.h"
#include "FormPrompt.h"
#include "Pronunciation.h"
#include "RealVoices.h"
#include "SilentClipboardOwner.h"
#include "SinkRecorder.h"
#include "TempRegistry.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxClipMon.h"
#include "VxClipText.h"
#include "VxConfig.h"
#include "VxMemo.h"
#include "WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum { Read, New, Append };

// Sets the clipboard from another X client, as a browser or a terminal would.
bool XClip(const QString &Text)
{
    QProcess xclip;
    xclip.start(u"xclip"_s, { u"-selection"_s, u"clipboard"_s });
    if (!xclip.waitForStarted(10000))
        return false;
    xclip.write(Text.toUtf8());
    xclip.closeWriteChannel();
    // xclip leaves a child behind that serves the text until another client copies.
    return xclip.waitForFinished(10000) && xclip.exitCode() == 0;
}

QString Spoken(TfrmMain &W)
{
    return W.Session().Speech().Text().join(u'\n');
}

// The main window on the X server over a program folder of its own, watching the clipboard
// with the filters the shipped options set, and speaking into a null sink of the test's own.
class ClipboardE2E : public DeskWindowE2E
{
protected:
    void beforeStart() override { usePrivateSink(); }

    void afterStart() override
    {
        SetOptChk(u"chkWatchClipboard"_s, true);
        SetOptChk(u"chkIgnoreSameClipboard"_s, true);
        SetOptChk(u"chkIgnoreSelfClipboard"_s, true);
        SetOptChk(u"chkIgnoreStart"_s, true);
        SetOptStr(u"edtIgnoreStart"_s, u"http://;https://;ftp://"_s);
    }

    TfrmMain &show(int Action, const QStringList &Texts)
    {
        AppConfig->SetInt(u"cboDefAction.ItemIndex"_s, Action, u"frmOptions"_s);
        QStringList docs;
        for (int i = 0; i < Texts.size(); ++i) {
            QFile file(path(u"doc%1.txt"_s.arg(i)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(Texts.at(i).toUtf8());
            docs.append(file.fileName());
        }
        AppConfig->WriteStrings(u"Documents"_s, docs);
        AppConfig->SetInt(u"DocIdx"_s, 0, u"Numbers"_s);
        return DeskWindowE2E::show();
    }

    // Copies Text in another program and waits until the window has handled the change.
    bool copyElsewhere(const QString &Text)
    {
        bool handled = false;
        QObject context;
        QObject::connect(window->cmMain.get(), &TClipboardMonitor::OnClipboardChange, &context,
                         [&handled] { handled = true; });
        return XClip(Text)
            && pumpUntil([&handled] { return handled && !AppClipboard->IsReading(); }, 10000);
    }
};

} // namespace

// A text copied in another program is heard on the sound server; a web address, the same text
// again and a copy inside the current editor are not acted on, a copy in another open
// document's editor is.
TEST_F(ClipboardE2E, ACopyElsewhereIsHeardAndTheFiltersHold)
{
    TfrmMain &w = show(Read, { u"The current document."_s, u"Words of the other document."_s });
    if (FirstVoiceOf(w.Session().Speech(), sapi5) >= 0)
        w.Session().Voices().setVoiceIndex(FirstVoiceOf(w.Session().Speech(), sapi5));
    QStringList read;
    QObject context;
    QObject::connect(&w.Session(), &TReadingSession::readStarted, &context, [&] {
        if (w.Session().ReadType() == rtClipboard)
            read.append(Spoken(w));
    });

    SinkRecorder recorder(path(u"heard.wav"_s), monitor());
    ASSERT_TRUE(recorder.start());
    const QString copied = u"Hello from another program."_s;
    ASSERT_TRUE(copyElsewhere(copied));
    ASSERT_TRUE(pumpUntil([&read] { return !read.isEmpty(); }, 10000));
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 60000));
    recorder.stop();
    EXPECT_GT(recorder.audibleSeconds(), 0.5);

    ASSERT_TRUE(copyElsewhere(u"https://example.org/page"_s));
    ASSERT_TRUE(copyElsewhere(copied));
    TMemo *current = w.CurEditor();
    current->selectAll();
    current->copy();
    pumpFor(300);
    EXPECT_EQ(read, QStringList { copied });
    EXPECT_EQ(w.ClipWatcher().Filter().LastClipText(), copied);

    TMemo *other = w.GetEditor(1);
    other->selectAll();
    other->copy();
    ASSERT_TRUE(pumpUntil([&read] { return read.size() == 2; }, 10000));
    EXPECT_EQ(read.last(), u"Words of the other document."_s);
    w.actSpchStop->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 10000));
}

// New opens the next untitled document, modified, with the copied text; Append then adds the
// next copy on a line of its own at its end.
TEST_F(ClipboardE2E, NewThenAppendKeepTheCopiedTexts)
{
    TfrmMain &w = show(New, { u"kept"_s });
    ASSERT_TRUE(copyElsewhere(u"First copied text"_s));
    ASSERT_EQ(w.Docs().DocCnt(), 2);
    EXPECT_EQ(w.Docs().DocIdx(), 1);
    EXPECT_TRUE(w.Docs().FileName(1).startsWith(u"Untitled"_s));
    EXPECT_TRUE(w.Docs().IsMdf(1));
    EXPECT_EQ(w.CurEditor()->Text(), u"First copied text"_s);

    AppConfig->SetInt(u"cboDefAction.ItemIndex"_s, Append, u"frmOptions"_s);
    ASSERT_TRUE(copyElsewhere(u"second\nand third"_s));
    EXPECT_EQ(w.Docs().DocCnt(), 2);
    EXPECT_EQ(w.CurEditor()->Text(), u"First copied text\nsecond\nand third"_s);
    EXPECT_EQ(w.GetEditor(0)->Text(), u"kept"_s);
}

// With the prompt on: it comes up counting down on the default action, Enter on the keyboard
// gives that action, Esc gives nothing, and an unanswered prompt takes the default action.
// The prompt runs its own event loop: the test acts from timers inside it.
TEST_F(ClipboardE2E, ThePromptAnswersFromTheKeyboardAndByItself)
{
    TfrmMain &w = show(New, { u"kept"_s });
    SetOptChk(u"chkPrompt"_s, true);
    AppConfig->SetInt(u"spnPromptDelay.Value"_s, 30, u"frmOptions"_s);
    QStringList captions;
    QObject waits;
    // Once the prompt is up and has the keyboard: notes the default button's caption and
    // types Key on the X server's keyboard (none: leaves the prompt to its count-down).
    const auto onPrompt = [&](const char *Key) {
        const auto prompt
            = [] { return qobject_cast<TfrmPrompt *>(QApplication::activeModalWidget()); };
        whenReady(
            [prompt] {
                TfrmPrompt *up = prompt();
                if (!up || !up->isVisible())
                    return false;
                if (!up->isActiveWindow())
                    up->activateWindow();
                return up->isActiveWindow();
            },
            [prompt, &captions, Key] {
                for (QPushButton *button : prompt()->findChildren<QPushButton *>())
                    if (button->isDefault())
                        captions.append(button->text());
                if (Key)
                    QProcess::execute(u"xdotool"_s, { u"key"_s, QString::fromLatin1(Key) });
            },
            "the prompt to come up with the keyboard", &waits, 20);
    };
    const auto answered = [] { return QApplication::activeModalWidget() == nullptr; };

    onPrompt("Return");
    ASSERT_TRUE(XClip(u"Taken with Enter"_s));
    ASSERT_TRUE(pumpUntil([&w] { return w.Docs().DocCnt() == 2; }, 20000));
    EXPECT_EQ(w.CurEditor()->Text(), u"Taken with Enter"_s);

    onPrompt("Escape");
    ASSERT_TRUE(copyElsewhere(u"Left with Esc"_s));
    ASSERT_TRUE(pumpUntil(answered, 10000));
    EXPECT_EQ(w.ClipWatcher().Filter().LastClipText(), u"Left with Esc"_s);
    EXPECT_EQ(w.Docs().DocCnt(), 2);

    AppConfig->SetInt(u"spnPromptDelay.Value"_s, 2, u"frmOptions"_s);
    AppConfig->SetInt(u"cboDefAction.ItemIndex"_s, Append, u"frmOptions"_s);
    onPrompt(nullptr);
    ASSERT_TRUE(copyElsewhere(u"Taken by the time-out"_s));
    EXPECT_EQ(w.Docs().DocCnt(), 2);
    EXPECT_EQ(w.CurEditor()->Text(), u"Taken with Enter\nTaken by the time-out"_s);
    EXPECT_EQ(captions, (QStringList { u"&New (30)"_s, u"&New (30)"_s, u"&Append (2)"_s }));
}

// A program that takes the clipboard and never answers holds the window up nowhere: at start,
// while the owner keeps changing with watching on and off, and when Speak Clipboard and Paste
// ask for the text, which then is none. The bounds are far below the fault's seconds-long
// freezes; the next real copy is read as usual.
TEST_F(ClipboardE2E, ASilentClipboardOwnerNeverHoldsTheWindow)
{
    SilentClipboardOwner silent;
    ASSERT_TRUE(silent.isValid());
    QElapsedTimer started;
    started.start();
    TfrmMain &w = show(Read, { u"Kept as it is."_s });
    EXPECT_LT(started.elapsed(), 8000) << "the window waited for the clipboard at start";

    const EventLoopGap gap;
    QStringList read;
    QObject context;
    QObject::connect(&w.Session(), &TReadingSession::readStarted, &context,
                     [&] { read.append(Spoken(w)); });

    for (const bool watching : { true, false }) {
        SetOptChk(u"chkWatchClipboard"_s, watching);
        for (int i = 0; i < 3; ++i) {
            silent.take();
            pumpFor(300);
        }
    }
    SetOptChk(u"chkWatchClipboard"_s, true);
    w.actSpchTTSClip->trigger();
    TMemo *editor = w.CurEditor();
    editor->paste();
    ASSERT_TRUE(pumpUntil([] { return !AppClipboard->IsReading(); }, 20000));
    pumpFor(300);
    EXPECT_FALSE(AppClipboard->MayHaveText());
    EXPECT_EQ(editor->Text(), u"Kept as it is."_s);
    EXPECT_GT(silent.requestsIgnored(), 0);
    EXPECT_LT(gap.longestMs(), 3000) << "the window waited for the clipboard's owner";
    EXPECT_TRUE(read.isEmpty() || read == QStringList { QString() })
        << read.join(u'|').toStdString();

    ASSERT_TRUE(copyElsewhere(u"Heard after the silence."_s));
    ASSERT_TRUE(pumpUntil([&read] { return read.contains(u"Heard after the silence."_s); }, 10000));
    w.actSpchStop->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 10000));
    ASSERT_TRUE(pumpUntil([] { return AppClipboard->MayHaveText(); }, 10000));
    editor->selectAll();
    editor->paste();
    ASSERT_TRUE(
        pumpUntil([editor] { return editor->Text() == u"Heard after the silence."_s; }, 10000));
}
