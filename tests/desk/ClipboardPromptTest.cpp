/*
 * Tests TfrmPrompt, the dialog that asks what to do with new clipboard text, through its options
 * in AppConfig and through its buttons. PromptCountDown builds the prompt from a delay and a
 * default action, then calls the timer's handler tmrMainTimer by hand, once per second, and checks
 * the count in the caption and the answer at time-out. PromptAnswer shows the prompt modally, with
 * whenModal answering once it is shown, and checks userClick. The last two tests check the
 * designed controls, and that unticking Watch Clipboard is stored before the dialog closes. Each
 * test holds a DeskFixture while it runs.
 */
#include "CaseName.h"
#include "DeskFixture.h"
#include "FormPrompt.h"
#include "VxApp.h"
#include "VxConfig.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Writes the options the prompt reads; -1 leaves a key missing.
void SetPromptOptions(int Delay, int DefAction)
{
    // A negative delay leaves the key unset, so the prompt uses its own default, which counts from
    // 9.
    if (Delay >= 0)
        AppConfig->SetInt(u"spnPromptDelay.Value"_s, Delay, u"frmOptions"_s);
    // Only -1 is skipped; other negatives, such as -5, are stored, so the prompt must deal with
    // them.
    if (DefAction != -1)
        AppConfig->SetInt(u"cboDefAction.ItemIndex"_s, DefAction, u"frmOptions"_s);
}

// A count-down from creation to the time-out, driven through the timer's handler.
struct TCountCase
{
    const char *name;
    int delay;
    int defAction;
    // Goes to the prompt's constructor; true means the current document is being read, which
    // refuses Append.
    bool curDocRead;
    // The button that counts, its plain caption, and what the time-out answers.
    const char *button;
    QString caption;
    // The action userClick must give after the time-out.
    int answer;
};

class PromptCountDown : public testing::TestWithParam<TCountCase>
{
protected:
    DeskFixture fixture;
};

} // namespace

TEST_P(PromptCountDown, CountsOnTheDefaultButtonAndTimesOutToItsAction)
{
    const TCountCase &c = GetParam();
    SetPromptOptions(c.delay, c.defAction);
    TfrmPrompt prompt(c.curDocRead);
    prompt.show();
    auto *counting = prompt.findChild<QPushButton *>(QString::fromLatin1(c.button));
    ASSERT_NE(counting, nullptr);
    // A missing delay counts from 9.
    const int delay = c.delay < 0 ? 9 : c.delay;
    EXPECT_TRUE(counting->isDefault());
    // Before the first tick the count stands in round brackets, after it in square ones, and no
    // other button carries a round bracket.
    EXPECT_EQ(counting->text(), u"%1 (%2)"_s.arg(c.caption).arg(delay));
    for (QPushButton *other : prompt.findChildren<QPushButton *>())
        EXPECT_TRUE(other == counting || !other->text().contains(u'('))
            << other->text().toStdString();

    // With a delay of 3 the loop runs for 2 and 1 seconds left, and the third call times out; with
    // 1 or 0 the loop does not run, and the first tick closes the prompt.
    for (int left = delay - 1; left >= 1; --left) {
        prompt.tmrMainTimer();
        ASSERT_TRUE(prompt.isVisible()) << left << " seconds left";
        EXPECT_EQ(counting->text(), u"%1 [%2]"_s.arg(c.caption).arg(left));
    }
    prompt.tmrMainTimer();
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_FALSE(prompt.tmrMain->isActive());
    EXPECT_EQ(prompt.userClick(), c.answer);
    // Only Cancel rejects the dialog; every other action accepts it.
    EXPECT_EQ(prompt.result(),
              c.answer == TfrmPrompt::paCancel ? QDialog::Rejected : QDialog::Accepted);
}

// The cases cover the default, both delay edges, every action, and actions outside the list. They
// also cover Append refused while the document is read, where Cancel counts instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptCountDown,
    testing::Values(TCountCase { "DefaultsReadNowAfterNineSeconds", -1, -1, false, "btnRead",
                                 u"&Read Now!"_s, TfrmPrompt::paRead },
                    TCountCase { "OneSecondClosesAtTheFirstTick", 1, 1, false, "btnNew", u"&New"_s,
                                 TfrmPrompt::paNew },
                    TCountCase { "NoDelayClosesAtTheFirstTick", 0, 2, false, "btnAppend",
                                 u"&Append"_s, TfrmPrompt::paAppend },
                    TCountCase { "CancelCountsToNothing", 3, 3, false, "btnCancel", u"&Cancel"_s,
                                 TfrmPrompt::paCancel },
                    TCountCase { "AnActionPastTheListCountsAsCancel", 2, 7, false, "btnCancel",
                                 u"&Cancel"_s, TfrmPrompt::paCancel },
                    TCountCase { "ANegativeActionCountsAsCancel", 2, -5, false, "btnCancel",
                                 u"&Cancel"_s, TfrmPrompt::paCancel },
                    TCountCase { "AppendToTheDocumentBeingReadTimesOutToNothing", 3, 2, true,
                                 "btnCancel", u"&Cancel"_s, TfrmPrompt::paCancel },
                    TCountCase { "ReadNowWhileTheDocumentIsRead", 2, 0, true, "btnRead",
                                 u"&Read Now!"_s, TfrmPrompt::paRead }),
    CaseName());

namespace {

// One way of answering the prompt shown modally, and the answer it must give.
struct TAnswerCase
{
    const char *name;
    int defAction;
    // Runs against the shown dialog and must close it, or exec would never return.
    std::function<void(TfrmPrompt *)> answer;
    int expected;
};

class PromptAnswer : public testing::TestWithParam<TAnswerCase>
{
protected:
    DeskFixture fixture;
};

void Key(TfrmPrompt *Prompt, Qt::Key K)
{
    QTest::keyClick(Prompt, K);
}

} // namespace

TEST_P(PromptAnswer, GivesTheAnswerOfHowItClosed)
{
    const TAnswerCase &c = GetParam();
    // A 30-second delay keeps the time-out from answering first.
    SetPromptOptions(30, c.defAction);
    TfrmPrompt prompt(false);
    // Queued before exec, since exec blocks until the dialog closes.
    whenModal<TfrmPrompt>(c.answer);
    prompt.exec();
    EXPECT_EQ(prompt.userClick(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromptAnswer,
    testing::Values(
        TAnswerCase { "EnterGivesTheDefaultAction", TfrmPrompt::paNew,
                      [](TfrmPrompt *p) { Key(p, Qt::Key_Return); }, TfrmPrompt::paNew },
        TAnswerCase { "EnterOnCancelGivesNothing", TfrmPrompt::paCancel,
                      [](TfrmPrompt *p) { Key(p, Qt::Key_Enter); }, TfrmPrompt::paCancel },
        TAnswerCase { "EscGivesNothing", TfrmPrompt::paRead,
                      [](TfrmPrompt *p) { Key(p, Qt::Key_Escape); }, TfrmPrompt::paCancel },
        TAnswerCase { "TheTitleBarGivesNothing", TfrmPrompt::paAppend,
                      [](TfrmPrompt *p) { p->close(); }, TfrmPrompt::paCancel },
        TAnswerCase { "ReadNowWhateverTheDefault", TfrmPrompt::paCancel,
                      [](TfrmPrompt *p) { p->btnRead->click(); }, TfrmPrompt::paRead },
        TAnswerCase { "NewWhateverTheDefault", TfrmPrompt::paRead,
                      [](TfrmPrompt *p) { p->btnNew->click(); }, TfrmPrompt::paNew },
        TAnswerCase { "AppendWhateverTheDefault", TfrmPrompt::paCancel,
                      [](TfrmPrompt *p) { p->btnAppend->click(); }, TfrmPrompt::paAppend },
        TAnswerCase { "CancelWhateverTheDefault", TfrmPrompt::paNew,
                      [](TfrmPrompt *p) { p->btnCancel->click(); }, TfrmPrompt::paCancel }),
    CaseName());

// The window as designed: its caption and border, on top, its texts and hints; Append is
// refused while the current document is being read.
TEST(PromptWindow, ShowsTheDesignedControls)
{
    DeskFixture fixture;
    // Built as if the current document were being read, which is why Append is disabled below.
    TfrmPrompt prompt(true);
    EXPECT_EQ(prompt.windowTitle(), u"Clipboard Prompt"_s);
    EXPECT_TRUE(prompt.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(prompt.isModal());
    // The constructor starts the timer before the dialog is shown.
    EXPECT_TRUE(prompt.tmrMain->isActive());
    EXPECT_EQ(prompt.tmrMain->interval(), 1000);
    EXPECT_EQ(prompt.grpCopy->title(), u"Copy Clipboard to docs list?"_s);
    EXPECT_EQ(prompt.btnNew->parentWidget(), prompt.grpCopy);
    EXPECT_EQ(prompt.btnAppend->parentWidget(), prompt.grpCopy);
    EXPECT_FALSE(prompt.btnAppend->isEnabled());
    EXPECT_TRUE(prompt.btnRead->font().bold());
    EXPECT_TRUE(prompt.chkWatchClipboard->isChecked());
    EXPECT_EQ(prompt.chkWatchClipboard->text(), u"Watch Clipboard"_s);
    EXPECT_EQ(prompt.chkWatchClipboard->toolTip(),
              u"Enables or disables the Watch Clipboard feature"_s);
    EXPECT_EQ(prompt.btnRead->toolTip(), u"Reads the Clipboard text aloud"_s);
    EXPECT_EQ(prompt.btnNew->toolTip(), u"Creates a new document and pastes the Clipboard text"_s);
    EXPECT_EQ(prompt.btnAppend->toolTip(), u"Appends the Clipboard text to the current document"_s);
    EXPECT_EQ(prompt.btnCancel->toolTip(),
              u"Ignores this Clipboard update and closes the dialog box"_s);

    prompt.show();
    const QRect screen = prompt.screen()->availableGeometry();
    // The frame's centre must lie within 2 pixels, by Manhattan distance, of the centre of the
    // available screen area, which allows for rounding.
    EXPECT_LE((prompt.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

// Unticking the box ends watching at once, before any answer, and the answer still counts.
TEST(PromptWindow, TheCheckBoxStoresWatchingAtOnce)
{
    DeskFixture fixture;
    SetOptChk(u"chkWatchClipboard"_s, true);
    TfrmPrompt prompt(false);
    QSignalSpy applied(&prompt, &TfrmPrompt::watchClipboardClicked);
    whenModal<TfrmPrompt>([&applied](TfrmPrompt *p) {
        p->chkWatchClipboard->click();
        // Checked while the dialog is still open, so the option is written at the click and not at
        // closing.
        EXPECT_FALSE(GetOptChk(u"chkWatchClipboard"_s, true));
        EXPECT_EQ(applied.count(), 1);
        p->btnNew->click();
    });
    prompt.exec();
    // The answer given after unticking still counts.
    EXPECT_EQ(prompt.userClick(), TfrmPrompt::paNew);
    EXPECT_FALSE(GetOptChk(u"chkWatchClipboard"_s, true));
}
