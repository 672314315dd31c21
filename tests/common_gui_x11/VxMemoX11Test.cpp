/*
 * Checks how TMemo works with the X11 primary selection and clipboard on a running X server.
 * TX11Memo shows a memo with text, gives it focus and waits until it is exposed. Its pointOf turns
 * a character position into a point just inside that character, for mouse clicks, and Primary
 * reads the selection. Changes that arrive through the X server are waited for with qWaitFor.
 */
#include "VxMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 10000;

struct TX11Memo
{
    TMemo memo;

    explicit TX11Memo(const QString &Text)
    {
        memo.resize(400, 200);
        memo.SetText(Text);
        memo.show();
        QApplication::setActiveWindow(&memo);
        memo.setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&memo));
    }

    // One pixel right of and two below the character's top left, so that a click lands inside the
    // character and not on the boundary before it.
    QPoint pointOf(int Pos) const { return memo.characterRect(Pos).topLeft() + QPoint(1, 2); }
};

QString Primary()
{
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
}

} // namespace

TEST(MemoX11, UserSelectionBecomesThePrimarySelection)
{
    QClipboard *cb = QGuiApplication::clipboard();
    ASSERT_TRUE(cb->supportsSelection());
    TX11Memo m(u"alpha beta gamma"_s);

    // A double click at 7, inside "beta", selects that word.
    QTest::mouseDClick(m.memo.viewport(), Qt::LeftButton, {}, m.pointOf(7));
    EXPECT_TRUE(QTest::qWaitFor([] { return Primary() == u"beta"_s; }, WaitMs));

    m.memo.setCaretPosition(0);
    QTest::keyClick(&m.memo, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return Primary() == u"alpha beta gamma"_s; }, WaitMs));

    // What the program selects (the spoken word) leaves the user's primary selection alone.
    m.memo.SetSelStart(0);
    m.memo.SetSelLength(5);
    // Gives a selection change time to reach the X server before the check.
    QTest::qWait(100);
    EXPECT_EQ(Primary(), u"alpha beta gamma"_s);
}

TEST(MemoX11, MiddleClickPastesThePrimarySelection)
{
    QClipboard *cb = QGuiApplication::clipboard();
    TX11Memo m(u"one two"_s);
    cb->setText(u"[x]"_s, QClipboard::Selection);
    ASSERT_TRUE(QTest::qWaitFor([] { return Primary() == u"[x]"_s; }, WaitMs));

    // A click at 4 inserts before "two" and leaves the caret after the three inserted characters,
    // at 7.
    QTest::mouseClick(m.memo.viewport(), Qt::MiddleButton, {}, m.pointOf(4));
    EXPECT_EQ(m.memo.Text(), u"one [x]two"_s);
    EXPECT_EQ(m.memo.caretPosition(), 7);
    m.memo.undo();
    EXPECT_EQ(m.memo.Text(), u"one two"_s);

    m.memo.setReadOnly(true);
    // A read-only memo ignores the middle click.
    QTest::mouseClick(m.memo.viewport(), Qt::MiddleButton, {}, m.pointOf(4));
    EXPECT_EQ(m.memo.Text(), u"one two"_s);
}

// A copy or cut is known as the editor's own until anybody else copies, this program or
// another one, and only by the editor that made it; the text is there for every program.
TEST(MemoX11, KnowsItsOwnCopyOnTheClipboard)
{
    QClipboard *cb = QGuiApplication::clipboard();
    TMemo first;
    TMemo second;
    first.SetText(u"first text"_s);
    second.SetText(u"second text"_s);
    EXPECT_FALSE(first.OwnsClipboard());

    first.selectAll();
    first.copy();
    EXPECT_TRUE(first.OwnsClipboard());
    EXPECT_FALSE(second.OwnsClipboard());

    second.selectAll();
    second.cut();
    EXPECT_TRUE(second.OwnsClipboard());
    EXPECT_FALSE(first.OwnsClipboard());

    cb->setText(u"plain copy"_s);
    EXPECT_FALSE(second.OwnsClipboard());

    first.copy();
    ASSERT_TRUE(first.OwnsClipboard());
    // xclip writes the clipboard as a separate X client, which takes ownership away from this
    // process.
    QProcess xclip;
    xclip.start(u"xclip"_s, { u"-selection"_s, u"clipboard"_s });
    ASSERT_TRUE(xclip.waitForStarted(WaitMs)) << "needs xclip";
    xclip.write("from another program");
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(WaitMs));
    EXPECT_TRUE(QTest::qWaitFor([cb] { return cb->text() == u"from another program"_s; }, WaitMs));
    EXPECT_FALSE(first.OwnsClipboard());
}
