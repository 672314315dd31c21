#include "FileBytes.h"
#include "Pronunciation.h"
#include "ScopedEnv.h"
#include "SpeakSupport.h"
#include "StandInEncoder.h"
#include "TestLog.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxPageControl.h"
#include "VxStatusBar.h"
#include "VxTrackBar.h"
#include "VxTray.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool Idle(const TfrmMain &W)
{
    return W.Session().ReadType() == rtNone;
}

QStringList AudioFiles(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::Files, QDir::Name);
}

// Where the caret stands at each word the voice reports, read as the word timer sets it; with
// Spoken, the speech object's text as it was heard.
QList<int> CaretAtEachWord(TfrmMain &W, QAction *Command, TReadType ReadType = rtDoc,
                           QStringList *Spoken = nullptr)
{
    QList<int> carets;
    QObject context;
    QObject::connect(&W.Session().Speech(), &TVxSpeech::OnWord, &context, [&W, &carets, Spoken] {
        if (Spoken)
            *Spoken = W.Session().Speech().Text();
        W.tmrWordTimer();
        const int at = W.CurEditor()->SelStart();
        if (carets.isEmpty() || carets.last() != at)
            carets.append(at);
    });
    Command->trigger();
    EXPECT_EQ(W.Session().ReadType(), ReadType);
    EXPECT_TRUE(pumpUntil([&W] { return Idle(W); }));
    return carets;
}

class CaretFollow : public testing::TestWithParam<TSAPIVersion>
{
};

} // namespace

// The caret sits on each spoken word in turn, across line breaks and after a correction that
// makes a word longer, with either family of voices.
TEST_P(CaretFollow, CaretSitsOnTheSpokenWord)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Words.txt"_s }, { u"alpha beta\ngamma delta"_s });
    if (!fx.selectVoice(GetParam()))
        GTEST_SKIP() << "no voice of this family";
    const QList<int> words { 0, 6, 11, 17 };
    EXPECT_EQ(CaretAtEachWord(w, w.actSpchTTS), words);

    SetOptChk(u"chkPronEditor"_s, true);
    *mssPron = QStringList { u"1;beta;bayta bayta;0;1"_s };
    QStringList spoken;
    EXPECT_EQ(CaretAtEachWord(w, w.actSpchTTS, rtDoc, &spoken), (QList<int> { 0, 6, 11, 17 }));
    // An espeak-ng voice takes the corrections as it reads, its positions in the document's
    // text; a flite voice is given the corrected text.
    EXPECT_EQ(spoken,
              QStringList { GetParam() == sapi5 ? u"alpha beta\ngamma delta"_s
                                                : u"alpha bayta bayta\ngamma delta"_s });
}

INSTANTIATE_TEST_SUITE_P(Voices, CaretFollow, testing::Values(sapi4, sapi5),
                         [](const testing::TestParamInfo<TSAPIVersion> &Info) {
                             return std::string(Info.param == sapi4 ? "Sapi4" : "Sapi5");
                         });

// Separators the editor keeps as characters are read as what they show, and the caret still
// lands on each word; the document keeps them.
TEST(SpeakingRoad, SeparatorsAreReadAsTheyShow)
{
    SpeakFixture fx;
    const QString text = u"alpha\u00a0beta\u2028gamma\u2029delta"_s;
    TfrmMain &w = fx.openTexts({ u"Separators.txt"_s }, { text });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    QStringList spoken;
    EXPECT_EQ(CaretAtEachWord(w, w.actSpchTTS, rtDoc, &spoken), (QList<int> { 0, 6, 11, 17 }));
    EXPECT_EQ(spoken, QStringList { u"alpha beta\ngamma\ndelta"_s });
    EXPECT_EQ(w.GetEditor(0)->Text(), text);
    EXPECT_FALSE(w.Docs().IsMdf(0));
}

TEST(SpeakingRoad, ReadingLocksTheDocumentAndStopRestoresIt)
{
    SpeakFixture fx;
    TfrmMain &w
        = fx.openTexts({ u"A.txt"_s, u"B.txt"_s },
                       { u"one two three four five six seven eight nine ten"_s, u"next"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    SetOptChk(u"chkAutoNext"_s, true);

    // An empty request changes nothing.
    w.TextToX(QString(), rtDoc, 0, false);
    EXPECT_TRUE(Idle(w));

    w.actSpchTTS->trigger();
    EXPECT_EQ(w.Session().ReadType(), rtDoc);
    EXPECT_EQ(w.Session().SpokenDoc(), 0);
    EXPECT_TRUE(w.GetEditor(0)->isReadOnly());
    EXPECT_EQ(w.TabImage(0), 2);
    EXPECT_TRUE(w.prgMain->isVisibleTo(&w));

    EXPECT_TRUE(AppTray->Hint().startsWith(u"Orvanta - A [Speaking]\r\n"_s))
        << AppTray->Hint().toStdString();
    // A rate voice takes a new speed at once, while it reads.
    w.trkSpd->setValue(3);
    EXPECT_EQ(qint32(w.Session().Speech().Speed()), 3);

    w.actSpchPau->trigger();
    EXPECT_TRUE(w.Session().Speech().Paused());
    EXPECT_EQ(w.actSpchPau->text(), u"Resume"_s);
    EXPECT_TRUE(AppTray->Hint().startsWith(u"Orvanta - A [Paused]\r\n"_s));
    w.actSpchStop->trigger();
    EXPECT_EQ(w.actSpchPau->text(), u"Pause"_s);
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));

    // The user stopped: no continuation with the next document.
    EXPECT_EQ(w.Docs().DocIdx(), 0);
    EXPECT_EQ(w.Session().SpokenDoc(), -1);
    EXPECT_FALSE(w.GetEditor(0)->isReadOnly());
    EXPECT_EQ(w.TabImage(0), 0);
    EXPECT_FALSE(w.prgMain->isVisibleTo(&w));
    EXPECT_FALSE(w.tmrWord->isActive());
    EXPECT_TRUE(AppTray->Hint().startsWith(u"Orvanta - A\r\n"_s));
}

TEST(SpeakingRoad, PartsSpeakExactlyTheirTextAndFollowFromTheirStart)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Part.txt"_s }, { u"alpha beta\ngamma delta"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    TMemo *editor = w.CurEditor();
    editor->SetSelStart(6);
    // The caret follows from the part's start in the document.
    QStringList spoken;
    EXPECT_EQ(CaretAtEachWord(w, w.actSpchTTSPos, rtPart, &spoken), (QList<int> { 6, 11, 17 }));
    EXPECT_EQ(w.Session().PartStartPos(), 6);
    EXPECT_EQ(spoken, QStringList { u"beta\ngamma delta"_s });

    editor->SetSelStart(8);
    editor->SetSelLength(6);
    w.actSpchTTSSel->trigger();
    EXPECT_EQ(w.Session().PartStartPos(), 8);
    EXPECT_EQ(w.Session().Speech().Text(), QStringList { u"ta\ngam"_s });
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));

    // The caret at the end reads nothing; only the start is noted.
    editor->SetSelStart(editor->textLength());
    w.actSpchTTSPos->trigger();
    EXPECT_TRUE(Idle(w));
    EXPECT_EQ(w.Session().PartStartPos(), 22);
}

TEST(SpeakingRoad, NextWhileReadingReadsTheNextDocument)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"A.txt"_s, u"B.txt"_s },
                               { u"one two three four five six seven eight"_s, u"nine ten"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    w.actSpchTTS->trigger();
    w.AppEvntsIdle();
    w.actSpchNext->trigger();
    EXPECT_EQ(w.Docs().DocIdx(), 1);
    EXPECT_EQ(w.Session().ReadType(), rtDoc);
    EXPECT_EQ(w.Session().SpokenDoc(), 1);
    EXPECT_FALSE(w.GetEditor(0)->isReadOnly());
    EXPECT_TRUE(w.GetEditor(1)->isReadOnly());
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));

    // Idle: Previous and Next only move, and wrap only with repeat on.
    w.actSpchNextExecute();
    EXPECT_EQ(w.Docs().DocIdx(), 1);
    SetOptChk(u"chkIsRepeat"_s, true);
    w.AppEvntsIdle();
    w.actSpchNext->trigger();
    EXPECT_EQ(w.Docs().DocIdx(), 0);
    w.AppEvntsIdle();
    w.actSpchPrev->trigger();
    EXPECT_EQ(w.Docs().DocIdx(), 1);
    EXPECT_TRUE(Idle(w));
}

// With continuation and repeat on, conversion to files goes once over the documents, one file
// each, and ends: it never writes the same documents again.
TEST(SpeakingRoad, FilesWithContinuationEndAfterOnePass)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Sample1.txt"_s, u"Sample2.txt"_s, u"Sample3.txt"_s },
                               { u"first"_s, u"second"_s, u"third"_s }, 1);
    ASSERT_TRUE(fx.selectVoice(sapi5));
    const QString out = fx.useOutputFolder();
    SetOptChk(u"chkAutoNext"_s, true);
    SetOptChk(u"chkIsRepeat"_s, true);
    w.actSpchTTF->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));
    EXPECT_EQ(AudioFiles(out),
              (QStringList { u"Sample1.wav"_s, u"Sample2.wav"_s, u"Sample3.wav"_s }));
    for (const QString &name : AudioFiles(out))
        EXPECT_GT(QFileInfo(out + u"/"_s + name).size(), 1000) << name.toStdString();
    EXPECT_EQ(w.Session().ReadMode(), 1);
    // The stops came inside the writing: nothing is left running after the end.
    EXPECT_FALSE(w.prgMain->isVisibleTo(&w));
    EXPECT_FALSE(w.tmrWord->isActive());
    EXPECT_EQ(w.Session().SpokenDoc(), -1);
}

// Written to a file, the words come far faster than speech: the caret follows them at the
// word timer's pace rather than at every word, a few steps a second.
TEST(SpeakingRoad, SpeakToFileFollowsAtTheTimersPace)
{
    SpeakFixture fx;
    TfrmMain &w
        = fx.openTexts({ u"Long.txt"_s },
                       { u"One two three four five six seven eight nine ten. "_s.repeated(400) });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    const QString out = fx.useOutputFolder();
    int words = 0;
    int ticks = 0;
    int moves = 0;
    QObject context;
    QObject::connect(&w.Session().Speech(), &TVxSpeech::OnWord, &context, [&words] { ++words; });
    QObject::connect(w.tmrWord, &QTimer::timeout, &context, [&ticks] { ++ticks; });
    QObject::connect(w.GetEditor(0), &TMemo::cursorPositionChanged, &context,
                     [&moves] { ++moves; });
    QElapsedTimer writing;
    writing.start();
    w.actSpchTTF->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));
    const qint64 ms = writing.elapsed();
    EXPECT_GE(words, 4000);
    // A step at most each tick (the caret to the word, then past its first letter), and one as
    // the reading ends; a tick at most each fifth of a second (a timer may come a little early).
    EXPECT_LE(moves, 2 * ticks + 1);
    EXPECT_LE(ticks, ms / 200 + 1) << ms << " ms";
    EXPECT_TRUE(QFileInfo::exists(out + u"/Long.wav"_s));
}

TEST(SpeakingRoad, TheSaveDialogChoosesTheFileAndItsFormat)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Sample1.txt"_s }, { u"hello"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    const QString out = fx.useOutputFolder();
    SetOptChk(u"chkAutoName"_s, false);

    // Cancel: nothing is spoken and nothing changes.
    fx.cancelFileDialog();
    w.actSpchTTF->trigger();
    EXPECT_TRUE(Idle(w));
    EXPECT_EQ(w.Session().ReadMode(), 0);
    EXPECT_EQ(AudioFiles(out), QStringList());

    // The name chosen decides the format, whatever the command.
    fx.chooseInFileDialog(out + u"/Chosen.mp3"_s);
    w.actSpchTTF->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));
    EXPECT_EQ(w.Session().ReadMode(), 2);
    EXPECT_EQ(AudioFiles(out), QStringList { u"Chosen.mp3"_s });

    // An existing file is written over only when the user agrees.
    const QByteArray before = fx.readFile(out + u"/Chosen.mp3"_s);
    QStringList asked;
    fx.chooseInFileDialog(out + u"/Chosen.mp3"_s);
    fx.answerBoxes(u"c"_s, &asked);
    w.actSpchTTF->trigger();
    EXPECT_TRUE(Idle(w));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).endsWith(u"Chosen.mp3\" already exists. Overwrite it?"_s))
        << asked.at(0).toStdString();
    EXPECT_EQ(fx.readFile(out + u"/Chosen.mp3"_s), before);
}

// A request that replaces a running one ends that one first; the old speech's end never ends
// the new request, which ends once, by its own stop.
TEST(SpeakingRoad, ARequestReplacesTheRunningOneAndEndsOnce)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Long.txt"_s },
                               { u"one two three four five six seven eight nine ten"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    int stops = 0;
    QObject context;
    QObject::connect(&w.Session().Speech(), &TVxSpeech::OnStop, &context, [&stops] { ++stops; });
    w.actSpchTTS->trigger();
    ASSERT_EQ(w.Session().ReadType(), rtDoc);
    w.TextToX(u"hello"_s, rtMisc, 0, false);
    EXPECT_EQ(w.Session().ReadType(), rtMisc);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(w.Session().SpokenDoc(), -1);
    EXPECT_FALSE(w.GetEditor(0)->isReadOnly());
    EXPECT_EQ(w.TabImage(0), 0);
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));
    EXPECT_EQ(stops, 2);
}

TEST(SpeakingRoad, Mp3UsesAFreeTemporaryNameAndLeavesOtherFilesAlone)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Sample1.txt"_s }, { u"hello there"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    const QString out = fx.useOutputFolder();
    AppConfig->SetInt(u"cboOutFmt.ItemIndex"_s, 1, u"frmOptions"_s);
    ASSERT_TRUE(QDir().mkpath(out));
    for (const QString &name : { u"Sample1.tmp"_s, u"Sample1.mp3.tmp"_s })
        fx.writeFile(u"out/"_s + name, "keep");

    w.actSpchTTF->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));
    EXPECT_EQ(AudioFiles(out),
              (QStringList { u"Sample1.mp3"_s, u"Sample1.mp3.tmp"_s, u"Sample1.tmp"_s }));
    EXPECT_GT(QFileInfo(out + u"/Sample1.mp3"_s).size(), 500);
    EXPECT_EQ(fx.readFile(out + u"/Sample1.tmp"_s), "keep");
    EXPECT_EQ(fx.readFile(out + u"/Sample1.mp3.tmp"_s), "keep");
}

// Without the encoder the user is told, the audio stays as a WAVE file and nothing goes on.
TEST(SpeakingRoad, FailedMp3KeepsTheAudioAndStops)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Sample1.txt"_s, u"Sample2.txt"_s }, { u"hello"_s, u"again"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    const QString out = fx.useOutputFolder();
    AppConfig->SetInt(u"cboOutFmt.ItemIndex"_s, 1, u"frmOptions"_s);
    SetOptChk(u"chkAutoNext"_s, true);
    std::optional<ScopedEnv> noPath(std::in_place, "PATH", fx.path(u"nothing"_s).toLocal8Bit());
    QString told;
    acceptBox(&told);
    w.actSpchTTF->trigger();
    const bool ended = pumpUntil([&w] { return Idle(w); });
    noPath.reset();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(told.isEmpty());
    EXPECT_EQ(AudioFiles(out), QStringList { u"Sample1.wav"_s });
    EXPECT_GT(QFileInfo(out + u"/Sample1.wav"_s).size(), 1000);
    EXPECT_EQ(w.Docs().DocIdx(), 0);
}

// The window is in use while the MP3 is made: it says so, Pause has nothing to pause, and Stop
// ends the encoder with the audio kept as a WAVE file.
TEST(SpeakingRoad, StopDuringTheMp3StepKeepsTheAudio)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Sample1.txt"_s }, { u"hello"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    const QString out = fx.useOutputFolder();
    AppConfig->SetInt(u"cboOutFmt.ItemIndex"_s, 1, u"frmOptions"_s);
    const QString lame = AppDir + u"lame"_s;
    ASSERT_TRUE(writeStandInEncoder(lame, SlowEncoderScript));
    w.actSpchTTF->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().Converting(); }));
    pumpFor(300);
    w.AppEvntsIdle();
    EXPECT_EQ(w.staMain->PanelText(0), u"Converting..."_s);
    EXPECT_TRUE(w.CurEditor()->isReadOnly());
    EXPECT_FALSE(w.actSpchPau->isEnabled());
    ASSERT_TRUE(w.actSpchStop->isEnabled());
    w.actSpchStop->trigger();
    EXPECT_TRUE(Idle(w));
    EXPECT_FALSE(w.CurEditor()->isReadOnly());
    EXPECT_EQ(AudioFiles(out), QStringList { u"Sample1.wav"_s });
    EXPECT_GT(QFileInfo(out + u"/Sample1.wav"_s).size(), 1000);
    // Said once in the log, with what ended the step.
    EXPECT_EQ(readLogText(fx.path(u"log.txt"_s)).count(u"The audio was kept as a WAVE file"_s), 1);
}

TEST(SpeakingRoad, NoVoiceStartsAndExplainsWhySpeakingDoesNothing)
{
    SpeakFixture fx;
    {
        TVxSpeech speech;
        for (const TEngineInfo &engine : speech.Engines())
            AppConfig->WriteString(u"Voices"_s, engine.ID, u"0;"_s + engine.Name);
    }
    AppConfig->SetInt(u"VocIdx"_s, 3, u"Numbers"_s);
    // Shown by the user; the design hides the editor toolbar.
    AppConfig->SetBool(u"actViewTbEdt.Checked"_s, true, u"frmMain"_s);
    TfrmMain &w = fx.openTexts({ u"Sample1.txt"_s }, { u"hello"_s });
    EXPECT_EQ(w.cbVoc->count(), 0);
    EXPECT_EQ(w.Session().Voices().voiceIndex(), -1);
    QString told;
    acceptBox(&told);
    w.actSpchTTS->trigger();
    EXPECT_TRUE(told.contains(u"No voice"_s)) << told.toStdString();
    EXPECT_TRUE(Idle(w));
    EXPECT_FALSE(w.CurEditor()->isReadOnly());
    EXPECT_TRUE(w.actViewTbEdt->isChecked());
    fx.destroyWindow();
    // The choice stays for when its voice is switched on again.
    EXPECT_EQ(AppConfig->GetInt(u"VocIdx"_s, 0, u"Numbers"_s), 3);
    // The user's layout was loaded and is stored again, not the design's.
    EXPECT_TRUE(AppConfig->GetBool(u"actViewTbEdt.Checked"_s, false, u"frmMain"_s));
    QStringList docs;
    AppConfig->ReadStrings(u"Documents"_s, &docs);
    EXPECT_EQ(docs, QStringList { fx.path(u"Sample1.txt"_s) });
}

// The window may go while a document is read or converted: the speech's last stop finds no
// request to end, and the documents are stored as usual.
TEST(SpeakingRoad, TheWindowGoesWhileReading)
{
    for (TSAPIVersion family : { sapi4, sapi5 }) {
        for (int mode : { 0, 2 }) {
            SpeakFixture fx;
            TfrmMain &w = fx.openTexts({ u"Sample1.txt"_s },
                                       { u"one two three four five six seven eight"_s });
            ASSERT_TRUE(fx.selectVoice(family)) << family;
            fx.useOutputFolder();
            w.TextToX(w.CurEditor()->Text(), rtDoc, mode, false);
            if (mode == 0) {
                ASSERT_EQ(w.Session().ReadType(), rtDoc) << family;
            }
            fx.destroyWindow();
            QStringList docs;
            AppConfig->ReadStrings(u"Documents"_s, &docs);
            EXPECT_EQ(docs, QStringList { fx.path(u"Sample1.txt"_s) }) << family << mode;
        }
    }
}

// Next while a document is converted to MP3: the part written so far becomes its MP3 file and
// the next document is converted the same way.
TEST(SpeakingRoad, NextDuringAConversionConvertsTheNextDocument)
{
    SpeakFixture fx;
    const QString text = u"one two three four five six seven eight nine ten. "_s.repeated(20);
    TfrmMain &w = fx.openTexts({ u"Sample1.txt"_s, u"Sample2.txt"_s, u"Sample3.txt"_s },
                               { text, text, u"eleven"_s }, 1);
    if (!fx.selectVoice(sapi4))
        GTEST_SKIP() << "no voice that converts in the background";
    const QString out = fx.useOutputFolder();
    AppConfig->SetInt(u"cboOutFmt.ItemIndex"_s, 1, u"frmOptions"_s);
    w.actSpchTTF->trigger();
    // Some of the document is written when Next comes.
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().Speech().Position() > 0; }));
    ASSERT_EQ(w.Session().ReadType(), rtDoc);
    w.AppEvntsIdle();
    w.actSpchNext->trigger();
    EXPECT_EQ(w.Docs().DocIdx(), 2);
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));
    EXPECT_EQ(w.Session().ReadMode(), 2);
    EXPECT_EQ(AudioFiles(out), (QStringList { u"Sample2.mp3"_s, u"Sample3.mp3"_s }))
        << AudioFiles(out).join(u' ').toStdString();
}

// Ignored characters become blanks, so positions stay where they were.
TEST(SpeakingRoad, IgnoredCharactersAreSpokenAsBlanks)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Marks.txt"_s }, { u"one*two#three\n*four"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    SetOptChk(u"chkIgnoreChars"_s, true);
    SetOptStr(u"edtIgnoreChars"_s, u"#*"_s);
    w.actSpchTTS->trigger();
    EXPECT_EQ(w.Session().Speech().Text(), QStringList { u"one two three\n four"_s });
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));
}

// A long text reaches the voice as the text the window gave, not a copy of it, and nothing of
// it is held once the reading stops.
TEST(SpeakingRoad, TheTextReadIsSharedAndLetGoAfterStop)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Short.txt"_s }, { u"one"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += u"A sentence of the book goes on here.\nAnother line ends it.\n"_s;
    w.TextToX(text, rtMisc, 0, false);
    ASSERT_EQ(w.Session().Speech().Text().size(), 1);
    EXPECT_EQ(w.Session().Speech().Text().first().constData(), text.constData());
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().Speech().Position() > 0; }));
    w.actSpchStop->trigger();
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));
    EXPECT_TRUE(pumpUntil([&text] { return text.isDetached(); }));
}

// The greeting is spoken while the window is created, with the voice just selected.
TEST(SpeakingRoad, TheGreetingIsSpokenAtStart)
{
    SpeakFixture fx;
    SetOptChk(u"chkGreeting"_s, true);
    SetOptStr(u"edtGreeting"_s, u"Good morning"_s);
    TfrmMain &w = fx.openWindow({});
    EXPECT_EQ(w.Session().ReadType(), rtMisc);
    EXPECT_EQ(w.Session().Speech().Text(), QStringList { u"Good morning"_s });
    ASSERT_TRUE(pumpUntil([&w] { return Idle(w); }));
}
