#pragma once

#include "VxTextBuffer.h"

#include <QFont>
#include <QTextLayout>

#include <map>
#include <memory>

// A visual row: row Row of the wrapped text line Line.
struct TVxMemoRow
{
    qsizetype Line = 0;
    int Row = 0;

    friend bool operator==(const TVxMemoRow &, const TVxMemoRow &) = default;
    friend auto operator<=>(const TVxMemoRow &, const TVxMemoRow &) = default;
};

// The editor's layouts: one QTextLayout per text line, made only for the lines someone looks
// at and dropped again when they change or scroll far away, so a document of millions of
// lines costs nothing here. Every row is one line height tall; rows of a line start at y 0.
class TVxMemoLayout final
{
public:
    TVxMemoLayout(const TVxTextBuffer &Buffer, const QFont &Font);
    ~TVxMemoLayout();
    TVxMemoLayout(const TVxMemoLayout &) = delete;
    TVxMemoLayout &operator=(const TVxMemoLayout &) = delete;

    void setFont(const QFont &Font);
    // Rows wrap to Width; 0 or less lays every line out as one row.
    void setWrapWidth(qreal Width);
    [[nodiscard]] bool wraps() const { return m_wrapWidth > 0; }
    [[nodiscard]] qreal wrapWidth() const { return m_wrapWidth; }
    [[nodiscard]] int lineHeight() const { return m_lineHeight; }
    // The widest row laid out since the text was last replaced.
    [[nodiscard]] qreal widestRow() const { return m_widest; }

    // The laid-out text line; valid until the next change of that line, the font or the width,
    // or until layouts of lines far away are asked for.
    QTextLayout *layout(qsizetype Line);
    int rowCount(qsizetype Line);
    int rowOfColumn(qsizetype Line, int Column);
    // The column a caret at the end of the row takes: before the character the row wraps
    // after, so it stays drawn on that row.
    int rowEndColumn(qsizetype Line, int Row);

    // Moves Count rows down (up when negative), stopping at the first or last row.
    TVxMemoRow stepRows(TVxMemoRow From, qsizetype Count);
    // Rows from From down to To, counting no further than Limit.
    qsizetype rowsBetween(TVxMemoRow From, TVxMemoRow To, qsizetype Limit);
    [[nodiscard]] TVxMemoRow lastRow();

    // The input method's text being composed, shown inside Line at Column.
    void setPreedit(qsizetype Line, int Column, const QString &Text,
                    const QList<QTextLayout::FormatRange> &Formats);

    // The text changed: lines First..OldLast became First..NewLast.
    void linesReplaced(qsizetype First, qsizetype OldLast, qsizetype NewLast);
    void clear();
    // Layouts outside First..Last, except that of line Also, are dropped.
    void keepOnly(qsizetype First, qsizetype Last, qsizetype Also);
    void resetWidest() { m_widest = 0; }

private:
    const TVxTextBuffer &m_buffer;
    QFont m_font;
    qreal m_wrapWidth = 0;
    int m_lineHeight = 1;
    qreal m_tabStop = 80;
    qreal m_widest = 0;
    std::map<qsizetype, std::unique_ptr<QTextLayout>> m_layouts;

    qsizetype m_preeditLine = -1;
    int m_preeditColumn = 0;
    QString m_preeditText;
    QList<QTextLayout::FormatRange> m_preeditFormats;
};
