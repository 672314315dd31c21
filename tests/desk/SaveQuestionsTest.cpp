/*
 * Checks the questions the main window asks when documents are closed or saved. The fixture writes
 * files into a temporary folder and opens the window on them. Each test queues the answers to
 * message boxes and the choices for file dialogs before the action that asks, and records the
 * question texts for checking. Close All runs from a table of answer strings, one letter per
 * question in the order asked. The other tests cover a single document, cancelled and failed
 * saves, Save As onto an open file, the UTF-8 offer for Latin-1 text, Close Others and the end
 * signal.
 */
#include "CaseName.h"
#include "DefaultDocuments.h"
#include "DeskFixture.h"
#include "EventPump.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxMainForm.h"
#include "VxMemo.h"
#include "VxPageControl.h"
#include "VxTray.h"

#include <QAction>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Three saved documents, all modified.
struct ThreeModified
{
    DeskFixture fx;
    QStringList files;
    TfrmMain *w = nullptr;

    // Writes "old" into each of the three files, opens them, then types into every editor so all
    // three documents count as modified before any test acts.
    ThreeModified()
    {
        for (const QString &name : { u"a.txt"_s, u"b.txt"_s, u"c.txt"_s })
            files.append(fx.writeFile(name, "old"));
        w = &fx.open(files);
        for (int i = 0; i < 3; ++i)
            typeText(w->GetEditor(i), u"new"_s);
    }
    // True only when file i holds exactly the typed text, so both the old content and an unsaved
    // document read as false.
    [[nodiscard]] bool saved(int i) const { return fx.readFile(files[i]) == "new"; }
};

} // namespace

// One Close All case: the scripted answers, how many questions they should draw, which files end
// saved, and how many documents remain open.
struct TCloseAllCase
{
    const char *name;
    QString answers; // one per question, last document first; upper case holds SHIFT
    int questions;
    QList<bool> saved; // by document
    int left; // documents still open
};

class CloseAllAnswers : public ::testing::TestWithParam<TCloseAllCase>
{
};

TEST_P(CloseAllAnswers, AskedFromTheLastDocumentDown)
{
    const TCloseAllCase &c = GetParam();
    ThreeModified docs;
    QStringList texts;
    // The answers must be queued before the trigger, because the questions come up while the
    // action runs.
    docs.fx.answerBoxes(c.answers, &texts);
    docs.w->actFileCloseAll->trigger();
    EXPECT_EQ(texts.size(), c.questions);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(docs.saved(i), c.saved[i]) << i;
    EXPECT_EQ(docs.w->Docs().DocCnt(), c.left);
    // Asserted before indexing, so a case that drew no question fails here instead of reading past
    // the end.
    ASSERT_FALSE(texts.isEmpty());
    // The first question names c.txt, the last document, and carries the SHIFT note because more
    // than one modified document is still to be asked about.
    EXPECT_EQ(
        texts[0],
        u"Save changes to c.txt?\r\n\r\nNOTE: Hold down the SHIFT key to repeat this answer."_s);
}

// Traced for "yc": c.txt is asked first and saved, b.txt is asked and cancelled, so a.txt is never
// asked and both stay open, giving 2 questions, saved { false, false, true } and 2 left.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseAllAnswers,
    ::testing::Values(
        TCloseAllCase { "YesWithShiftSavesAll", u"Y"_s, 1, { true, true, true }, 0 },
        TCloseAllCase { "YesNoYes", u"yny"_s, 3, { true, false, true }, 0 },
        TCloseAllCase { "CancelKeepsItAndThoseBefore", u"yc"_s, 2, { false, false, true }, 2 },
        TCloseAllCase { "NoWithShiftSavesNone", u"N"_s, 1, { false, false, false }, 0 }),
    CaseName());

TEST(SaveQuestions, OneModifiedDocumentIsAskedWithoutTheShiftNote)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    TfrmMain &w = fx.open({ a, fx.writeFile(u"b.txt"_s, "b") });
    typeText(w.GetEditor(0), u"changed"_s);
    QStringList texts;
    fx.answerBoxes(u"n"_s, &texts);
    // Only a.txt is modified, so one question without the SHIFT note; No lets the window close and
    // leaves the file as it was.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(texts, QStringList { u"Save changes to a.txt?"_s });
    EXPECT_EQ(fx.readFile(a), "a");
}

TEST(SaveQuestions, CancelledSaveDialogKeepsTheWindowAndTheText)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({});
    w.actFileNew->trigger();
    typeText(w.GetEditor(0), u"precious words"_s);
    fx.answerBoxes(u"y"_s);
    fx.cancelFileDialog();
    // Yes followed by a cancelled file dialog counts as a cancel: the window stays, with the
    // untitled text still modified.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.Docs().DocCnt(), 1);
    EXPECT_TRUE(w.Docs().IsUntitled(0));
    EXPECT_TRUE(w.Docs().IsMdf(0));
    EXPECT_EQ(w.GetEditor(0)->Text(), u"precious words"_s);
}

TEST(SaveQuestions, FailedWriteIsReportedAndKeepsTheWindowOpen)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    // The second name lies in a folder that does not exist, so writing it fails.
    TfrmMain &w = fx.open({ a, fx.path(u"no such folder/b.txt"_s) });
    typeText(w.GetEditor(0), u"one"_s);
    typeText(w.GetEditor(1), u"two"_s);
    QStringList texts;
    // Two Yes answers for the questions, then OK for the third box, the error report.
    fx.answerBoxes(u"yyo"_s, &texts);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[2].startsWith(
        u"Can not save \"%1\"!\r\n\r\n"_s.arg(fx.path(u"no such folder/b.txt"_s))))
        << texts[2].toStdString();
    EXPECT_EQ(fx.readFile(a), "one");
    EXPECT_TRUE(w.Docs().IsMdf(1));
    EXPECT_EQ(w.TabImage(1), 1);
}

TEST(SaveQuestions, SaveOnUntitledWithCancelledDialogSavesNothing)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({});
    w.actFileNew->trigger();
    typeText(w.GetEditor(0), u"x"_s);
    // No question comes first: Save on an untitled document goes straight to the file dialog, and
    // cancelling it saves nothing.
    fx.cancelFileDialog();
    w.actFileSave->trigger();
    EXPECT_EQ(DocNames(w.Docs()), QStringList { u"Untitled1"_s });
    EXPECT_TRUE(w.Docs().IsMdf(0));
}

TEST(SaveQuestions, NewDocumentIsSavedAsUtf8UnderTheChosenName)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({});
    w.actFileNew->trigger();
    typeText(w.GetEditor(0), u"caf\u00e9\nline"_s);
    const QString target = fx.path(u"new.txt"_s);
    fx.chooseInFileDialog(target);
    w.actFileSave->trigger();
    EXPECT_EQ(DocNames(w.Docs()), QStringList { target });
    // The text is written as UTF-8 with a final line break added, and the tab shows the chosen
    // name without its extension.
    EXPECT_EQ(fx.readFile(target), "caf\xC3\xA9\nline\n");
    EXPECT_EQ(w.pcMain->tabText(0), u"new"_s);
}

TEST(SaveQuestions, SaveAsOntoAnotherOpenDocumentIsRefusedAfterTheOverwriteQuestion)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    const QString b = fx.writeFile(u"b.txt"_s, "b");
    TfrmMain &w = fx.open({ a, b });
    QStringList texts;
    QString name;
    fx.chooseInFileDialog(b);
    fx.answerBoxes(u"oo"_s, &texts);
    // Choosing b, which another tab holds, draws the overwrite question and then the refusal, and
    // document 0 keeps its name.
    EXPECT_FALSE(w.Files().CfmChangeDocFn(0, name));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], u"\"%1\" already exists. Overwrite it?"_s.arg(b));
    EXPECT_EQ(texts[1], u"The file is currently opened. Please close the file first."_s);
    EXPECT_EQ(w.Docs().FileName(0), a);

    texts.clear();
    fx.chooseInFileDialog(a);
    fx.answerBoxes(u"o"_s, &texts);
    // Choosing the document's own file is allowed after the overwrite question and hands that name
    // back.
    EXPECT_TRUE(w.Files().CfmChangeDocFn(0, name));
    EXPECT_EQ(name, a);
    EXPECT_EQ(texts.size(), 1);
}

struct TLatinSaveCase
{
    const char *name;
    bool saveAs; // to a new name, else Save
    char answer; // to the offer of UTF-8
};

class LatinSave : public ::testing::TestWithParam<TLatinSaveCase>
{
};

// A Latin-1 file cannot hold the euro sign: the save offers UTF-8. Declined, nothing is
// written and the document keeps its name, tab, caption and place in the stored list; taken,
// the file is UTF-8 and the document stays UTF-8 without asking again.
TEST_P(LatinSave, OffersUtf8AndDeclinedChangesNothing)
{
    const TLatinSaveCase &c = GetParam();
    // Only a 'y' to the UTF-8 offer writes anything; 'n' leaves every file and name as it was.
    const bool written = c.answer == 'y';
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "caf\xE9\n");
    TfrmMain &w = fx.open({ a });
    typeText(w.GetEditor(0), u"caf\u00e9 \u20ac"_s);
    const QString target = c.saveAs ? fx.path(u"b.txt"_s) : a;
    if (c.saveAs)
        fx.chooseInFileDialog(target);
    QStringList texts;
    fx.answerBoxes(QString(QChar::fromLatin1(c.answer)), &texts);
    (c.saveAs ? w.actFileSaveAs : w.actFileSave)->trigger();

    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].endsWith(u"Save it as UTF-8 instead?"_s)) << texts[0].toStdString();
    // A declined Save As keeps the old name, so the name expected is the target only when the file
    // was written.
    const QString name = written ? target : a;
    EXPECT_EQ(DocNames(w.Docs()), QStringList { name });
    EXPECT_EQ(w.pcMain->tabText(0), QFileInfo(name).completeBaseName());
    EXPECT_TRUE(w.windowTitle().contains(name)) << w.windowTitle().toStdString();
    EXPECT_EQ(w.Docs().IsMdf(0), !written);
    // a.txt is rewritten only by a Save that took UTF-8; a Save As never touches it.
    EXPECT_EQ(fx.readFile(a), written && !c.saveAs ? "caf\xC3\xA9 \xE2\x82\xAC\n" : "caf\xE9\n");
    if (c.saveAs) {
        EXPECT_EQ(fx.readFile(target), written ? "caf\xC3\xA9 \xE2\x82\xAC\n" : QByteArray());
    }
    // Once UTF-8 is taken, a later euro sign saves without a question, and the file holds only the
    // newly typed text.
    if (written) {
        texts.clear();
        typeText(w.GetEditor(0), u"\u20ac"_s);
        w.actFileSave->trigger();
        EXPECT_TRUE(texts.isEmpty());
        EXPECT_EQ(fx.readFile(target), "\xE2\x82\xAC\n");
    }
    // Cleared so that destroying the window asks nothing; the stored document list must then hold
    // exactly the current name.
    w.GetEditor(0)->SetModified(false);
    fx.destroyWindow();
    QStringList stored;
    AppConfig->ReadStrings(DocumentsSection.toString(), &stored);
    EXPECT_EQ(stored, QStringList { name });
}

INSTANTIATE_TEST_SUITE_P(Cases, LatinSave,
                         ::testing::Values(TLatinSaveCase { "SaveDeclined", false, 'n' },
                                           TLatinSaveCase { "SaveTakesUtf8", false, 'y' },
                                           TLatinSaveCase { "SaveAsDeclined", true, 'n' },
                                           TLatinSaveCase { "SaveAsTakesUtf8", true, 'y' }),
                         CaseName());

TEST(SaveQuestions, CloseOthersKeepsTheActiveDocument)
{
    ThreeModified docs;
    docs.w->pcMain->setCurrentIndex(1);
    QStringList texts;
    // Two No answers for the two other documents; the first question carries the SHIFT note
    // because two modified documents are to be closed.
    docs.fx.answerBoxes(u"nn"_s, &texts);
    docs.w->actFileCloseOthers->trigger();
    EXPECT_EQ(DocNames(docs.w->Docs()), QStringList { docs.files[1] });
    EXPECT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].endsWith(u"this answer."_s));
}

// An end signal closes the window as File > Exit does: one question per unsaved document, and
// Cancel keeps the program running, also when closing would hide the window in the tray.
TEST(SaveQuestions, EndSignalAsksOnceAndCancelKeepsTheProgram)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "old");
    TfrmMain &w = fx.open({ a });
    typeText(w.GetEditor(0), u"new"_s);
    AppTray->SetCloseToTray(true);
    w.show();
    QStringList texts;
    // Two cancels are queued so that a second question would be recorded and would not block the
    // test.
    fx.answerBoxes(u"cc"_s, &texts);
    CloseMainForm();
    ASSERT_TRUE(pumpUntil([&texts] { return !texts.isEmpty(); }));
    // The extra half second gives a repeated question time to appear before the count is checked.
    pumpFor(500);
    EXPECT_EQ(texts.size(), 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.Closed());
    EXPECT_TRUE(AppTray->CloseToTray());
    EXPECT_EQ(fx.readFile(a), "old");
}
