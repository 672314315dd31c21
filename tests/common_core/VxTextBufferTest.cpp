/*
 * Checks the text buffer against a plain QString model. After each setText, replace, undo or redo,
 * ExpectMatches compares the buffer's text, its length and every line's start, text and
 * position-to-line mapping with values worked out from the model. The tests cover line-break
 * normalisation on load, random edits undone back to the loaded text, sharing of the string text()
 * returns, merging of typed characters into one undo step, nested groups, the modified flag
 * against the saved point, and clamping of out-of-range requests.
 */
#include "VxTextBuffer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The line starts a buffer must report, worked out from the plain text.
std::vector<qsizetype> LineStartsOf(const QString &Text)
{
    std::vector<qsizetype> starts { 0 };
    for (qsizetype i = 0; i < Text.size(); ++i)
        if (Text[i] == u'\n')
            starts.push_back(i + 1);
    return starts;
}

// ASSERT_ returns from this helper at the first mismatch, so later lines are not compared against
// a state already known to be wrong.
void ExpectMatches(const TVxTextBuffer &Buffer, const QString &Model)
{
    ASSERT_EQ(Buffer.text(), Model);
    ASSERT_EQ(Buffer.length(), Model.size());
    const std::vector<qsizetype> starts = LineStartsOf(Model);
    ASSERT_EQ(Buffer.lineCount(), qsizetype(starts.size()));
    for (qsizetype line = 0; line < Buffer.lineCount(); ++line) {
        ASSERT_EQ(Buffer.lineStart(line), starts[size_t(line)]) << "line " << line;
        const qsizetype end
            = line + 1 < Buffer.lineCount() ? starts[size_t(line + 1)] - 1 : Model.size();
        ASSERT_EQ(Buffer.lineText(line),
                  Model.mid(starts[size_t(line)], end - starts[size_t(line)]));
        // Both a line's first position and its end (the '\n' itself, or the end of the text) must
        // map back to that line.
        ASSERT_EQ(Buffer.lineOfPosition(starts[size_t(line)]), line);
        ASSERT_EQ(Buffer.lineOfPosition(end), line);
    }
}

} // namespace

TEST(TextBuffer, KeepsEveryCharacterButNormalisesLineBreaks)
{
    struct TCase
    {
        QString in;
        QString out;
    };
    // Each case gives the raw input and the text the buffer must hold. CR LF and a lone CR both
    // become LF, and every other character is kept unchanged.
    const TCase cases[] = {
        { u""_s, u""_s },
        { u"a\r\nb\rc\nd"_s, u"a\nb\nc\nd"_s },
        { u"\r\r\n\n"_s, u"\n\n\n"_s },
        { u"trailing\r\n"_s, u"trailing\n"_s },
        // Non-breaking space, line and paragraph separators, a surrogate pair, tab, NUL.
        { u"a\u00A0b\u2028c\u2029d\U0001F600\te"_s + QChar(0) + u"f"_s,
          u"a\u00A0b\u2028c\u2029d\U0001F600\te"_s + QChar(0) + u"f"_s },
    };
    for (const TCase &c : cases) {
        TVxTextBuffer buffer;
        buffer.setText(c.in);
        ExpectMatches(buffer, c.out);
        // Loading a text is not an edit: the buffer stays unmodified and has nothing to undo.
        EXPECT_FALSE(buffer.isModified());
        EXPECT_FALSE(buffer.isUndoAvailable());
    }
}

TEST(TextBuffer, RandomEditsMatchAPlainStringAndUndoRestoresEveryState)
{
    // A fixed seed makes the edit sequence, and so any failure, repeatable.
    QRandomGenerator random(20261212);
    TVxTextBuffer buffer;
    QString model = u"first line\nsecond\n\nfourth"_s;
    buffer.setText(model);
    // Holds the text after each real edit. states[0] is the loaded text, which undo must end at.
    std::vector<QString> states { model };
    const QString pieces[]
        = { u"x"_s, u"\n"_s, u"ab\ncd"_s, u"\r\n"_s, u""_s, QString(5000, u'w') + u"\n"_s };
    for (int i = 0; i < 400; ++i) {
        const qsizetype pos = random.bounded(int(model.size() + 1));
        // pos runs from 0 to size inclusive, and len is at most 40 and never reaches past the end,
        // so every request lies in range.
        const qsizetype len = random.bounded(int(std::min<qsizetype>(model.size() - pos, 40) + 1));
        QString piece = pieces[random.bounded(int(std::size(pieces)))];
        const TVxTextChange change = buffer.replace(pos, len, piece);
        // The model applies the same CR LF normalisation, so Added is compared with the normalised
        // length.
        piece.replace(u"\r\n"_s, u"\n"_s);
        // Removing nothing and adding nothing records no state. The undo count below then requires
        // that such a call leaves no undo step.
        if (len == 0 && piece.isEmpty())
            continue;
        EXPECT_EQ(change.Pos, pos);
        EXPECT_EQ(change.Removed, len);
        EXPECT_EQ(change.Added, piece.size());
        model.replace(pos, len, piece);
        states.push_back(model);
        ExpectMatches(buffer, model);
    }
    // Walks back from the state before the last one. Each undo must report a change and land
    // exactly on the earlier text, and after the final undo the buffer is unmodified again.
    for (auto it = states.rbegin() + 1; it != states.rend(); ++it) {
        ASSERT_FALSE(buffer.undo().isEmpty());
        ExpectMatches(buffer, *it);
    }
    EXPECT_FALSE(buffer.isUndoAvailable());
    EXPECT_FALSE(buffer.isModified());
    // Redoing everything must reach the last recorded state once more.
    while (buffer.isRedoAvailable())
        buffer.redo();
    ExpectMatches(buffer, states.back());
}

// Reading a whole document takes the buffer's own storage: no copy until the text changes,
// and a copy someone still holds never sees the edits made after it.
TEST(TextBuffer, WholeTextIsSharedAndAHeldCopyKeepsItsText)
{
    TVxTextBuffer buffer;
    buffer.setText(u"one\ntwo\nthree"_s);
    buffer.replace(4, 3, u"TWO"_s);
    const QString held = buffer.text();
    EXPECT_EQ(held, u"one\nTWO\nthree"_s);
    // Both calls must return the same storage, so reading the whole text twice makes no copy.
    EXPECT_EQ(buffer.text().constData(), held.constData());

    struct TEdit
    {
        qsizetype pos;
        qsizetype len;
        QString text;
        QString expected;
    };
    // Typed at the end, in the middle, a deletion and an undo, each right after the text
    // was taken.
    const TEdit edits[] = {
        { 13, 0, u"!"_s, u"one\nTWO\nthree!"_s },
        { 0, 0, u">"_s, u">one\nTWO\nthree!"_s },
        { 1, 4, u""_s, u">TWO\nthree!"_s },
    };
    QString previous = held;
    for (const TEdit &edit : edits) {
        // Taken just before each edit and compared afterwards, so an edit never writes into
        // storage that a taken copy still uses.
        const QString before = buffer.text();
        buffer.replace(edit.pos, edit.len, edit.text);
        ExpectMatches(buffer, edit.expected);
        EXPECT_EQ(before, previous);
        previous = edit.expected;
    }
    buffer.undo();
    ExpectMatches(buffer, u">one\nTWO\nthree!"_s);
    // After three more edits and an undo, the first copy still holds the text it was taken with.
    EXPECT_EQ(held, u"one\nTWO\nthree"_s);
}

TEST(TextBuffer, TypingMergesIntoOneStepUntilBrokenOff)
{
    TVxTextBuffer buffer;
    buffer.setText(u"ab"_s);
    for (const QChar c : u"xyz"_s)
        buffer.replace(buffer.length() - 1, 0, QStringView(&c, 1), true);
    EXPECT_EQ(buffer.text(), u"axyzb"_s);

    // A typed character elsewhere starts a new step, as does one after breakMerge.
    buffer.replace(0, 0, u"1", true);
    // Ends the step even though position 1 follows the '1' just typed.
    buffer.breakMerge();
    buffer.replace(1, 0, u"2", true);
    EXPECT_EQ(buffer.text(), u"12axyzb"_s);

    const QList<TVxTextChange> undone = buffer.undo();
    ASSERT_EQ(undone.size(), 1);
    EXPECT_EQ(undone[0].Pos, 1);
    // Undoing the lone '2' removes one character at position 1.
    EXPECT_EQ(undone[0].Removed, 1);
    EXPECT_EQ(buffer.text(), u"1axyzb"_s);
    // The '1' comes off on its own, then "xyz" comes off in a single step.
    buffer.undo();
    EXPECT_EQ(buffer.text(), u"axyzb"_s);
    buffer.undo();
    EXPECT_EQ(buffer.text(), u"ab"_s);
    EXPECT_FALSE(buffer.isUndoAvailable());
}

TEST(TextBuffer, GroupIsUndoneInOneStepInReverseOrder)
{
    TVxTextBuffer buffer;
    buffer.setText(u"hello world"_s);
    buffer.beginGroup();
    buffer.replace(0, 5, u"HELLO");
    buffer.beginGroup();
    buffer.replace(11, 0, u"!");
    buffer.endGroup();
    buffer.replace(5, 1, u"\n");
    buffer.endGroup();
    ExpectMatches(buffer, u"HELLO\nworld!"_s);

    // Nested groups undo as one step, and the changes come back in reverse order, so the first one
    // undone is the line break at position 5, the last edit made.
    const QList<TVxTextChange> undone = buffer.undo();
    ASSERT_EQ(undone.size(), 3);
    EXPECT_EQ(undone[0].Pos, 5);
    ExpectMatches(buffer, u"hello world"_s);
    EXPECT_FALSE(buffer.isUndoAvailable());
    // Redo replays the same three changes again in one step.
    EXPECT_EQ(buffer.redo().size(), 3);
    ExpectMatches(buffer, u"HELLO\nworld!"_s);
}

TEST(TextBuffer, ModifiedFollowsTheHistory)
{
    TVxTextBuffer buffer;
    buffer.setText(u"text"_s);
    buffer.replace(4, 0, u"s", true);
    EXPECT_TRUE(buffer.isModified());

    // Saved: typing on is a new step, so undo returns to the saved text and to unmodified.
    buffer.setModified(false);
    buffer.replace(5, 0, u"!", true);
    EXPECT_TRUE(buffer.isModified());
    buffer.undo();
    EXPECT_EQ(buffer.text(), u"texts"_s);
    EXPECT_FALSE(buffer.isModified());
    buffer.undo();
    EXPECT_TRUE(buffer.isModified());
    buffer.redo();
    EXPECT_FALSE(buffer.isModified());

    // An edit after an undo past the saved state makes that state unreachable.
    buffer.undo();
    buffer.replace(0, 0, u"new ");
    buffer.undo();
    buffer.redo();
    EXPECT_TRUE(buffer.isModified());

    // Marked modified by hand stays modified whatever is undone.
    buffer.setModified(true);
    while (buffer.isUndoAvailable())
        buffer.undo();
    EXPECT_TRUE(buffer.isModified());
}

TEST(TextBuffer, OutOfRangeRequestsAreClamped)
{
    TVxTextBuffer buffer;
    buffer.setText(u"abc\ndef"_s);
    // A negative start is moved to 0 and the count is kept, so the result is the first three
    // characters and not the empty overlap of [-5, -2).
    EXPECT_EQ(buffer.mid(-5, 3), u"abc"_s);
    // A count running past the end stops at the end: from 5, only "ef" remains.
    EXPECT_EQ(buffer.mid(5, 100), u"ef"_s);
    // A position past the last character gives a null QChar.
    EXPECT_EQ(buffer.at(7), QChar());
    // Positions and line numbers past the end both map to the last line.
    EXPECT_EQ(buffer.lineOfPosition(100), 1);
    EXPECT_EQ(buffer.lineText(9), u"def"_s);
    // The removal is cut at the end, so only 'f' at position 6 is replaced.
    buffer.replace(6, 10, u"X");
    ExpectMatches(buffer, u"abc\ndeX"_s);
    // The negative position is moved to 0, so the 'a' is replaced.
    buffer.replace(-3, 1, u"Y");
    ExpectMatches(buffer, u"Ybc\ndeX"_s);
}
