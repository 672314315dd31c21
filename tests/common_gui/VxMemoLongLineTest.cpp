#include "MemoSupport.h"
#include "VxMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>
#include <set>
#include <tuple>

using namespace Qt::StringLiterals;

// A line of any length: shown, walked, selected, searched and scrolled through at the cost of
// the part on screen.

namespace {

// A few windows' worth of characters: what the editor may lay out for a long line, against
// the million characters or more of the line itself.
constexpr qsizetype Shown = 100000;

// Prose run together into one line, or the same letters with no break opportunity anywhere.
QString LongLine(qsizetype Length, bool Spaces)
{
    const QString sentence = u"The quick brown fox jumps over the lazy dog, again and again. "_s;
    const QString unit = Spaces ? sentence : QString(sentence).replace(u' ', u'x');
    QString text;
    text.reserve(Length + unit.size());
    while (text.size() < Length)
        text += unit;
    text.truncate(Length);
    return text;
}

// A memo on screen over Text, wrapped or not.
struct TLongMemo : TShownMemo
{
    TLongMemo(const QString &Text, bool Wrap)
    {
        memo.SetWordWrapEx(Wrap);
        memo.SetText(Text);
    }

    [[nodiscard]] QImage shot() const { return view()->grab().toImage(); }
    [[nodiscard]] bool shows(int Pos) const
    {
        const QRect r = memo.characterRect(Pos);
        return !r.isEmpty() && view()->rect().contains(r);
    }
    // Whether the row holding Pos is in the window, though Pos may lie beside it.
    [[nodiscard]] bool showsRow(int Pos) const
    {
        const QRect r = memo.characterRect(Pos);
        return !r.isEmpty() && r.top() >= 0 && r.bottom() < view()->height();
    }
    // Scrolls sideways until Pos is in the window.
    void scrollTo(int Pos)
    {
        QScrollBar *bar = memo.horizontalScrollBar();
        bar->setValue(bar->value() + memo.characterRect(Pos).left() - view()->width() / 2);
    }
    [[nodiscard]] QColor ink() const { return memo.palette().color(QPalette::Text); }
    [[nodiscard]] QColor highlight() const { return memo.palette().color(QPalette::Highlight); }
    void clickBefore(int Pos)
    {
        const QRect r = memo.characterRect(Pos);
        QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(r.left() + 1, r.center().y()));
    }
};

class MemoHugeLine : public ::testing::TestWithParam<std::tuple<bool, bool>>
{
};

class MemoLongLine : public ::testing::TestWithParam<bool>
{
};

} // namespace

// Ten megabytes in one line, as a mail's subject or a file of data: the window shows its start
// at once, Ctrl+End its end, the spoken word is highlighted there, Find goes near the end and
// a click lands on the character clicked; the editor lays out only what it shows.
TEST_P(MemoHugeLine, ShowsAnyPartLayingOutOnlyWhatIsShown)
{
    const auto [spaces, wrap] = GetParam();
    QString text = LongLine(10'000'000, spaces) + u"END."_s;
    const int needle = int(text.size() * 95 / 100);
    text.replace(needle, 6, u"NEEDLE"_s);
    TLongMemo m(text, wrap);
    EXPECT_GT(Count(m.shot(), m.memo.characterRect(0), m.ink()), 5);

    QTest::keyClick(&m.memo, Qt::Key_End, Qt::ControlModifier);
    const int end = m.memo.textLength();
    EXPECT_EQ(m.memo.caretPosition(), end);
    ASSERT_TRUE(m.shows(end - 2));
    EXPECT_GT(Count(m.shot(), m.memo.characterRect(end - 2), m.ink()), 5);

    // What the word timer does with the word being spoken.
    m.memo.SetSelStart(end - 4);
    m.memo.SetSelLength(3);
    m.memo.ensureCaretVisible();
    ASSERT_TRUE(m.shows(end - 3));
    EXPECT_GT(Count(m.shot(), m.memo.characterRect(end - 3), m.highlight()), 10);

    m.memo.setCaretPosition(0);
    ASSERT_TRUE(m.memo.find(u"needle"_s, {}));
    EXPECT_EQ(m.memo.SelStart(), needle);
    EXPECT_TRUE(m.shows(needle));
    m.clickBefore(needle + 2);
    EXPECT_EQ(m.memo.caretPosition(), needle + 2);
    EXPECT_FALSE(m.memo.hasSelection());

    EXPECT_LT(m.memo.laidOutCharacters(), Shown);
    EXPECT_LT(m.memo.heldLayoutCharacters(), Shown);
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoHugeLine,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// A line is laid out in pieces; wherever a piece ends, the caret steps, stops and lands on whole
// characters only: a letter with its accents, a character outside the BMP.
TEST_P(MemoLongLine, CaretStandsOnlyBetweenWholeCharacters)
{
    const bool wrap = GetParam();
    QString text;
    while (text.size() < 1'000'000)
        text += u"e\u0301\u0302\U0001F600a"_s;
    TLongMemo m(text, wrap);
    const int span = 10000;
    std::set<int> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.left(2 * span));
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        bounds.insert(int(at));

    // Right over a few thousand characters, crossing many cuts, and back.
    m.memo.setCaretPosition(0);
    for (int expected = *bounds.upper_bound(0); expected < span;
         expected = *bounds.upper_bound(expected)) {
        QTest::keyClick(&m.memo, Qt::Key_Right);
        ASSERT_EQ(m.memo.caretPosition(), expected);
    }
    for (int expected = *std::prev(bounds.lower_bound(m.memo.caretPosition())); expected > 0;
         expected = *std::prev(bounds.lower_bound(expected))) {
        QTest::keyClick(&m.memo, Qt::Key_Left);
        ASSERT_EQ(m.memo.caretPosition(), expected);
    }

    // Row by row: every row starts and ends between whole characters, and a click at a row's
    // start puts the caret there.
    m.memo.setCaretPosition(0);
    int rows = 0;
    for (int start = 0; start < span; ++rows) {
        const auto [first, after] = m.memo.rowRange(start);
        ASSERT_EQ(first, start);
        ASSERT_GT(after, first);
        EXPECT_EQ(bounds.count(after), 1u) << "row " << rows << " ends at " << after;
        QTest::keyClick(&m.memo, Qt::Key_End);
        EXPECT_EQ(bounds.count(m.memo.caretPosition()), 1u) << "End on row " << rows;
        QTest::keyClick(&m.memo, Qt::Key_Home);
        EXPECT_EQ(m.memo.caretPosition(), first);
        if (m.shows(first)) {
            m.clickBefore(first);
            EXPECT_EQ(m.memo.caretPosition(), first);
        }
        QTest::keyClick(&m.memo, Qt::Key_Down);
        EXPECT_EQ(bounds.count(m.memo.caretPosition()), 1u) << "Down from row " << rows;
        m.memo.setCaretPosition(after);
        start = after;
    }
    // Without wrap too, a line this long shows in rows.
    EXPECT_GT(rows, 10);

    EXPECT_LT(m.memo.laidOutCharacters(), Shown);
}

// A selection running across pieces and rows is drawn on every row it covers and copied whole.
TEST_P(MemoLongLine, SelectionAcrossPiecesIsDrawnAndCopiedWhole)
{
    const bool wrap = GetParam();
    const QString text = LongLine(1'000'000, true);
    TLongMemo m(text, wrap);
    const int from = 500'000;
    const int to = from + 6000;
    m.memo.setCaretPosition(to);
    m.memo.ensureCaretVisible();
    m.memo.setCaretPosition(from, true);
    m.memo.ensureCaretVisible();
    ASSERT_TRUE(m.shows(from));

    const QImage shot = m.shot();
    int rows = 0;
    for (int at = from; at < to && m.showsRow(at); ++rows) {
        const auto [first, after] = m.memo.rowRange(at);
        const QRect r = m.memo.characterRect(at);
        EXPECT_GT(Count(shot, QRect(0, r.top(), shot.width(), r.height()), m.highlight()), 20)
            << "row at " << at;
        at = after;
    }
    EXPECT_GT(rows, 3);
    // The character before is not selected; its rectangle's last column may touch the first
    // selected one.
    const QRect before = m.memo.characterRect(from - 1).adjusted(0, 0, -2, 0);
    EXPECT_EQ(Count(shot, before, m.highlight()), 0);

    m.memo.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(from, to - from));
    EXPECT_LT(m.memo.laidOutCharacters(), Shown);
}

// Find selects a match that runs across a cut between pieces, which shows on both rows.
TEST(Memo, FindsAMatchAcrossPieces)
{
    QString text = LongLine(1'000'000, false);
    TLongMemo probe(text, false);
    const int cut = probe.memo.rowRange(400'000).first;
    ASSERT_GT(cut, 399'000);
    text.replace(cut - 3, 6, u"NEEDLE"_s);
    TLongMemo m(text, false);
    ASSERT_EQ(m.memo.rowRange(cut).first, cut);

    ASSERT_TRUE(m.memo.find(u"needle"_s, {}));
    EXPECT_EQ(m.memo.SelStart(), cut - 3);
    EXPECT_EQ(m.memo.SelLength(), 6);
    // The match's end, at the caret, starts a row; its start ends the row above.
    ASSERT_TRUE(m.shows(cut + 1));
    EXPECT_GT(Count(m.shot(), m.memo.characterRect(cut + 1), m.highlight()), 10);
    ASSERT_TRUE(m.showsRow(cut - 2));
    EXPECT_LT(m.memo.characterRect(cut - 2).top(), m.memo.characterRect(cut + 1).top());
    m.scrollTo(cut - 2);
    ASSERT_TRUE(m.shows(cut - 2));
    EXPECT_GT(Count(m.shot(), m.memo.characterRect(cut - 2), m.highlight()), 10);
    EXPECT_LT(m.memo.laidOutCharacters(), Shown);
}

// The scroll bar counts the rows of a long line: its ends show the line's ends, its middle
// the line's middle, and paging moves it on; without wrap every row is counted exactly.
TEST_P(MemoLongLine, ScrollBarRunsThroughTheLine)
{
    const bool wrap = GetParam();
    const QString text = LongLine(1'000'000, true) + u"\nlast"_s;
    TLongMemo m(text, wrap);
    QScrollBar *bar = m.memo.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);

    bar->setValue(bar->maximum());
    const int end = m.memo.textLength();
    ASSERT_TRUE(m.shows(end - 1));
    const QRect last = m.memo.characterRect(end - 1);
    EXPECT_GT(last.bottom(), m.view()->height() - 2 * last.height());
    bar->setValue(bar->maximum() / 2);
    const int middle = m.memo.positionAt(QPoint(10, 6));
    EXPECT_GT(middle, end * 4 / 10);
    EXPECT_LT(middle, end * 6 / 10);
    bar->setValue(0);
    EXPECT_TRUE(m.shows(0));

    m.memo.setCaretPosition(0);
    int value = bar->value();
    for (int page = 1; page <= 20; ++page) {
        QTest::keyClick(&m.memo, Qt::Key_PageDown);
        EXPECT_GT(bar->value(), value);
        if (!wrap) {
            EXPECT_EQ(bar->value(), page * bar->pageStep());
        }
        EXPECT_TRUE(m.shows(m.memo.caretPosition()));
        value = bar->value();
    }
    QTest::keyClick(&m.memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(m.shows(end));
    QTest::keyClick(&m.memo, Qt::Key_Up);
    EXPECT_TRUE(m.shows(m.memo.caretPosition()));
    EXPECT_LT(m.memo.caretPosition(), end - 4);
    EXPECT_LT(m.memo.laidOutCharacters(), Shown);
}

// Typing in a long line lays out again little more than the piece typed in. Without wrap,
// where each piece is a row, the rows on screen before and after the caret's stay as they were,
// those after moving on with their text.
TEST_P(MemoLongLine, TypingLaysOutThePieceTypedIn)
{
    const bool wrap = GetParam();
    TLongMemo m(LongLine(1'000'000, true), wrap);
    const int caret = 500'000;
    m.memo.setCaretPosition(caret);
    m.memo.ensureCaretVisible();
    (void)m.shot();
    const auto own = m.memo.rowRange(caret);
    std::vector<std::pair<int, int>> rows;
    for (int at = m.memo.positionAt(QPoint(10, 6)); m.shows(at); at = m.memo.rowRange(at).second) {
        if (m.memo.rowRange(at) != own)
            rows.push_back(m.memo.rowRange(at));
    }
    ASSERT_GT(rows.size(), 5u);
    const qsizetype before = m.memo.laidOutCharacters();

    const int typed = 40;
    for (int i = 0; i < typed; ++i) {
        QTest::keyClick(&m.memo, Qt::Key_A);
        (void)m.shot();
    }
    if (!wrap) {
        for (const auto &[first, after] : rows) {
            const int shift = first > caret ? typed : 0;
            EXPECT_EQ(m.memo.rowRange(first + shift), std::make_pair(first + shift, after + shift));
        }
    }
    EXPECT_LT(m.memo.laidOutCharacters() - before, typed * 4096);
    EXPECT_LT(m.memo.laidOutCharacters(), Shown + typed * 4096);
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoLongLine, ::testing::Bool());

// The input method reads the text around the caret: its piece of a long line, not all of it.
TEST(Memo, InputMethodReadsAroundTheCaretOfALongLine)
{
    const QString text = LongLine(1'000'000, true);
    TLongMemo m(text, true);
    const int caret = 500'000;
    m.memo.setCaretPosition(caret + 10);
    m.memo.setCaretPosition(caret, true);
    const QString around = m.memo.inputMethodQuery(Qt::ImSurroundingText).toString();
    const int at = m.memo.inputMethodQuery(Qt::ImCursorPosition).toInt();
    EXPECT_LE(around.size(), 4096);
    ASSERT_GT(at, 0);
    EXPECT_EQ(around, text.mid(caret - at, around.size()));
    EXPECT_EQ(m.memo.inputMethodQuery(Qt::ImAnchorPosition).toInt(), at + 10);
    EXPECT_EQ(m.memo.inputMethodQuery(Qt::ImTextBeforeCursor).toString(), around.left(at));
    EXPECT_EQ(m.memo.inputMethodQuery(Qt::ImTextAfterCursor).toString(), around.mid(at));
}
