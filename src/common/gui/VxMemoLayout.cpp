#include "VxMemoLayout.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Wrapping at word boundaries looks for a boundary through the whole remaining run for every
// row, which takes seconds for a run of 100k characters with no break (encoded data, say).
constexpr qsizetype LongRun = 1000;
constexpr qsizetype MaxLayouts = 2048;
// About 35 bytes each once laid out: more than the tallest window shows of lines as long as
// are laid out whole, so painting never drops what it is about to draw.
constexpr qsizetype MaxHeldCharacters = qsizetype(1) << 20;
// Lines up to this long are laid out whole, as one piece.
constexpr qsizetype LongLine = 4096;
// Longer lines are cut into pieces of about this length. Wrapped, a piece fills a few dozen
// rows, and the row it ends on is the only one cut short. Unwrapped, each piece is a row, a
// screen wide or two, since a row is laid out and drawn whole.
constexpr qsizetype WrappedPieceLength = 2048;
constexpr qsizetype RowPieceLength = 256;
// Break opportunities and character boundaries near a cut are looked for with this many
// characters after the place for the rules' context.
constexpr qsizetype CutContext = 16;
// An edit this close to a cut may have joined the characters either side of it.
constexpr qsizetype CutGuard = 4;
constexpr qsizetype MaxCuts = 8192;

bool HasLongRun(const QString &Text)
{
    if (Text.size() <= LongRun)
        return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, Text);
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        if (at - last > LongRun)
            return true;
        last = at;
    }
    return false;
}

// The last boundary of Type in Text at or before At, after its start; -1 when there is none.
qsizetype BoundaryBefore(QTextBoundaryFinder::BoundaryType Type, const QString &Text, qsizetype At)
{
    QTextBoundaryFinder finder(Type, Text);
    finder.setPosition(At);
    const qsizetype found = finder.isAtBoundary() ? At : finder.toPreviousBoundary();
    return found > 0 ? found : -1;
}

// The first boundary of Type in Text after At, before Limit and the end of Text; -1 when there
// is none.
qsizetype BoundaryAfter(QTextBoundaryFinder::BoundaryType Type, const QString &Text, qsizetype At,
                        qsizetype Limit)
{
    QTextBoundaryFinder finder(Type, Text);
    finder.setPosition(At);
    const qsizetype found = finder.toNextBoundary();
    return found > At && found <= Limit && found < Text.size() ? found : -1;
}

// How far apart two pieces lie: lines first, then pieces.
std::pair<qsizetype, qsizetype> Distance(TVxMemoPiece A, TVxMemoPiece B)
{
    return { std::abs(A.Line - B.Line), std::abs(qsizetype(A.Piece) - B.Piece) };
}

} // namespace

TVxMemoLayout::TVxMemoLayout(const TVxTextBuffer &Buffer, const QFont &Font)
    : m_buffer(Buffer)
{
    setFont(Font);
}

TVxMemoLayout::~TVxMemoLayout() = default;

void TVxMemoLayout::setFont(const QFont &Font)
{
    m_font = Font;
    m_lineHeight = std::max(1, QFontMetrics(Font).lineSpacing());
    m_tabStop = 8 * QFontMetricsF(Font).averageCharWidth();
    m_widest = 0;
    clear();
}

bool TVxMemoLayout::setWrapWidth(qreal Width)
{
    Width = std::max<qreal>(0, Width);
    if (Width == m_wrapWidth)
        return false;
    m_wrapWidth = Width;
    clear();
    return true;
}

qsizetype TVxMemoLayout::pieceLength() const
{
    return wraps() ? WrappedPieceLength : RowPieceLength;
}

int TVxMemoLayout::pieceCount(qsizetype Line) const
{
    const qsizetype length = m_buffer.lineLength(Line);
    return length <= LongLine ? 1 : int((length - 1) / pieceLength() + 1);
}

qsizetype TVxMemoLayout::cut(qsizetype Line, int K) const
{
    // A cut that moved with the text serves while it stays within a quarter of a piece of its
    // nominal place: pieces then never overlap, and keep between half and one and a half
    // piece lengths.
    const qsizetype nominal = K * pieceLength();
    const qsizetype slack = pieceLength() / 4;
    const auto found = m_cuts.find({ Line, K });
    if (found != m_cuts.end() && found->second > nominal - slack && found->second <= nominal + slack
        && found->second < m_buffer.lineLength(Line))
        return found->second;
    if (qsizetype(m_cuts.size()) >= MaxCuts)
        m_cuts.clear();
    const qsizetype at = freshCut(Line, K);
    m_cuts.insert_or_assign({ Line, K }, at);
    return at;
}

qsizetype TVxMemoLayout::freshCut(qsizetype Line, int K) const
{
    // The text a quarter of a piece either side of the nominal place, where a cut may lie,
    // and a little after for the rules' context.
    const qsizetype slack = pieceLength() / 4;
    const qsizetype from = K * pieceLength() - slack;
    const qsizetype length = std::min(2 * slack + CutContext, m_buffer.lineLength(Line) - from);
    const QString text = m_buffer.mid(m_buffer.lineStart(Line) + from, length);
    // The last break opportunity in the eighth of a piece before the nominal place; a break
    // opportunity is a character boundary too, but for a few scripts' corner cases.
    qsizetype at = BoundaryBefore(QTextBoundaryFinder::Line, text, slack);
    if (at <= slack - pieceLength() / 8
        || BoundaryBefore(QTextBoundaryFinder::Grapheme, text, at) != at) {
        // Else the character boundary nearest before it, or after it.
        at = BoundaryBefore(QTextBoundaryFinder::Grapheme, text, slack);
        if (at < 0)
            at = BoundaryAfter(QTextBoundaryFinder::Grapheme, text, slack, 2 * slack);
    }
    // One character longer than half a piece (marks piled on a letter) is cut, but never
    // inside a surrogate pair.
    if (at < 0) {
        at = slack;
        if (text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate())
            --at;
    }
    return from + at;
}

int TVxMemoLayout::pieceOfColumn(qsizetype Line, qsizetype Column) const
{
    const int count = pieceCount(Line);
    if (count == 1)
        return 0;
    // A cut lies within a quarter of a piece of its nominal place.
    const int nominal = int(std::clamp<qsizetype>(Column / pieceLength(), 0, count - 1));
    if (nominal > 0 && Column < cut(Line, nominal))
        return nominal - 1;
    return nominal + 1 < count && Column >= cut(Line, nominal + 1) ? nominal + 1 : nominal;
}

qsizetype TVxMemoLayout::pieceStart(qsizetype Line, int Piece) const
{
    return Piece <= 0 ? 0 : cut(Line, std::min(Piece, pieceCount(Line) - 1));
}

qsizetype TVxMemoLayout::pieceEnd(qsizetype Line, int Piece) const
{
    return Piece + 1 >= pieceCount(Line) ? m_buffer.lineLength(Line) : cut(Line, Piece + 1);
}

std::unique_ptr<QTextLayout> TVxMemoLayout::make(TVxMemoPiece Piece, const QString &Text)
{
    auto made = std::make_unique<QTextLayout>(Text, m_font);
    QTextOption option;
    option.setWrapMode(!wraps()               ? QTextOption::NoWrap
                           : HasLongRun(Text) ? QTextOption::WrapAnywhere
                                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(m_tabStop);
    made->setTextOption(option);
    made->setCacheEnabled(true);
    if (Piece == preeditPiece()) {
        const qsizetype start = pieceStart(Piece.Line, Piece.Piece);
        made->setPreeditArea(int(m_preeditColumn - start), m_preeditText);
        QList<QTextLayout::FormatRange> formats = m_preeditFormats;
        for (QTextLayout::FormatRange &range : formats)
            range.start -= int(start);
        made->setFormats(formats);
    }
    const qreal width = wraps() ? m_wrapWidth : qreal(INT_MAX);
    made->beginLayout();
    for (int row = 0;; ++row) {
        QTextLine line = made->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, qreal(row) * m_lineHeight));
        m_widest = std::max(m_widest, line.naturalTextWidth());
    }
    made->endLayout();
    m_laidOut += Text.size();
    return made;
}

QTextLayout *TVxMemoLayout::layout(TVxMemoPiece Piece)
{
    Piece.Line = std::clamp<qsizetype>(Piece.Line, 0, m_buffer.lineCount() - 1);
    Piece.Piece = std::clamp(Piece.Piece, 0, pieceCount(Piece.Line) - 1);
    const qsizetype start = pieceStart(Piece.Line, Piece.Piece);
    const qsizetype end = pieceEnd(Piece.Line, Piece.Piece);
    const auto found = m_layouts.find(Piece);
    if (found != m_layouts.end() && !found->second.Stale && found->second.Start == start
        && found->second.End == end)
        return found->second.Layout.get();
    const QString text = m_buffer.mid(m_buffer.lineStart(Piece.Line) + start, end - start);
    if (found != m_layouts.end()) {
        TLaid &laid = found->second;
        // Typing in a long line moves the pieces after it without changing them.
        if (laid.Layout->text() == text) {
            laid = { std::move(laid.Layout), start, end, false };
            return laid.Layout.get();
        }
        erase(found);
    }
    // Walking far without painting (a search, a hidden editor) must not pile up layouts.
    if (qsizetype(m_layouts.size()) >= MaxLayouts)
        keepOnly({ Piece.Line - MaxLayouts / 4, 0 }, { Piece.Line + MaxLayouts / 4, INT_MAX },
                 Piece);
    makeRoom(text.size(), Piece);
    m_held += text.size();
    TLaid laid { make(Piece, text), start, end };
    return m_layouts.emplace(Piece, std::move(laid)).first->second.Layout.get();
}

void TVxMemoLayout::makeRoom(qsizetype Count, TVxMemoPiece Near)
{
    while (!m_layouts.empty() && m_held + Count > MaxHeldCharacters) {
        const auto first = m_layouts.begin();
        const auto last = std::prev(m_layouts.end());
        erase(Distance(first->first, Near) >= Distance(last->first, Near) ? first : last);
    }
}

void TVxMemoLayout::erase(TLayouts::iterator At)
{
    m_held -= At->second.Layout->text().size();
    m_layouts.erase(At);
}

int TVxMemoLayout::rowCount(TVxMemoPiece Piece)
{
    return wraps() ? std::max(1, layout(Piece)->lineCount()) : 1;
}

TVxMemoRow TVxMemoLayout::rowOf(qsizetype Line, qsizetype Column)
{
    const int piece = pieceOfColumn(Line, Column);
    if (!wraps())
        return { Line, piece, 0 };
    const QTextLine row
        = layout({ Line, piece })->lineForTextPosition(int(Column - pieceStart(Line, piece)));
    return { Line, piece, row.isValid() ? row.lineNumber() : 0 };
}

QTextLine TVxMemoLayout::textLine(TVxMemoRow Row)
{
    const QTextLayout *lay = layout(Row.piece());
    return lay->lineAt(std::clamp(Row.Row, 0, std::max(0, lay->lineCount() - 1)));
}

qsizetype TVxMemoLayout::rowStartColumn(TVxMemoRow Row)
{
    const QTextLine row = textLine(Row);
    return pieceStart(Row.Line, Row.Piece) + (row.isValid() ? row.textStart() : 0);
}

qsizetype TVxMemoLayout::rowEndColumn(TVxMemoRow Row)
{
    const QTextLine row = textLine(Row);
    const qsizetype start = pieceStart(Row.Line, Row.Piece);
    if (!row.isValid())
        return start;
    const int end = row.textStart() + row.textLength();
    const QTextLayout *lay = layout(Row.piece());
    if (row.lineNumber() + 1 == lay->lineCount() && Row.Piece + 1 == pieceCount(Row.Line))
        return start + end;
    return start + std::max(row.textStart(), lay->previousCursorPosition(end));
}

qsizetype TVxMemoLayout::nextCursorColumn(qsizetype Line, qsizetype Column,
                                          QTextLayout::CursorMode Mode)
{
    const int piece = pieceOfColumn(Line, Column);
    const qsizetype start = pieceStart(Line, piece);
    // The end of a piece is the start of the next: each cut lies between whole characters.
    return start + layout({ Line, piece })->nextCursorPosition(int(Column - start), Mode);
}

qsizetype TVxMemoLayout::previousCursorColumn(qsizetype Line, qsizetype Column,
                                              QTextLayout::CursorMode Mode)
{
    int piece = pieceOfColumn(Line, Column);
    qsizetype start = pieceStart(Line, piece);
    if (Column == start && piece > 0)
        start = pieceStart(Line, --piece);
    return start + layout({ Line, piece })->previousCursorPosition(int(Column - start), Mode);
}

TVxMemoRow TVxMemoLayout::stepRows(TVxMemoRow From, qsizetype Count)
{
    TVxMemoRow at = From;
    while (Count > 0) {
        const int rows = rowCount(at.piece());
        const qsizetype inPiece = rows - 1 - at.Row;
        if (Count <= inPiece) {
            at.Row += int(Count);
            break;
        }
        if (at.Piece + 1 < pieceCount(at.Line)) {
            ++at.Piece;
        } else if (at.Line + 1 < m_buffer.lineCount()) {
            ++at.Line;
            at.Piece = 0;
        } else {
            at.Row = rows - 1;
            break;
        }
        Count -= inPiece + 1;
        at.Row = 0;
    }
    while (Count < 0) {
        if (-Count <= at.Row) {
            at.Row += int(Count);
            break;
        }
        if (at.Piece > 0) {
            --at.Piece;
        } else if (at.Line > 0) {
            --at.Line;
            at.Piece = pieceCount(at.Line) - 1;
        } else {
            at.Row = 0;
            break;
        }
        Count += at.Row + 1;
        at.Row = rowCount(at.piece()) - 1;
    }
    return at;
}

qsizetype TVxMemoLayout::rowsBetween(TVxMemoRow From, TVxMemoRow To, qsizetype Limit)
{
    if (To <= From)
        return 0;
    // Every line is a row at least.
    if (To.Line - From.Line >= Limit)
        return Limit;
    qsizetype count = -From.Row;
    for (TVxMemoPiece at = From.piece(); at < To.piece() && count < Limit;) {
        count += rowCount(at);
        if (at.Piece + 1 < pieceCount(at.Line))
            ++at.Piece;
        else
            at = { at.Line + 1, 0 };
    }
    return std::min(Limit, count + To.Row);
}

TVxMemoRow TVxMemoLayout::lastRow()
{
    const qsizetype line = m_buffer.lineCount() - 1;
    const TVxMemoPiece piece { line, pieceCount(line) - 1 };
    return { line, piece.Piece, rowCount(piece) - 1 };
}

void TVxMemoLayout::setPreedit(qsizetype Line, qsizetype Column, const QString &Text,
                               const QList<QTextLayout::FormatRange> &Formats)
{
    // The pieces that showed the old text being composed and will show the new.
    const auto drop = [this] {
        const auto found = m_layouts.find(preeditPiece());
        if (found != m_layouts.end())
            erase(found);
    };
    drop();
    m_preeditLine = Text.isEmpty() ? -1 : Line;
    m_preeditColumn = Column;
    m_preeditText = Text;
    m_preeditFormats = Formats;
    drop();
}

TVxMemoPiece TVxMemoLayout::preeditPiece() const
{
    if (m_preeditLine < 0)
        return { -1, 0 };
    return { m_preeditLine, pieceOfColumn(m_preeditLine, m_preeditColumn) };
}

void TVxMemoLayout::textReplaced(const TVxTextChange &Change, qsizetype First, qsizetype OldLast,
                                 qsizetype NewLast)
{
    const qsizetype delta = NewLast - OldLast;
    // An edit inside one line keeps its cuts away from the edit, and its layouts for the
    // pieces that did not change.
    const bool inLine = First == OldLast && delta == 0;
    const qsizetype column = Change.Pos - m_buffer.lineStart(First);
    std::map<TVxMemoPiece, qsizetype> cuts;
    for (const auto &[piece, at] : m_cuts) {
        if (piece.Line < First)
            cuts.emplace(piece, at);
        else if (piece.Line > OldLast)
            cuts.emplace(TVxMemoPiece { piece.Line + delta, piece.Piece }, at);
        else if (inLine && at + CutGuard <= column)
            cuts.emplace(piece, at);
        else if (inLine && at >= column + Change.Removed + CutGuard)
            cuts.emplace(piece, at + Change.Added - Change.Removed);
    }
    m_cuts.swap(cuts);

    TLayouts kept;
    m_held = 0;
    for (auto &[piece, laid] : m_layouts) {
        if (piece.Line < First || (inLine && piece.Line == First)) {
            laid.Stale = laid.Stale || piece.Line == First;
            m_held += laid.Layout->text().size();
            kept.emplace(piece, std::move(laid));
        } else if (piece.Line > OldLast) {
            m_held += laid.Layout->text().size();
            kept.emplace(TVxMemoPiece { piece.Line + delta, piece.Piece }, std::move(laid));
        }
    }
    m_layouts.swap(kept);
    if (m_preeditLine > OldLast)
        m_preeditLine += delta;
}

void TVxMemoLayout::clear()
{
    m_layouts.clear();
    m_cuts.clear();
    m_held = 0;
}

void TVxMemoLayout::restart()
{
    clear();
    m_widest = 0;
    m_laidOut = 0;
}

void TVxMemoLayout::keepOnly(TVxMemoPiece First, TVxMemoPiece Last, TVxMemoPiece Also,
                             TVxMemoPiece Tail)
{
    const auto outside = [&](TVxMemoPiece Piece) {
        return (Piece < First || Piece > Last) && Piece != Also && Piece < Tail;
    };
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        if (outside(it->first))
            erase(it++);
        else
            ++it;
    }
    // A piece kept keeps where it ends, too.
    std::erase_if(m_cuts, [&](const auto &Cut) {
        return outside(Cut.first) && outside({ Cut.first.Line, Cut.first.Piece - 1 });
    });
}
