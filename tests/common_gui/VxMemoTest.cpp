/*
 * Exercises TMemo as a plain-text editor: round trips and line counts, undo grouping and the
 * modified flag, random edits checked against a QString model, editing, word, character, line and
 * wrapped-row keys, right-to-left arrows, insertAt and the selection it keeps, the selection API
 * and change signals, read-only behaviour and keys passed on to the window, Find, the clipboard,
 * and clicks, double and triple clicks and drags. Tests that need keys or drawing use TShownMemo
 * and reach the editor through its memo member and view(); the others build a TMemo alone. Each
 * parameterised suite takes its cases from a value table instantiated beside the test.
 */
#include "VxMemo.h"

#include "CaseName.h"
#include "MemoSupport.h"
#include "VxFormLayout.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// In is given to SetText; Out is what Text must return and Lines the line count it must report.
struct TRoundTrip
{
    QString In;
    QString Out;
    int Lines;
};

class MemoRoundTrip : public ::testing::TestWithParam<TRoundTrip>
{
};

} // namespace

TEST_P(MemoRoundTrip, KeepsEveryCharacter)
{
    const TRoundTrip &c = GetParam();
    TMemo memo;
    memo.SetText(c.In);
    EXPECT_EQ(memo.Text(), c.Out);
    EXPECT_EQ(memo.textLength(), c.Out.size());
    // The line count is the number of breaks plus one: the empty text has 1, and "a\nb\nc\n\n" has
    // 5.
    EXPECT_EQ(memo.lineCount(), c.Lines);
    EXPECT_EQ(memo.textMid(1, 3), c.Out.mid(1, 3));
    // SetText is not an edit: it leaves the memo unmodified, with nothing to undo.
    EXPECT_FALSE(memo.Modified());
    EXPECT_FALSE(memo.isUndoAvailable());
    // Every character survives a trip through the selection too.
    memo.selectAll();
    EXPECT_EQ(memo.SelText(), c.Out);
}

// Covers the empty text; no-break space and the Unicode line and paragraph separators, none
// counted as a break; surrogate pairs; tabs; CR LF and a lone CR both turned into \n; and a
// combining mark beside a NUL.
INSTANTIATE_TEST_SUITE_P(
    Memo, MemoRoundTrip,
    ::testing::Values(TRoundTrip { u""_s, u""_s, 1 },
                      TRoundTrip { u"a\u00A0b\u2028c\u2029d"_s, u"a\u00A0b\u2028c\u2029d"_s, 1 },
                      TRoundTrip { u"x\U0001F600y\U00010348"_s, u"x\U0001F600y\U00010348"_s, 1 },
                      TRoundTrip { u"\tone\t\ttwo\n"_s, u"\tone\t\ttwo\n"_s, 2 },
                      TRoundTrip { u"a\r\nb\rc\n\r\n"_s, u"a\nb\nc\n\n"_s, 5 },
                      TRoundTrip { u"e\u0301\u0000z"_s, u"e\u0301\u0000z"_s, 1 }));

TEST(Memo, TypingIsOneUndoStepUntilTheCaretMoves)
{
    TShownMemo m(u"start"_s);
    QSignalSpy modified(&m.memo, &TMemo::modificationChanged);
    QSignalSpy undoable(&m.memo, &TMemo::undoAvailable);
    // " one" typed at the end and "> " at the start are two typings split by the Home move, so
    // they make two undo steps.
    QTest::keyClick(&m.memo, Qt::Key_End);
    QTest::keyClicks(&m.memo, u" one"_s);
    QTest::keyClick(&m.memo, Qt::Key_Home);
    QTest::keyClicks(&m.memo, u"> "_s);
    EXPECT_EQ(m.memo.Text(), u"> start one"_s);
    EXPECT_TRUE(m.memo.Modified());
    // Each signal fired once, on the first keystroke, when the memo became modified and undo
    // became available.
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(undoable.count(), 1);

    m.memo.undo();
    EXPECT_EQ(m.memo.Text(), u"start one"_s);
    // Undo leaves the caret where the undone text was, 0.
    EXPECT_EQ(m.memo.caretPosition(), 0);
    m.memo.undo();
    EXPECT_EQ(m.memo.Text(), u"start"_s);
    EXPECT_FALSE(m.memo.Modified());
    EXPECT_FALSE(m.memo.isUndoAvailable());
    // The second undo reaches the unmodified state with no undo left, so each signal fires a
    // second time.
    EXPECT_EQ(modified.count(), 2);
    EXPECT_EQ(undoable.count(), 2);
    m.memo.redo();
    EXPECT_EQ(m.memo.Text(), u"start one"_s);
    // Redo leaves the caret after the redone text, 9 in "start one".
    EXPECT_EQ(m.memo.caretPosition(), 9);

    // Saved here: undoing past the save and redoing back makes it unmodified again.
    m.memo.SetModified(false);
    QTest::keyClicks(&m.memo, u"!"_s);
    EXPECT_TRUE(m.memo.Modified());
    // Ctrl+Z undoes the "!" typed after the save and returns to the saved text, so Modified is
    // false again.
    QTest::keyClick(&m.memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m.memo.Text(), u"start one"_s);
    EXPECT_FALSE(m.memo.Modified());
}

// Random edits through keys and the program interface, checked against a plain string; undoing
// them all gives back the first text, redoing them all the last, character for character.
TEST(Memo, RandomEditsNeverLoseACharacter)
{
    const QString pieces[]
        = { u"a"_s,          u"word "_s,  u"\n"_s,     u"\t"_s,
            u"\U0001F600"_s, u"\u00A0"_s, u"x\ny\n"_s, u"long line of text here "_s };
    const QString first = u"first line\nsecond \U0001F600 line\n\nlast"_s;
    TShownMemo m(first, QSize(160, 120));
    QString model = first;
    // A fixed seed makes the 400 steps the same on every run, so the step number in a failure can
    // be reproduced.
    QRandomGenerator random(20261212);
    // pick returns a value from 0 to Max inclusive.
    const auto pick = [&random](qsizetype Max) { return int(random.bounded(int(Max) + 1)); };
    // Positions never split a surrogate pair, as no caret of a user would.
    const auto whole = [&model](int Pos) {
        // Moves a position inside a surrogate pair back onto its high half: in "x\U0001F600y",
        // position 2 becomes 1.
        return Pos > 0 && Pos < model.size() && model[Pos].isLowSurrogate() ? Pos - 1 : Pos;
    };
    for (int step = 0; step < 400; ++step) {
        const int at = whole(pick(model.size()));
        const QString piece = pieces[random.bounded(int(std::size(pieces)))];
        switch (random.bounded(6)) {
        case 0: {
            // The replaced range is at most 8 units, clipped to the text, with its end also kept
            // off the middle of a pair.
            const int end = whole(std::min<int>(int(model.size()), at + pick(8)));
            m.memo.SetSelStart(at);
            m.memo.SetSelLength(end - at);
            m.memo.SetSelText(piece);
            model.replace(at, end - at, piece);
            break;
        }
        case 1:
            m.memo.insertAt(at, piece);
            model.insert(at, piece);
            break;
        case 2:
            m.memo.setCaretPosition(at);
            // The caret is set directly, so the typed "ab" goes in at at.
            QTest::keyClicks(&m.memo, u"ab"_s);
            model.insert(at, u"ab"_s);
            break;
        case 3:
            m.memo.setCaretPosition(at);
            QTest::keyClick(&m.memo, Qt::Key_Backspace);
            // When the unit before the caret ends a surrogate pair, Backspace removes the whole
            // pair; at 0 it removes nothing.
            if (at > 0)
                model.remove(whole(at - 1), at - whole(at - 1));
            break;
        case 4: {
            m.memo.setCaretPosition(at);
            QTest::keyClick(&m.memo, Qt::Key_Return);
            model.insert(at, u'\n');
            break;
        }
        // Steps that only draw and move the caret must leave the text unchanged.
        default:
            m.memo.grab();
            QTest::keyClick(&m.memo, Qt::Key_Down);
            QTest::keyClick(&m.memo, Qt::Key_PageDown);
            break;
        }
        ASSERT_EQ(m.memo.Text(), model) << "step " << step;
        // After every step the memo's line count must equal the model's newlines plus one.
        ASSERT_EQ(m.memo.lineCount(), model.count(u'\n') + 1);
    }
    const QString last = model;
    // Undoing everything must give back the first text and clear Modified, since SetText added no
    // undo step.
    while (m.memo.isUndoAvailable())
        m.memo.undo();
    EXPECT_EQ(m.memo.Text(), first);
    EXPECT_FALSE(m.memo.Modified());
    while (m.memo.isRedoAvailable())
        m.memo.redo();
    EXPECT_EQ(m.memo.Text(), last);
    m.memo.grab();
}

TEST(Memo, EditingKeys)
{
    TShownMemo m(u"ab\ncd"_s);
    m.memo.SetSelStart(2);
    // Return at 2 splits off an empty line, and Tab inserts a tab rather than moving focus.
    QTest::keyClick(&m.memo, Qt::Key_Return);
    QTest::keyClick(&m.memo, Qt::Key_Tab);
    EXPECT_EQ(m.memo.Text(), u"ab\n\t\ncd"_s);
    EXPECT_TRUE(m.memo.hasFocus());
    // Delete removes the newline after the tab.
    QTest::keyClick(&m.memo, Qt::Key_Delete);
    EXPECT_EQ(m.memo.Text(), u"ab\n\tcd"_s);
    // Two Backspaces remove the tab and then the break, leaving the caret at 2.
    QTest::keyClick(&m.memo, Qt::Key_Backspace);
    QTest::keyClick(&m.memo, Qt::Key_Backspace);
    EXPECT_EQ(m.memo.Text(), u"abcd"_s);
    // Insert does not switch to overwrite here: the "x" goes in before "c".
    QTest::keyClick(&m.memo, Qt::Key_Insert);
    QTest::keyClicks(&m.memo, u"x"_s);
    EXPECT_EQ(m.memo.Text(), u"abxcd"_s);
    // Typed text replaces the selection, in one undo step with the typing after it.
    m.memo.SetSelStart(1);
    m.memo.SetSelLength(3);
    // Typing over "bxc", 1 to 4, gives "aZYd"; one undo restores it with the caret at 4, the
    // selection's end.
    QTest::keyClicks(&m.memo, u"ZY"_s);
    EXPECT_EQ(m.memo.Text(), u"aZYd"_s);
    m.memo.undo();
    EXPECT_EQ(m.memo.Text(), u"abxcd"_s);
    EXPECT_EQ(m.memo.caretPosition(), 4);
}

TEST(Memo, WordKeys)
{
    TShownMemo m(u"one two  three\nfour"_s);
    // Ctrl+Right stops at the start of the next word: 4 for "two", then 9 past the double space
    // for "three".
    QTest::keyClick(&m.memo, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(m.memo.caretPosition(), 4);
    QTest::keyClick(&m.memo, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(m.memo.caretPosition(), 9);
    // With Shift it selects to the end of "three", 14; the next stop is 15, the start of "four"
    // after the break.
    QTest::keyClick(&m.memo, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m.memo.SelText(), u"three"_s);
    QTest::keyClick(&m.memo, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(m.memo.caretPosition(), 15);
    // Going back, the end of the first line, 14, is a stop before the start of "three", 9.
    QTest::keyClick(&m.memo, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(m.memo.caretPosition(), 14);
    QTest::keyClick(&m.memo, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(m.memo.caretPosition(), 9);

    // Ctrl+Backspace at 9 deletes "two  " back to the previous word's start, 4.
    QTest::keyClick(&m.memo, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(m.memo.Text(), u"one three\nfour"_s);
    m.memo.SetSelStart(0);
    // Ctrl+Delete at 0 deletes "one " up to the next word.
    QTest::keyClick(&m.memo, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m.memo.Text(), u"three\nfour"_s);
}

// Text and Caret are the starting state; After and CaretAfter are what the single key must leave.
struct TCharKey
{
    QString Text;
    int Caret;
    Qt::Key Key;
    QString After;
    int CaretAfter;
};

class MemoCharKeys : public ::testing::TestWithParam<TCharKey>
{
};

// Moves and deletions step over whole characters; Backspace takes back one code unit, but
// never half a surrogate pair.
TEST_P(MemoCharKeys, StepOverWholeCharacters)
{
    const TCharKey &c = GetParam();
    TShownMemo m(c.Text);
    m.memo.SetSelStart(c.Caret);
    QTest::keyClick(&m.memo, c.Key);
    EXPECT_EQ(m.memo.Text(), c.After);
    EXPECT_EQ(m.memo.caretPosition(), c.CaretAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoCharKeys,
    ::testing::Values(TCharKey { u"a\U0001F600b"_s, 1, Qt::Key_Right, u"a\U0001F600b"_s, 3 },
                      TCharKey { u"a\U0001F600b"_s, 3, Qt::Key_Left, u"a\U0001F600b"_s, 1 },
                      TCharKey { u"a\U0001F600b"_s, 3, Qt::Key_Backspace, u"ab"_s, 1 },
                      TCharKey { u"a\U0001F600b"_s, 1, Qt::Key_Delete, u"ab"_s, 1 },
                      TCharKey { u"xe\u0301y"_s, 3, Qt::Key_Backspace, u"xey"_s, 2 },
                      TCharKey { u"xe\u0301y"_s, 1, Qt::Key_Delete, u"xy"_s, 1 },
                      TCharKey { u"xe\u0301y"_s, 1, Qt::Key_Right, u"xe\u0301y"_s, 3 },
                      TCharKey { u"ab\ncd"_s, 3, Qt::Key_Backspace, u"abcd"_s, 2 },
                      TCharKey { u"ab\ncd"_s, 2, Qt::Key_Right, u"ab\ncd"_s, 3 },
                      TCharKey { u"ab\ncd"_s, 0, Qt::Key_Backspace, u"ab\ncd"_s, 0 },
                      TCharKey { u"ab"_s, 2, Qt::Key_Delete, u"ab"_s, 2 }));

TEST(Memo, ArrowsFollowRightToLeftText)
{
    // Two runs of four Hebrew letters split by a space fill 0 to 8, the break is 9, and "abc" is
    // 10 to 12.
    TShownMemo m(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\nabc"_s);
    // Each Hebrew letter's box lies left of the one before it.
    const QRect first = m.memo.characterRect(0);
    const QRect second = m.memo.characterRect(1);
    EXPECT_GT(first.width(), 2);
    EXPECT_LT(second.x(), first.x());
    // In right-to-left text a point right of the second letter's centre is on its leading half, so
    // it maps to 1, not 2.
    EXPECT_EQ(m.memo.positionAt(second.center() + QPoint(second.width() / 4, 0)), 1);
    // Left moves forward in logical order through right-to-left text, and Right moves back.
    QTest::keyClick(&m.memo, Qt::Key_Left);
    EXPECT_EQ(m.memo.caretPosition(), 1);
    QTest::keyClick(&m.memo, Qt::Key_Right);
    EXPECT_EQ(m.memo.caretPosition(), 0);
    // Ctrl+Left goes forward to the next word, at 5 after the space.
    QTest::keyClick(&m.memo, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(m.memo.caretPosition(), 5);
    // In the left-to-right "abc", Right moves forward again: 11 to 12.
    m.memo.setCaretPosition(11);
    QTest::keyClick(&m.memo, Qt::Key_Right);
    EXPECT_EQ(m.memo.caretPosition(), 12);
}

TEST(Memo, LineAndDocumentKeys)
{
    TShownMemo m(u"first line\nsecond\nthird line here"_s);
    // Column 8 on the first line.
    m.memo.SetSelStart(8);
    QTest::keyClick(&m.memo, Qt::Key_Down);
    EXPECT_EQ(m.memo.caretPosition(), 17); // end of "second": shorter than column 8
    QTest::keyClick(&m.memo, Qt::Key_Down);
    EXPECT_EQ(m.memo.caretPosition(), 18 + 8); // the column comes back on a longer line
    QTest::keyClick(&m.memo, Qt::Key_Down);
    // Down on the last line goes to the text's end.
    EXPECT_EQ(m.memo.caretPosition(), m.memo.textLength());
    QTest::keyClick(&m.memo, Qt::Key_Home);
    // Home goes to the start of "third line here", 18.
    EXPECT_EQ(m.memo.caretPosition(), 18);
    QTest::keyClick(&m.memo, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(m.memo.SelText(), u"third line here"_s);
    QTest::keyClick(&m.memo, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+Home keeps the anchor at 18 and moves the caret to 0, so 18 units are selected.
    EXPECT_EQ(m.memo.SelLength(), 18);
    EXPECT_EQ(m.memo.caretPosition(), 0);
    QTest::keyClick(&m.memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(m.memo.hasSelection());
    EXPECT_EQ(m.memo.caretPosition(), m.memo.textLength());
    QTest::keyClick(&m.memo, Qt::Key_Up);
    QTest::keyClick(&m.memo, Qt::Key_Up);
    QTest::keyClick(&m.memo, Qt::Key_Up);
    // The third Up is on the first line and goes to the text's start, as Down on the last line
    // went to its end.
    EXPECT_EQ(m.memo.caretPosition(), 0);
}

TEST(Memo, UpAndDownWalkWrappedRowsKeepingX)
{
    // A narrow window wraps one long line into many rows.
    QString line;
    // Forty "wordN " pieces of 7 units each make one line of 280 characters.
    for (int i = 0; i < 40; ++i)
        line += u"word%1 "_s.arg(i % 10);
    TShownMemo m(line + u"\nend"_s, QSize(200, 300));
    m.memo.SetSelStart(3);
    const int x = m.memo.characterRect(3).x();
    const int y = m.memo.characterRect(3).y();
    QTest::keyClick(&m.memo, Qt::Key_Down);
    EXPECT_EQ(m.memo.caretLine(), 0);
    EXPECT_GT(m.memo.caretPosition(), 3);
    EXPECT_EQ(m.memo.characterRect(m.memo.caretPosition()).x(), x);
    EXPECT_GT(m.memo.characterRect(m.memo.caretPosition()).y(), y);
    // End and Home stay on the row.
    QTest::keyClick(&m.memo, Qt::Key_End);
    // End puts the caret at the end of its own row, level with the character before it, not at the
    // start of the next row.
    EXPECT_EQ(m.memo.characterRect(m.memo.caretPosition()).y(),
              m.memo.characterRect(m.memo.caretPosition() - 1).y());
    QTest::keyClick(&m.memo, Qt::Key_Home);
    EXPECT_EQ(m.memo.characterRect(m.memo.caretPosition()).x(), m.memo.characterRect(0).x());
    QTest::keyClick(&m.memo, Qt::Key_Up);
    // Up from the first row goes to 0.
    EXPECT_EQ(m.memo.caretPosition(), 0);
}

TEST(Memo, EndOfAWrappedRowNeverSplitsACharacter)
{
    QString faces;
    // Two hundred emoji of two units each, in one wrapped line.
    for (int i = 0; i < 200; ++i)
        faces += u"\U0001F600"_s;
    TShownMemo m(faces, QSize(200, 300));
    QTest::keyClick(&m.memo, Qt::Key_End);
    EXPECT_GT(m.memo.caretPosition(), 0);
    EXPECT_LT(m.memo.caretPosition(), faces.size());
    // An even caret sits between pairs; an odd one would split a pair.
    EXPECT_EQ(m.memo.caretPosition() % 2, 0);
    QTest::keyClick(&m.memo, Qt::Key_Down);
    EXPECT_EQ(m.memo.caretPosition() % 2, 0);
}

// Anchor and Caret make the selection before "<t>", 3 units, is inserted at Pos; the After fields
// are where both ends must be afterwards.
struct TInsertAt
{
    int Anchor;
    int Caret;
    int Pos;
    int AnchorAfter;
    int CaretAfter;
};

class MemoInsertAt : public ::testing::TestWithParam<TInsertAt>
{
};

TEST_P(MemoInsertAt, SelectionKeepsItsText)
{
    const TInsertAt &c = GetParam();
    TMemo memo;
    memo.SetText(u"0123456789"_s);
    memo.setCaretPosition(c.Anchor);
    memo.setCaretPosition(c.Caret, true);
    QSignalSpy changed(&memo, &TMemo::textChanged);
    memo.insertAt(c.Pos, u"<t>"_s);
    EXPECT_EQ(memo.Text(), u"0123456789"_s.insert(c.Pos, u"<t>"_s));
    EXPECT_EQ(memo.anchorPosition(), c.AnchorAfter);
    EXPECT_EQ(memo.caretPosition(), c.CaretAfter);
    // One insert gives one textChanged.
    EXPECT_EQ(changed.count(), 1);
    memo.undo();
    EXPECT_EQ(memo.Text(), u"0123456789"_s);
}

// An end after Pos moves by 3 and one before it stays; an end at Pos moves only when it is the
// start of a selection, so the selection keeps its text, while a lone caret or a selection's end
// at Pos stays before the insert.
INSTANTIATE_TEST_SUITE_P(Memo, MemoInsertAt,
                         ::testing::Values(TInsertAt { 2, 2, 5, 2, 2 }, // caret before
                                           TInsertAt { 5, 5, 5, 5, 5 }, // caret at: stays before
                                           TInsertAt { 7, 7, 5, 10, 10 }, // caret after
                                           TInsertAt { 5, 8, 5, 8, 11 }, // selection starting at
                                           TInsertAt { 8, 5, 5, 11, 8 }, // the same, backwards
                                           TInsertAt { 3, 8, 5, 3, 11 }, // selection across
                                           TInsertAt { 2, 5, 5, 2, 5 }, // selection ending at
                                           TInsertAt { 6, 8, 5, 9, 11 })); // selection after

TEST(Memo, SelectionApi)
{
    TMemo memo;
    memo.SetText(u"Hello brave world"_s);
    QSignalSpy moved(&memo, &TMemo::cursorPositionChanged);
    QSignalSpy selection(&memo, &TMemo::selectionChanged);
    QSignalSpy copyable(&memo, &TMemo::copyAvailable);
    memo.SetSelStart(6);
    memo.SetSelLength(5);
    EXPECT_EQ(memo.SelText(), u"brave"_s);
    EXPECT_EQ(memo.anchorPosition(), 6);
    EXPECT_EQ(memo.caretPosition(), 11);
    // SetSelStart and SetSelLength move the caret twice, to 6 and then 11, but the selection
    // changes only once, when it becomes non-empty.
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(selection.count(), 1);
    ASSERT_EQ(copyable.count(), 1);
    // copyAvailable reports true once text is selected.
    EXPECT_TRUE(copyable.last().at(0).toBool());

    memo.SetSelText(u"bold"_s);
    EXPECT_EQ(memo.Text(), u"Hello bold world"_s);
    EXPECT_FALSE(memo.hasSelection());
    // SetSelText leaves nothing selected and the caret after "bold", 6 + 4 = 10.
    EXPECT_EQ(memo.caretPosition(), 10);
    memo.undo();
    EXPECT_EQ(memo.Text(), u"Hello brave world"_s);

    memo.SetSelStart(14);
    // A length past the end is clipped to the 3 characters left.
    memo.SetSelLength(100);
    EXPECT_EQ(memo.SelText(), u"rld"_s);
    memo.SetSelStart(-5);
    EXPECT_EQ(memo.SelStart(), 0);
    // SetSelStart clamps -5 to 0, and a negative length leaves nothing selected.
    memo.SetSelLength(-3);
    EXPECT_FALSE(memo.hasSelection());
}

TEST(Memo, ChangeSignals)
{
    TShownMemo m(u"abc"_s);
    QSignalSpy changed(&m.memo, &TMemo::textChanged);
    QSignalSpy contents(&m.memo, &TMemo::contentsChange);
    m.memo.SetText(u"hello\nworld"_s);
    ASSERT_EQ(contents.count(), 1);
    // contentsChange carries the position, the count removed and the count added: SetText replaces
    // the 3 characters of "abc" with 11.
    EXPECT_EQ(contents.last(), (QList<QVariant> { 0, 3, 11 }));
    m.memo.setCaretPosition(5);
    QTest::keyClicks(&m.memo, u"!"_s);
    // Typing "!" at 5 adds 1 and removes none.
    EXPECT_EQ(contents.last(), (QList<QVariant> { 5, 0, 1 }));
    m.memo.setCaretPosition(3);
    m.memo.setCaretPosition(9, true);
    QTest::keyClick(&m.memo, Qt::Key_Delete);
    // Deleting the selection 3 to 9 removes 6.
    EXPECT_EQ(contents.last(), (QList<QVariant> { 3, 6, 0 }));
    m.memo.undo();
    // Undoing that delete puts the 6 back at 3.
    EXPECT_EQ(contents.last(), (QList<QVariant> { 3, 0, 6 }));
    // Four edits, four signals of each kind.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(contents.count(), 4);
    // Nothing changed, nothing reported.
    m.memo.insertAt(2, {});
    m.memo.setCaretPosition(0);
    // Backspace at 0 has nothing to delete.
    QTest::keyClick(&m.memo, Qt::Key_Backspace);
    EXPECT_EQ(changed.count(), 4);
}

TEST(Memo, ReadOnlyNavigatesAndCopiesButNeverEdits)
{
    TShownMemo m(u"keep this text"_s);
    // The "x" is typed before read-only is set, so the text starts as "xkeep this text" with the
    // caret at 1.
    QTest::keyClicks(&m.memo, u"x"_s);
    m.memo.setReadOnly(true);
    QGuiApplication::clipboard()->setText(u"pasted"_s);
    QSignalSpy changed(&m.memo, &TMemo::textChanged);
    QTest::keyClick(&m.memo, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m.memo.SelText(), u"keep "_s);
    QTest::keyClick(&m.memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"keep "_s);
    // Every editing key, typing, paste, cut, undo, removeSelectedText and an input-method commit
    // are tried; none may change the text.
    for (const auto key : { Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Tab })
        QTest::keyClick(&m.memo, key);
    QTest::keyClicks(&m.memo, u"typed"_s);
    QTest::keyClick(&m.memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&m.memo, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&m.memo, Qt::Key_Z, Qt::ControlModifier);
    m.memo.paste();
    m.memo.cut();
    m.memo.undo();
    m.memo.removeSelectedText();
    QInputMethodEvent commit;
    commit.setCommitString(u"ime"_s);
    QApplication::sendEvent(&m.memo, &commit);
    EXPECT_EQ(m.memo.Text(), u"xkeep this text"_s);
    EXPECT_EQ(changed.count(), 0);
    // Input methods are turned off while the memo is read-only.
    EXPECT_FALSE(m.memo.inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST(Memo, AltKeysAndReadOnlyTypingKeysGoToTheWindow)
{
    QWidget window;
    auto *memo = new TMemo(&window);
    auto *next = new QLineEdit(&window);
    next->move(0, 200);
    memo->SetText(u"text"_s);
    int fired = 0;
    // A plain A shortcut on the window must not fire while the memo is editable, because typing
    // takes the key.
    QShortcut shortcut(QKeySequence(Qt::Key_A), &window);
    QObject::connect(&shortcut, &QShortcut::activated, &window, [&fired] { ++fired; });
    window.show();
    QApplication::setActiveWindow(&window);
    memo->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    int menu = 0;
    QShortcut alt(QKeySequence(Qt::ALT | Qt::Key_F), &window);
    QObject::connect(&alt, &QShortcut::activated, &window, [&menu] { ++menu; });
    QTest::keyClick(memo, Qt::Key_A);
    // In an editable memo Tab inserts a tab and keeps the focus.
    QTest::keyClick(memo, Qt::Key_Tab);
    // Alt+F reaches the window's shortcut once; Alt+G has no shortcut and types nothing.
    QTest::keyClick(memo, Qt::Key_F, Qt::AltModifier);
    QTest::keyClick(memo, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(memo->Text(), u"a\ttext"_s);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(menu, 1);
    EXPECT_TRUE(memo->hasFocus());

    // Once read-only, A reaches the window's shortcut and Tab moves focus on to the line edit.
    memo->setReadOnly(true);
    QTest::keyClick(memo, Qt::Key_A);
    EXPECT_EQ(fired, 1);
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(memo->Text(), u"a\ttext"_s);
}

// name labels the case through CaseName; From is where a one-character selection starts before the
// search; Start is the SelStart expected afterwards.
struct TFind
{
    const char *name;
    QString Text;
    int From;
    QString What;
    TSearchOptions Options;
    bool Found;
    int Start;
};

class MemoFind : public ::testing::TestWithParam<TFind>
{
};

// A search goes down from the selection's end or up from its start, with the case matched and
// only whole words when so chosen; a failed one leaves the selection.
TEST_P(MemoFind, SelectsTheNextMatch)
{
    const TFind &c = GetParam();
    TMemo memo;
    memo.SetText(c.Text);
    memo.SetSelStart(c.From);
    memo.SetSelLength(1);
    EXPECT_EQ(memo.find(c.What, c.Options), c.Found);
    EXPECT_EQ(memo.SelStart(), c.Start);
    // On a miss the one-character selection stays as it was.
    EXPECT_EQ(memo.SelLength(), c.Found ? c.What.size() : 1);
    EXPECT_EQ(memo.selectionIs(c.What, c.Options), c.Found);
}

// Judging by the cases, the first flag matches case, the second finds whole words only, and the
// third searches down; a default value searches down.
const TSearchOptions Down;
const TSearchOptions Up { false, false, false };
const TSearchOptions Cased { true, false, true };
const TSearchOptions Whole { false, true, true };
const TSearchOptions WholeUp { false, true, false };

// Matching ignores case by default, so "CAT" at 9 is found after the "cat" at 2; a search begins
// past the selection, so from 9 nothing follows; an empty needle finds nothing. Whole words skip
// "stone" and "one_x", accept "one" between punctuation, and skip "one" followed by a combining
// mark.
INSTANTIATE_TEST_SUITE_P(
    Memo, MemoFind,
    ::testing::Values(
        TFind { "FromTheStart", u"A cat, a CAT."_s, 0, u"cat"_s, Down, true, 2 },
        TFind { "AfterTheSelection", u"A cat, a CAT."_s, 2, u"cat"_s, Down, true, 9 },
        TFind { "NoneAfter", u"A cat, a CAT."_s, 9, u"cat"_s, Down, false, 9 },
        TFind { "AcrossALineBreak", u"one\ntwo"_s, 0, u"e\nT"_s, Down, true, 2 },
        TFind { "NothingSought", u"abc"_s, 0, u""_s, Down, false, 0 },
        TFind { "CaseMatched", u"A CAT, a cat."_s, 0, u"cat"_s, Cased, true, 9 },
        TFind { "CaseMatchedNone", u"A CAT."_s, 0, u"cat"_s, Cased, false, 0 },
        TFind { "UpBeforeTheSelection", u"cat cat cat"_s, 8, u"cat"_s, Up, true, 4 },
        TFind { "UpNoneBefore", u"cat cat"_s, 0, u"cat"_s, Up, false, 0 },
        TFind { "WholeWordSkipsParts", u"stone one_x one"_s, 0, u"one"_s, Whole, true, 12 },
        TFind { "WholeWordBesidePunctuation", u"(one)."_s, 0, u"one"_s, Whole, true, 1 },
        TFind { "WholeWordNotBeforeAMark", u"one\u0301 one"_s, 0, u"one"_s, Whole, true, 5 },
        TFind { "WholeWordUp", u"one stone bones"_s, 14, u"one"_s, WholeUp, true, 0 }),
    CaseName());

TEST(Memo, FindCrossesTheSearchPieces)
{
    // A match straddling the piece boundary of the chunked search is still found.
    QString text(1 << 20, u'x');
    // With 1 << 20 = 1048576 units, "needle" starts at 1048574 and runs 4 units past that mark;
    // the search for "NEEDLE" ignores case.
    text.replace((1 << 20) - 2, 2, u"ne"_s);
    text += u"edle"_s;
    TMemo memo;
    memo.SetText(text);
    EXPECT_TRUE(memo.find(u"NEEDLE"_s, {}));
    EXPECT_EQ(memo.SelStart(), (1 << 20) - 2);
    // Going up, the first piece read ends at the text's end and begins just after the match.
    memo.SetText(QString(10, u'x') + u"needle"_s + QString(1 << 20, u'x'));
    memo.SetSelStart(memo.textLength());
    // These are the Up options; searching up from the end, the only match is at 10.
    EXPECT_TRUE(memo.find(u"NEEDLE"_s, { false, false, false }));
    EXPECT_EQ(memo.SelStart(), 10);
}

TEST(Memo, Clipboard)
{
    TShownMemo m(u"one two"_s);
    m.memo.SetSelStart(0);
    m.memo.SetSelLength(4);
    QTest::keyClick(&m.memo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"one "_s);
    EXPECT_EQ(m.memo.Text(), u"two"_s);
    // The clipboard's CR LF and lone CR become \n on paste: "a\nb\nc" is 5 characters, so the
    // caret ends at 3 + 5 = 8.
    QGuiApplication::clipboard()->setText(u"a\r\nb\rc"_s);
    QTest::keyClick(&m.memo, Qt::Key_End);
    QTest::keyClick(&m.memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.memo.Text(), u"twoa\nb\nc"_s);
    EXPECT_EQ(m.memo.caretPosition(), 8);
    // One undo removes the whole paste.
    m.memo.undo();
    EXPECT_EQ(m.memo.Text(), u"two"_s);
    m.memo.selectAll();
    m.memo.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"two"_s);
}

TEST(Memo, MouseClicksAndDrags)
{
    TShownMemo m(u"alpha beta gamma\nsecond line"_s);
    // A click just inside a character's top-left corner puts the caret before it, at 6.
    QTest::mouseClick(m.view(), Qt::LeftButton, {},
                      m.memo.characterRect(6).topLeft() + QPoint(1, 2));
    EXPECT_EQ(m.memo.caretPosition(), 6);
    // Shift+click extends the selection from 6 to 10, "beta".
    QTest::mouseClick(m.view(), Qt::LeftButton, Qt::ShiftModifier,
                      m.memo.characterRect(10).topLeft() + QPoint(1, 2));
    EXPECT_EQ(m.memo.SelText(), u"beta"_s);

    // Drag from "gamma" into the second line.
    QTest::mousePress(m.view(), Qt::LeftButton, {},
                      m.memo.characterRect(11).topLeft() + QPoint(1, 2));
    // A move with the left button held is sent by hand as a drag; 11 starts "gamma", and 23 is the
    // space after "second" on the second line.
    QMouseEvent move(QEvent::MouseMove, m.memo.characterRect(23).topLeft() + QPoint(1, 2),
                     m.view()->mapToGlobal(m.memo.characterRect(23).topLeft() + QPoint(1, 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.view(), &move);
    QTest::mouseRelease(m.view(), Qt::LeftButton, {},
                        m.memo.characterRect(23).topLeft() + QPoint(1, 2));
    EXPECT_EQ(m.memo.SelText(), u"gamma\nsecond"_s);

    // A double click on the right half of a word's last letter still selects that word.
    const QRect a = m.memo.characterRect(4);
    QTest::mouseDClick(m.view(), Qt::LeftButton, {}, QPoint(a.right(), a.center().y()));
    EXPECT_EQ(m.memo.SelText(), u"alpha"_s);
    // Dragging on after a double click selects whole words.
    QMouseEvent wordMove(QEvent::MouseMove, m.memo.characterRect(7).center(),
                         m.view()->mapToGlobal(m.memo.characterRect(7).center()), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.view(), &wordMove);
    QTest::mouseRelease(m.view(), Qt::LeftButton, {}, m.memo.characterRect(7).center());
    EXPECT_EQ(m.memo.SelText(), u"alpha beta"_s);
    // A double click followed at once by a click at the same place counts as a third click.
    QTest::mouseDClick(m.view(), Qt::LeftButton, {}, QPoint(a.right(), a.center().y()));
    // A third click soon after selects the whole line with its break.
    QTest::mouseClick(m.view(), Qt::LeftButton, {}, QPoint(a.right(), a.center().y()));
    EXPECT_EQ(m.memo.SelText(), u"alpha beta gamma\n"_s);
    // The view shows an I-beam mouse cursor.
    EXPECT_EQ(m.view()->cursor().shape(), Qt::IBeamCursor);
}

TEST(Memo, DragAfterATripleClickSelectsWholeLines)
{
    TShownMemo m(u"one\ntwo\nthree\nfour"_s);
    // pointOf(5) is in "two", which spans 4 to 8 with its break.
    const QPoint two = m.pointOf(5);
    // A double click followed by a press is the triple click that selects the line "two\n".
    QTest::mouseDClick(m.view(), Qt::LeftButton, {}, two);
    QTest::mousePress(m.view(), Qt::LeftButton, {}, two);
    EXPECT_EQ(m.memo.SelText(), u"two\n"_s);
    const auto dragTo = [&m](int Pos) {
        const QPoint at = m.pointOf(Pos);
        QMouseEvent move(QEvent::MouseMove, at, m.view()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m.view(), &move);
    };
    // Dragging down to 16, in "four", extends by whole lines to the end; the text has no final
    // break, so the selection ends without one.
    dragTo(16);
    EXPECT_EQ(m.memo.SelText(), u"two\nthree\nfour"_s);
    // Dragging back above keeps "two\n" selected and adds "one\n" from its line's start.
    dragTo(1);
    EXPECT_EQ(m.memo.SelText(), u"one\ntwo\n"_s);
    QTest::mouseRelease(m.view(), Qt::LeftButton, {}, m.pointOf(1));
    // Release leaves the line selection as it was dragged.
    EXPECT_EQ(m.memo.SelText(), u"one\ntwo\n"_s);
}
