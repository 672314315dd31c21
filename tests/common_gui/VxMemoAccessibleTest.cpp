/*
 * Checks the accessibility interface that Qt returns for a TMemo: its role and state flags, text
 * reads clamped to the text, caret and selection in both directions, character, word, sentence and
 * line boundaries, screen geometry, scrolling to a substring, and edits through the editable-text
 * interface. The fixture shows one 400 by 300 memo for each test, and the interface is asked for
 * anew on each call, so every query sees the memo as it is at that moment. textBy sends a table
 * case to the before, at or after query, so one loop can cover all three. Each test sets its text
 * first and then compares the interface's answers with the memo's own methods.
 */
#include "VxMemo.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>

#include <climits>
#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

class MemoAccessible : public ::testing::Test
{
protected:
    // The memo is shown at a fixed size so that rows on screen, character rectangles and scrolling
    // have a layout to answer from.
    void SetUp() override
    {
        memo.resize(400, 300);
        memo.show();
    }

    // Nothing is cached: text() and edit() both go through this query each time, so they always
    // reach the interface Qt holds for the memo now.
    QAccessibleInterface *iface() { return QAccessible::queryAccessibleInterface(&memo); }
    QAccessibleTextInterface *text() { return iface()->textInterface(); }
    QAccessibleEditableTextInterface *edit() { return iface()->editableTextInterface(); }

    TMemo memo;
};

// Picks which of the three relative text queries a table case makes.
enum class Side { Before, At, After };

// Start and End are filled in by the chosen interface query; for a value outside the three
// enumerators nothing is queried and an empty string comes back.
QString textBy(QAccessibleTextInterface *Text, Side Where, int Offset,
               QAccessible::TextBoundaryType Type, int *Start, int *End)
{
    switch (Where) {
    case Side::Before:
        return Text->textBeforeOffset(Offset, Type, Start, End);
    case Side::At:
        return Text->textAtOffset(Offset, Type, Start, End);
    case Side::After:
        return Text->textAfterOffset(Offset, Type, Start, End);
    }
    return {};
}

} // namespace

TEST_F(MemoAccessible, AnswersAsAnEditableMultiLineText)
{
    memo.SetText(u"first\nsecond"_s);
    ASSERT_NE(iface(), nullptr);
    EXPECT_EQ(iface()->role(), QAccessible::EditableText);
    ASSERT_NE(text(), nullptr);
    ASSERT_NE(edit(), nullptr);
    // The Value text keeps the line break as a single \n.
    EXPECT_EQ(iface()->text(QAccessible::Value), u"first\nsecond"_s);

    QAccessible::State st = iface()->state();
    EXPECT_TRUE(st.editable);
    EXPECT_FALSE(st.readOnly);
    EXPECT_TRUE(st.multiLine);
    EXPECT_TRUE(st.selectableText);
    EXPECT_TRUE(st.focusable);

    // The state is read again after the change, because st is a copy taken before read-only was
    // set.
    memo.setReadOnly(true);
    st = iface()->state();
    EXPECT_FALSE(st.editable);
    EXPECT_TRUE(st.readOnly);
}

TEST_F(MemoAccessible, TextRangesAreClampedToTheText)
{
    // The CR LF pair is stored as one character: "Hello world" is 11, the break 1 and "next" 4,
    // which makes 16, so "next" starts at offset 12.
    memo.SetText(u"Hello world\r\nnext"_s);
    EXPECT_EQ(text()->characterCount(), 16);
    EXPECT_EQ(text()->text(0, 5), u"Hello"_s);
    // An end of -1 reads to the end of the text.
    EXPECT_EQ(text()->text(6, -1), u"world\nnext"_s);
    // A negative start is clamped to 0, so this reads offsets 0 to 2.
    EXPECT_EQ(text()->text(-4, 2), u"He"_s);
    // An end past the text is clamped to 16.
    EXPECT_EQ(text()->text(12, 999), u"next"_s);
    // A start after the end gives a null string rather than a reversed range.
    EXPECT_EQ(text()->text(5, 2), QString());
}

TEST_F(MemoAccessible, CaretAndSelectionRoundTrip)
{
    memo.SetText(u"one two three"_s);
    text()->setCursorPosition(4);
    EXPECT_EQ(memo.caretPosition(), 4);
    EXPECT_FALSE(memo.hasSelection());
    memo.setCaretPosition(9);
    EXPECT_EQ(text()->cursorPosition(), 9);
    // A caret past the end is clamped to the text length, 13 for "one two three".
    text()->setCursorPosition(500);
    EXPECT_EQ(memo.caretPosition(), 13);

    int start = -1;
    int end = -1;
    // The end of the selection is passed first, so the caret goes to 4 while the selection covers
    // 4 to 8, "two ".
    text()->setSelection(0, 8, 4);
    EXPECT_EQ(memo.SelText(), u"two "_s);
    EXPECT_EQ(memo.caretPosition(), 4);
    EXPECT_EQ(text()->selectionCount(), 1);
    // The range comes back in ascending order, whichever end the caret is on.
    text()->selection(0, &start, &end);
    EXPECT_EQ(std::tie(start, end), std::make_tuple(4, 8));

    memo.setCaretPosition(13);
    // Extending back from 13 to 8 leaves the anchor at 13; the range still reads 8 to 13, with the
    // cursor at 8.
    memo.setCaretPosition(8, true);
    text()->selection(0, &start, &end);
    EXPECT_EQ(std::tie(start, end), std::make_tuple(8, 13));
    EXPECT_EQ(text()->cursorPosition(), 8);

    // One selection only: adding one replaces it.
    text()->addSelection(0, 3);
    EXPECT_EQ(text()->selectionCount(), 1);
    EXPECT_EQ(memo.SelText(), u"one"_s);

    // Removing the selection leaves the caret where addSelection put it, 3, and selection then
    // reports 0 to 0.
    text()->removeSelection(0);
    EXPECT_EQ(text()->selectionCount(), 0);
    EXPECT_EQ(memo.caretPosition(), 3);
    text()->selection(0, &start, &end);
    EXPECT_EQ(std::tie(start, end), std::make_tuple(0, 0));
}

// Words and sentences leave white space out, as a reader expects; every query reads only a few
// lines, here behind a line longer than anything read at once.
TEST_F(MemoAccessible, CharactersWordsSentencesAndLines)
{
    // Wrap is off, so the filler of more than 9000 characters stays one logical line.
    memo.SetWordWrapEx(false);
    QString filler;
    while (filler.size() < 9000)
        filler += u"Ab cd. "_s;
    const QString body = u" ab  cd, ef. Gh ij!\nkl\n\n  last"_s;
    const QString whole = filler + u"\n"_s + body;
    memo.SetText(whole);
    // b is where body starts in whole, just after the filler's newline; every offset in the table
    // is added to it.
    const int b = int(filler.size()) + 1;
    // Marks the cases that must answer an empty string with -1, -1.
    constexpr int none = INT_MIN;

    struct Case
    {
        QAccessible::TextBoundaryType Type;
        Side Where;
        int Offset; // these three count from the start of `body`
        int Start;
        int End;
    };
    const Case cases[] = {
        { QAccessible::CharBoundary, Side::At, 2, 2, 3 },
        { QAccessible::CharBoundary, Side::At, 30, none, none },
        { QAccessible::CharBoundary, Side::Before, 30, 29, 30 },
        { QAccessible::CharBoundary, Side::Before, 0, -1, 0 },
        { QAccessible::CharBoundary, Side::After, 28, 29, 30 },
        { QAccessible::CharBoundary, Side::After, 29, none, none },
        { QAccessible::WordBoundary, Side::At, 1, 1, 3 },
        { QAccessible::WordBoundary, Side::At, 2, 1, 3 },
        { QAccessible::WordBoundary, Side::At, 4, 1, 3 },
        { QAccessible::WordBoundary, Side::At, 7, 7, 8 },
        { QAccessible::WordBoundary, Side::At, 0, -3, -2 },
        { QAccessible::WordBoundary, Side::At, 19, 18, 19 },
        { QAccessible::WordBoundary, Side::At, 23, 20, 22 },
        { QAccessible::WordBoundary, Side::At, 30, 26, 30 },
        { QAccessible::WordBoundary, Side::Before, 5, 1, 3 },
        { QAccessible::WordBoundary, Side::Before, 3, -3, -2 },
        { QAccessible::WordBoundary, Side::Before, 20, 18, 19 },
        { QAccessible::WordBoundary, Side::After, 2, 5, 7 },
        { QAccessible::WordBoundary, Side::After, 3, 5, 7 },
        { QAccessible::WordBoundary, Side::After, 22, 26, 30 },
        { QAccessible::WordBoundary, Side::After, 28, none, none },
        { QAccessible::SentenceBoundary, Side::At, 5, 0, 13 },
        { QAccessible::SentenceBoundary, Side::At, 13, 13, 20 },
        { QAccessible::SentenceBoundary, Side::At, 23, 20, 23 },
        { QAccessible::SentenceBoundary, Side::Before, 14, 0, 13 },
        { QAccessible::SentenceBoundary, Side::After, 14, 20, 23 },
        { QAccessible::SentenceBoundary, Side::After, 21, 24, 30 },
        { QAccessible::LineBoundary, Side::At, 5, 0, 20 },
        { QAccessible::LineBoundary, Side::At, 19, 0, 20 },
        { QAccessible::LineBoundary, Side::At, 20, 20, 23 },
        { QAccessible::LineBoundary, Side::At, 23, 23, 24 },
        { QAccessible::LineBoundary, Side::At, 30, 24, 30 },
        { QAccessible::LineBoundary, Side::Before, 20, 0, 20 },
        { QAccessible::LineBoundary, Side::After, 19, 20, 23 },
        { QAccessible::LineBoundary, Side::After, 24, none, none },
        { QAccessible::LineBoundary, Side::At, int(body.size()) + 1, none, none },
    };
    for (const Case &c : cases) {
        // Names the failing case, since a failure inside the loop otherwise shows only the shared
        // source line.
        SCOPED_TRACE(testing::Message() << "boundary " << c.Type << ", side " << int(c.Where)
                                        << ", offset " << c.Offset);
        int s = 0;
        int e = 0;
        // Adding b turns body offsets into positions in whole, so the expected text is read
        // straight out of whole.
        const QString got = textBy(text(), c.Where, b + c.Offset, c.Type, &s, &e);
        if (c.Start == none) {
            // A miss must answer a null string and set both ends to -1, not leave s and e at 0.
            EXPECT_EQ(std::make_tuple(got, s, e), std::make_tuple(QString(), -1, -1));
        } else {
            EXPECT_EQ(
                std::make_tuple(got, s, e),
                std::make_tuple(whole.mid(b + c.Start, c.End - c.Start), b + c.Start, b + c.End));
        }
    }

    int s = 0;
    int e = 0;
    // The line before is the last row of the long line, as the screen shows it.
    const QString row = text()->textBeforeOffset(b, QAccessible::LineBoundary, &s, &e);
    // The row ends at b, after the long line's newline, and starts after 0 because that line is
    // cut into rows; rowRange at the newline, b - 1, must give the same pair.
    EXPECT_EQ(e, b);
    EXPECT_GT(s, 0);
    EXPECT_EQ(row, whole.mid(s, e - s));
    EXPECT_EQ(std::make_pair(s, e), memo.rowRange(b - 1));
    // An offset of -1 asks at the end of the text, which lies on the last line, "  last".
    EXPECT_EQ(text()->textAtOffset(-1, QAccessible::LineBoundary, &s, &e), u"  last"_s);
    // Offset 0 is in the filler's first word.
    EXPECT_EQ(text()->textAtOffset(0, QAccessible::WordBoundary, &s, &e), u"Ab"_s);

    // A character is what the user sees as one: a surrogate pair, a letter with its accent.
    memo.SetText(u"a\U0001F600e\u0301b"_s);
    // The emoji is two UTF-16 units at 1 to 3; asking at 2, its low half, returns the whole pair.
    EXPECT_EQ(text()->textAtOffset(2, QAccessible::CharBoundary, &s, &e), u"\U0001F600"_s);
    EXPECT_EQ(std::tie(s, e), std::make_tuple(1, 3));
    // The character after offset 1 is the one at 3: "e" with its combining accent, two units.
    EXPECT_EQ(text()->textAfterOffset(1, QAccessible::CharBoundary, &s, &e), u"e\u0301"_s);
}

// A text that starts with white space once hung Qt's own helpers for ever.
TEST_F(MemoAccessible, WhiteSpaceAloneHasNoWords)
{
    // Three spaces, a break and two spaces: with no word and no sentence, each query answers
    // nothing with -1, -1.
    memo.SetText(u"   \n  "_s);
    int s = 0;
    int e = 0;
    // Offsets at the start, inside the first run, in the second line and at the end, 6.
    for (const int offset : { 0, 2, 5, 6 }) {
        EXPECT_EQ(text()->textAtOffset(offset, QAccessible::WordBoundary, &s, &e), QString());
        EXPECT_EQ(std::tie(s, e), std::make_tuple(-1, -1));
        EXPECT_EQ(text()->textAfterOffset(offset, QAccessible::SentenceBoundary, &s, &e),
                  QString());
    }
    // Offset 4 is on the second line, 4 to 6, which still reads as its two spaces.
    EXPECT_EQ(text()->textAtOffset(4, QAccessible::LineBoundary, &s, &e), u"  "_s);
}

// While wrapping, a line is what the user sees as one: asking line after line covers the text
// exactly once, in more pieces than it has lines of its own, each piece on one height.
TEST_F(MemoAccessible, WrappedLinesAreTheLinesOnScreen)
{
    // A 160-pixel width makes the long lines wrap into several rows each.
    memo.resize(160, 600);
    memo.SetWordWrapEx(true);
    const QString whole = u"The quick brown fox jumps over the lazy dog again and again.\n"
                          u"Short.\nAnother rather long line that surely wraps here too."_s;
    memo.SetText(whole);

    QString joined;
    QString lastPiece;
    int pieces = 0;
    // Each step starts where the last row ended; pieces counts the rows met.
    for (int offset = 0; offset < int(whole.size()); ++pieces) {
        int s = -1;
        int e = -1;
        lastPiece = text()->textAtOffset(offset, QAccessible::LineBoundary, &s, &e);
        // Every row must begin exactly at the offset asked for, so the walk neither skips nor
        // repeats text.
        ASSERT_EQ(s, offset);
        ASSERT_GT(e, s);
        ASSERT_EQ(lastPiece, whole.mid(s, e - s));
        const int top = memo.characterRect(s).top();
        for (int p = s; p < e; ++p) {
            // The newline itself is left out of the same-height check.
            if (whole.at(p) != u'\n') {
                EXPECT_EQ(memo.characterRect(p).top(), top) << "offset " << p;
            }
        }
        // Asking before a row's start must end at that start, matching the walk forward.
        if (s > 0) {
            int bs = -1;
            int be = -1;
            text()->textBeforeOffset(offset, QAccessible::LineBoundary, &bs, &be);
            EXPECT_EQ(be, s);
        }
        joined += lastPiece;
        offset = e;
    }
    EXPECT_EQ(joined, whole);
    // The text has three lines of its own; more than four pieces shows that wrapping split them.
    EXPECT_GT(pieces, 4);

    // The caret after the last character reads the line on screen that it stands on.
    int s = -1;
    int e = -1;
    EXPECT_EQ(text()->textAtOffset(-1, QAccessible::LineBoundary, &s, &e), lastPiece);
    // The last piece is shorter than the text's last line, so -1 read the wrapped row the end lies
    // on, not the whole line.
    EXPECT_LT(lastPiece.size(), whole.size() - whole.lastIndexOf(u'\n') - 1);
}

// A line longer than a row can hold shows in rows without wrap too: a reader walking it line by
// line gets each row in turn, never the whole line at once.
TEST_F(MemoAccessible, ALongLineIsReadRowByRow)
{
    // Without wrap, a line of over a million characters must still come back in rows of fewer than
    // 1000 characters.
    memo.SetWordWrapEx(false);
    QString line;
    while (line.size() < 1'000'000)
        line += u"The quick brown fox jumps over the lazy dog. "_s;
    const QString whole = line + u"\nshort"_s;
    memo.SetText(whole);

    int offset = 0;
    // Fifty rows from the start, each asked for at the end of the one before.
    for (int row = 0; row < 50; ++row) {
        int s = -1;
        int e = -1;
        const QString got = text()->textAtOffset(offset, QAccessible::LineBoundary, &s, &e);
        ASSERT_EQ(s, offset);
        ASSERT_GT(e, s);
        ASSERT_LT(e - s, 1000);
        ASSERT_EQ(got, whole.mid(s, e - s));
        offset = e;
    }
    // last is the offset of "short": the long line plus its newline.
    const int last = int(line.size()) + 1;
    int s = -1;
    int e = -1;
    // The line before "short" is the long line's final row, which ends with its newline, not the
    // whole line.
    const QString before = text()->textBeforeOffset(last, QAccessible::LineBoundary, &s, &e);
    EXPECT_EQ(e, last);
    EXPECT_LT(e - s, 1000);
    EXPECT_TRUE(before.endsWith(u"dog. \n"_s));
    EXPECT_EQ(text()->textAtOffset(-1, QAccessible::LineBoundary, &s, &e), u"short"_s);
}

TEST_F(MemoAccessible, GeometryIsOnTheScreen)
{
    // The move puts the memo away from the screen's origin, so viewport and global coordinates
    // differ.
    memo.move(30, 40);
    memo.SetText(u"alpha beta\ngamma"_s);
    // Offsets 0 and 3 are on the first line; 12 is the second letter of "gamma".
    for (const int offset : { 0, 3, 12 }) {
        const QRect inViewport = memo.characterRect(offset);
        const QRect onScreen = text()->characterRect(offset);
        EXPECT_EQ(onScreen.size(), inViewport.size());
        // The interface answers in global coordinates: the viewport rectangle mapped by
        // mapToGlobal, with the same size.
        EXPECT_EQ(onScreen.topLeft(), memo.viewport()->mapToGlobal(inViewport.topLeft()));
        // offsetAtPoint at a rectangle's centre gives back the offset it came from.
        EXPECT_EQ(text()->offsetAtPoint(onScreen.center()), offset);
    }
    const QPoint outside = memo.viewport()->mapToGlobal(QPoint(-5, -5));
    // A point above and to the left of the viewport maps to no offset, -1.
    EXPECT_EQ(text()->offsetAtPoint(outside), -1);

    int s = -1;
    int e = -1;
    const QString attributes = text()->attributes(2, &s, &e);
    // The attribute run at offset 2 spans all 16 characters of "alpha beta\ngamma".
    EXPECT_EQ(std::tie(s, e), std::make_tuple(0, 16));
    EXPECT_TRUE(attributes.contains(u"font-family:\""_s + memo.font().family()));
}

TEST_F(MemoAccessible, ScrollingToTextSelectsAndShowsIt)
{
    QString lines;
    for (int i = 0; i < 400; ++i)
        lines += u"line %1\n"_s.arg(i, 3, 10, QChar(u'0'));
    memo.SetText(lines);
    const int start = int(lines.indexOf(u"line 350"_s));
    // A null rectangle shows the offset is off screen before the scroll.
    EXPECT_TRUE(text()->characterRect(start).isNull());
    // scrollToSubstring both selects the 8 characters and scrolls them into view, leaving the
    // caret at their start.
    text()->scrollToSubstring(start, start + 8);
    EXPECT_EQ(memo.SelText(), u"line 350"_s);
    EXPECT_EQ(memo.caretPosition(), start);
    EXPECT_FALSE(text()->characterRect(start).isNull());
}

// Each edit from a tool is one undo step, and the user's caret and selection stay on their text.
TEST_F(MemoAccessible, EditsAreSingleUndoStepsThatKeepTheUsersPlace)
{
    const QString original = u"Hello world"_s;
    memo.SetText(original);
    // The user's selection is "world", 6 to 11, with the caret at 11.
    memo.setCaretPosition(6);
    memo.setCaretPosition(11, true);

    // "Goodbye" replaces 5 units with 7, so the selection moves by 2 to 8 to 13 and still holds
    // "world".
    edit()->replaceText(0, 5, u"Goodbye"_s);
    EXPECT_EQ(memo.Text(), u"Goodbye world"_s);
    EXPECT_EQ(memo.SelText(), u"world"_s);
    EXPECT_EQ(memo.caretPosition(), 13);
    memo.undo();
    EXPECT_EQ(memo.Text(), original);

    memo.setCaretPosition(8);
    // Deleting 5 to 10 removes " worl"; the caret at 8 was inside that range, so it goes to 5.
    edit()->deleteText(5, 10);
    EXPECT_EQ(memo.Text(), u"Hellod"_s);
    EXPECT_EQ(memo.caretPosition(), 5);
    memo.undo();
    EXPECT_EQ(memo.Text(), original);

    // A line break that comes as CR LF is one character in the editor.
    memo.setCaretPosition(8);
    // The CR LF arrives as \n, so "Hi\n" is 3 units replacing 5 and the caret at 8 moves to 6.
    edit()->replaceText(0, 5, u"Hi\r\n"_s);
    EXPECT_EQ(memo.Text(), u"Hi\n world"_s);
    EXPECT_EQ(memo.caretPosition(), 6);
    memo.undo();
    EXPECT_EQ(memo.Text(), original);

    edit()->insertText(5, u", dear"_s);
    EXPECT_EQ(memo.Text(), u"Hello, dear world"_s);
    memo.undo();
    EXPECT_EQ(memo.Text(), original);

    // A tool setting the value keeps the user's way back.
    iface()->setText(QAccessible::Value, u"Other"_s);
    EXPECT_EQ(memo.Text(), u"Other"_s);
    memo.undo();
    EXPECT_EQ(memo.Text(), original);
    EXPECT_FALSE(memo.isUndoAvailable());
}

TEST_F(MemoAccessible, ReadOnlyTextRefusesEveryEdit)
{
    const QString original = u"Hello world"_s;
    memo.SetText(original);
    memo.setReadOnly(true);
    // Every edit path of the interface is tried; none may change the text, add an undo step or
    // mark the memo modified.
    edit()->insertText(0, u"x"_s);
    edit()->deleteText(0, 5);
    edit()->replaceText(0, 5, u"Bye"_s);
    iface()->setText(QAccessible::Value, u"Other"_s);
    EXPECT_EQ(memo.Text(), original);
    EXPECT_FALSE(memo.isUndoAvailable());
    EXPECT_FALSE(memo.Modified());
}
