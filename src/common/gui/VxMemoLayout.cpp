#include "VxMemoLayout.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <algorithm>
#include <climits>

namespace {

// Wrapping at word boundaries looks for a boundary through the whole remaining run for every
// row, which takes seconds for a line of 100k characters with no break (encoded data, say).
constexpr qsizetype LongRun = 1000;
constexpr qsizetype MaxLayouts = 2048;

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

void TVxMemoLayout::setWrapWidth(qreal Width)
{
    Width = std::max<qreal>(0, Width);
    if (Width == m_wrapWidth)
        return;
    m_wrapWidth = Width;
    clear();
}

QTextLayout *TVxMemoLayout::layout(qsizetype Line)
{
    Line = std::clamp<qsizetype>(Line, 0, m_buffer.lineCount() - 1);
    auto found = m_layouts.find(Line);
    if (found != m_layouts.end())
        return found->second.get();
    // Walking far without painting (a search, a hidden editor) must not pile up layouts.
    if (qsizetype(m_layouts.size()) >= MaxLayouts)
        keepOnly(Line - MaxLayouts / 4, Line + MaxLayouts / 4, Line);

    const QString text = m_buffer.lineText(Line);
    auto made = std::make_unique<QTextLayout>(text, m_font);
    QTextOption option;
    option.setWrapMode(!wraps()               ? QTextOption::NoWrap
                           : HasLongRun(text) ? QTextOption::WrapAnywhere
                                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(m_tabStop);
    made->setTextOption(option);
    made->setCacheEnabled(true);
    if (Line == m_preeditLine) {
        made->setPreeditArea(m_preeditColumn, m_preeditText);
        made->setFormats(m_preeditFormats);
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
    return m_layouts.emplace(Line, std::move(made)).first->second.get();
}

int TVxMemoLayout::rowCount(qsizetype Line)
{
    return wraps() ? std::max(1, layout(Line)->lineCount()) : 1;
}

int TVxMemoLayout::rowOfColumn(qsizetype Line, int Column)
{
    if (!wraps())
        return 0;
    const QTextLine row = layout(Line)->lineForTextPosition(Column);
    return row.isValid() ? row.lineNumber() : 0;
}

int TVxMemoLayout::rowEndColumn(qsizetype Line, int Row)
{
    const QTextLayout *lay = layout(Line);
    const QTextLine row = lay->lineAt(std::clamp(Row, 0, std::max(0, lay->lineCount() - 1)));
    if (!row.isValid())
        return 0;
    const int end = row.textStart() + row.textLength();
    if (row.lineNumber() + 1 == lay->lineCount())
        return end;
    return std::max(row.textStart(), lay->previousCursorPosition(end));
}

TVxMemoRow TVxMemoLayout::stepRows(TVxMemoRow From, qsizetype Count)
{
    TVxMemoRow at = From;
    while (Count > 0) {
        const int rows = rowCount(at.Line);
        const qsizetype inLine = rows - 1 - at.Row;
        if (Count <= inLine) {
            at.Row += int(Count);
            break;
        }
        if (at.Line + 1 >= m_buffer.lineCount()) {
            at.Row = rows - 1;
            break;
        }
        Count -= inLine + 1;
        ++at.Line;
        at.Row = 0;
        // Without wrap every line is one row: skip a run of them in one go.
        if (!wraps()) {
            const qsizetype skip = std::min(Count, m_buffer.lineCount() - 1 - at.Line);
            at.Line += skip;
            Count -= skip;
            if (Count > 0 && at.Line + 1 >= m_buffer.lineCount())
                break;
        }
    }
    while (Count < 0) {
        if (-Count <= at.Row) {
            at.Row += int(Count);
            break;
        }
        if (at.Line == 0) {
            at.Row = 0;
            break;
        }
        Count += at.Row + 1;
        --at.Line;
        if (!wraps()) {
            const qsizetype skip = std::min(-Count, at.Line);
            at.Line -= skip;
            Count += skip;
        }
        at.Row = rowCount(at.Line) - 1;
    }
    return at;
}

qsizetype TVxMemoLayout::rowsBetween(TVxMemoRow From, TVxMemoRow To, qsizetype Limit)
{
    if (To <= From)
        return 0;
    if (!wraps())
        return std::min(Limit, To.Line - From.Line);
    qsizetype count = -From.Row;
    for (qsizetype line = From.Line; line < To.Line && count < Limit; ++line)
        count += rowCount(line);
    return std::min(Limit, count + To.Row);
}

TVxMemoRow TVxMemoLayout::lastRow()
{
    const qsizetype line = m_buffer.lineCount() - 1;
    return { line, rowCount(line) - 1 };
}

void TVxMemoLayout::setPreedit(qsizetype Line, int Column, const QString &Text,
                               const QList<QTextLayout::FormatRange> &Formats)
{
    if (m_preeditLine >= 0)
        m_layouts.erase(m_preeditLine);
    m_preeditLine = Text.isEmpty() ? -1 : Line;
    m_preeditColumn = Column;
    m_preeditText = Text;
    m_preeditFormats = Formats;
    m_layouts.erase(Line);
}

void TVxMemoLayout::linesReplaced(qsizetype First, qsizetype OldLast, qsizetype NewLast)
{
    const qsizetype delta = NewLast - OldLast;
    std::map<qsizetype, std::unique_ptr<QTextLayout>> kept;
    for (auto &[line, lay] : m_layouts) {
        if (line < First)
            kept.emplace(line, std::move(lay));
        else if (line > OldLast)
            kept.emplace(line + delta, std::move(lay));
    }
    m_layouts.swap(kept);
    if (m_preeditLine > OldLast)
        m_preeditLine += delta;
}

void TVxMemoLayout::clear()
{
    m_layouts.clear();
}

void TVxMemoLayout::keepOnly(qsizetype First, qsizetype Last, qsizetype Also)
{
    std::unique_ptr<QTextLayout> also;
    if (Also < First || Also > Last) {
        const auto found = m_layouts.find(Also);
        if (found != m_layouts.end())
            also = std::move(found->second);
    }
    m_layouts.erase(m_layouts.begin(), m_layouts.lower_bound(First));
    m_layouts.erase(m_layouts.upper_bound(Last), m_layouts.end());
    if (also)
        m_layouts.emplace(Also, std::move(also));
}
