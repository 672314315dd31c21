#include "VxEditCommands.h"

#include "CaseName.h"
#include "VxMemo.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What the user does in a find or replace box: the text sought (left as proposed when null),
// the replacement, the choices, and the buttons pressed in order; then the box is closed.
struct TBoxInput
{
    QString What;
    QString With;
    TSearchOptions Options;
    QStringList Buttons;
};

// Fills the next find or replace box as Input says and records what it proposed.
void fillBox(const TBoxInput &Input, TSearchMemory *Proposed = nullptr)
{
    whenModal<QDialog>([Input, Proposed](QDialog *Box) {
        auto *what = Box->findChild<QLineEdit *>(u"Edit"_s);
        auto *with = Box->findChild<QLineEdit *>(u"ReplaceEdit"_s);
        auto *wholeWord = Box->findChild<QCheckBox *>(u"chkWholeWord"_s);
        auto *matchCase = Box->findChild<QCheckBox *>(u"chkMatchCase"_s);
        auto *up = Box->findChild<QRadioButton *>(u"rbUp"_s);
        if (Proposed) {
            Proposed->What = what->text();
            Proposed->With = with ? with->text() : QString();
            Proposed->Options
                = { matchCase->isChecked(), wholeWord->isChecked(), !up || !up->isChecked() };
        }
        if (!Input.What.isNull())
            what->setText(Input.What);
        if (with)
            with->setText(Input.With);
        wholeWord->setChecked(Input.Options.WholeWord);
        matchCase->setChecked(Input.Options.MatchCase);
        if (up)
            (Input.Options.Down ? Box->findChild<QRadioButton *>(u"rbDown"_s) : up)
                ->setChecked(true);
        for (const QString &name : Input.Buttons)
            if (Box->isVisible())
                Box->findChild<QPushButton *>(name)->click();
        if (Box->isVisible())
            Box->reject();
    });
}

// Answers every "Cannot find" message that comes while it lives, and counts them.
class NotFoundAnswers final
{
public:
    NotFoundAnswers()
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                ++count;
                box->accept();
            }
        });
        m_poll.start(10);
    }
    Q_DISABLE_COPY_MOVE(NotFoundAnswers)

    int count = 0;

private:
    QTimer m_poll;
};

} // namespace

// Replace All changes every occurrence whatever its case, also where the replacement holds
// what is sought; Replace changes the found text only and moves on to the next; a read-only
// editor is not changed and the command is off there.
TEST(EditCommands, ReplaceChangesTheFoundText)
{
    TMemo memo;
    TSearchMemory search;
    memo.SetText(u"one two One\nstone"_s);
    fillBox({ u"one"_s, u"one one"_s, {}, { u"btnReplaceAll"_s } });
    RunEditCommand(TEditCommand::Replace, &memo, search);
    EXPECT_EQ(memo.Text(), u"one one two one one\nstone one"_s);

    memo.SetText(u"a b a b"_s);
    memo.SetSelStart(0);
    // The first press finds, the second replaces the found "b" and finds the next.
    fillBox({ u"b"_s, u"c"_s, {}, { u"btnReplace"_s, u"btnReplace"_s } });
    RunEditCommand(TEditCommand::Replace, &memo, search);
    EXPECT_EQ(memo.Text(), u"a c a b"_s);
    EXPECT_EQ(memo.SelStart(), 6);
    EXPECT_EQ(memo.SelText(), u"b"_s);

    EXPECT_TRUE(EditCommandEnabled(TEditCommand::Replace, &memo, false));
    memo.setReadOnly(true);
    EXPECT_FALSE(EditCommandEnabled(TEditCommand::Replace, &memo, false));
    RunEditCommand(TEditCommand::Replace, &memo, search);
    EXPECT_EQ(memo.Text(), u"a c a b"_s);
}

struct TReplaceAllCase
{
    const char *name;
    bool matchCase;
    bool wholeWord;
    QString result;
};

class ReplaceAllChoices : public testing::TestWithParam<TReplaceAllCase>
{
};

// Replace All finds what Find Next would find: the case must match when so chosen, and only
// whole words count when so chosen.
TEST_P(ReplaceAllChoices, ReplacesOnlyWhatFindNextFinds)
{
    const TReplaceAllCase &c = GetParam();
    TMemo memo;
    memo.SetText(u"one One ONE stone one_two one-two"_s);
    TSearchMemory search;
    fillBox({ u"one"_s, u"1"_s, { c.matchCase, c.wholeWord, true }, { u"btnReplaceAll"_s } });
    RunEditCommand(TEditCommand::Replace, &memo, search);
    EXPECT_EQ(memo.Text(), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ReplaceAllChoices,
    testing::Values(TReplaceAllCase { "AnyCase", false, false, u"1 1 1 st1 1_two 1-two"_s },
                    TReplaceAllCase { "MatchCase", true, false, u"1 One ONE st1 1_two 1-two"_s },
                    TReplaceAllCase { "WholeWord", false, true, u"1 1 1 stone one_two 1-two"_s },
                    TReplaceAllCase { "Both", true, true, u"1 One ONE stone one_two 1-two"_s }),
    CaseName());

// Replace replaces the selection only when it is what a search with the choices finds: with
// the case to match, "One" stays and the next "one" is found and then replaced.
TEST(EditCommands, ReplaceLeavesASelectionThatDoesNotMatch)
{
    TMemo memo;
    memo.SetText(u"One one"_s);
    memo.SetSelStart(0);
    memo.SetSelLength(3);
    TSearchMemory search;
    fillBox({ u"one"_s, u"1"_s, { true, false, true }, { u"btnReplace"_s } });
    RunEditCommand(TEditCommand::Replace, &memo, search);
    EXPECT_EQ(memo.Text(), u"One one"_s);
    EXPECT_EQ(memo.SelStart(), 4);
    // No other "one" follows, whichever end the search starts from.
    NotFoundAnswers notFound;
    fillBox({ u"one"_s, u"1"_s, { true, false, true }, { u"btnReplace"_s } });
    RunEditCommand(TEditCommand::Replace, &memo, search);
    EXPECT_EQ(memo.Text(), u"One 1"_s);
    EXPECT_EQ(notFound.count, 1);
}

// Find Next goes up or down from the selection, starting again at the far end; the box
// offers the text and the choices of the last find or replace box, the selection when there is
// one.
TEST(EditCommands, FindGoesEitherWayAndRemembersTheChoices)
{
    TMemo memo;
    memo.SetText(u"a A a A"_s);
    memo.SetSelStart(memo.textLength());
    TSearchMemory search;
    NotFoundAnswers notFound;
    const TSearchOptions upMatching { true, false, false };
    fillBox({ u"A"_s, {}, upMatching, { u"btnFindNext"_s } });
    RunEditCommand(TEditCommand::Find, &memo, search);
    EXPECT_EQ(memo.SelStart(), 6);
    fillBox({ u"A"_s, {}, upMatching, { u"btnFindNext"_s, u"btnFindNext"_s } });
    RunEditCommand(TEditCommand::Find, &memo, search);
    // The second press starts again at the end.
    EXPECT_EQ(memo.SelStart(), 6);
    EXPECT_EQ(memo.SelText(), u"A"_s);

    // The replace box, which has no direction, leaves Find's as it was.
    fillBox({ u"A"_s, {}, upMatching, {} });
    RunEditCommand(TEditCommand::Replace, &memo, search);

    memo.SetSelStart(0);
    TSearchMemory proposed;
    fillBox({ {}, {}, { false, true, true }, { u"btnFindNext"_s, u"btnFindNext"_s } }, &proposed);
    RunEditCommand(TEditCommand::Find, &memo, search);
    EXPECT_EQ(proposed.What, u"A"_s);
    EXPECT_TRUE(proposed.Options.MatchCase);
    EXPECT_FALSE(proposed.Options.Down);
    EXPECT_EQ(memo.SelStart(), 2);
    EXPECT_EQ(notFound.count, 0);

    fillBox({ u"b"_s, {}, {}, { u"btnFindNext"_s } });
    RunEditCommand(TEditCommand::Find, &memo, search);
    EXPECT_EQ(notFound.count, 1);
    EXPECT_EQ(memo.SelStart(), 2);
    EXPECT_EQ(memo.SelLength(), 1);
}
