#include "VxEditCommands.h"

#include "VxMemo.h"
#include "WhenModal.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fills the replace box and presses its buttons in order, then closes it.
void replaceWith(const QString &What, const QString &With, const QStringList &Buttons)
{
    whenModal<QDialog>([What, With, Buttons](QDialog *Box) {
        Box->findChild<QLineEdit *>(u"Edit"_s)->setText(What);
        Box->findChild<QLineEdit *>(u"ReplaceEdit"_s)->setText(With);
        for (const QString &name : Buttons)
            if (Box->isVisible())
                Box->findChild<QPushButton *>(name)->click();
        if (Box->isVisible())
            Box->reject();
    });
}

} // namespace

// Replace All changes every occurrence whatever its case, also where the replacement holds
// what is sought; Replace changes the found text only and moves on to the next; a read-only
// editor is not changed and the command is off there.
TEST(EditCommands, ReplaceChangesTheFoundText)
{
    TMemo memo;
    memo.SetText(u"one two One\nstone"_s);
    replaceWith(u"one"_s, u"one one"_s, { u"btnReplaceAll"_s });
    RunEditCommand(TEditCommand::Replace, &memo);
    EXPECT_EQ(memo.Text(), u"one one two one one\nstone one"_s);

    memo.SetText(u"a b a b"_s);
    memo.SetSelStart(0);
    // The first press finds, the second replaces the found "b" and finds the next.
    replaceWith(u"b"_s, u"c"_s, { u"btnReplace"_s, u"btnReplace"_s });
    RunEditCommand(TEditCommand::Replace, &memo);
    EXPECT_EQ(memo.Text(), u"a c a b"_s);
    EXPECT_EQ(memo.SelStart(), 6);
    EXPECT_EQ(memo.SelText(), u"b"_s);

    EXPECT_TRUE(EditCommandEnabled(TEditCommand::Replace, &memo, false));
    memo.setReadOnly(true);
    EXPECT_FALSE(EditCommandEnabled(TEditCommand::Replace, &memo, false));
    RunEditCommand(TEditCommand::Replace, &memo);
    EXPECT_EQ(memo.Text(), u"a c a b"_s);
}
