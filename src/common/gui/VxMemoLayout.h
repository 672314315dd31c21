#pragma once

#include "VxTextBuffer.h"

#include <QFont>
#include <QTextLayout>

#include <limits>
#include <map>
#include <memory>

// A piece of a text line. A line longer than a piece is laid out in pieces cut near every
// multiple of the piece length, so a line of any length costs only the pieces looked at.
struct TVxMemoPiece
{
    qsizetype Line = 0;
    int Piece = 0;

    friend bool operator==(const TVxMemoPiece &, const TVxMemoPiece &) = default;
    friend auto operator<=>(const TVxMemoPiece &, const TVxMemoPiece &) = default;
};

// A visual row: row Row of piece Piece of the text line Line. Every piece starts a row.
struct TVxMemoRow
{
    qsizetype Line = 0;
    int Piece = 0;
    int Row = 0;

    [[nodiscard]] TVxMemoPiece piece() const { return { Line, Piece }; }
    friend bool operator==(const TVxMemoRow &, const TVxMemoRow &) = default;
    friend auto operator<=>(const TVxMemoRow &, const TVxMemoRow &) = default;
};

// The editor's layouts: one QTextLayout per piece of a text line, made only for the pieces
// someone looks at and dropped again when they change or scroll far away, so neither millions
// of lines nor one line of millions of characters cost anything here. Every row is one line
// height tall; the rows of a piece start at y 0. Columns count characters from the start of
// their text line.
class TVxMemoLayout final
{
public:
    TVxMemoLayout(const TVxTextBuffer &Buffer, const QFont &Font);
    ~TVxMemoLayout();
    TVxMemoLayout(const TVxMemoLayout &) = delete;
    TVxMemoLayout &operator=(const TVxMemoLayout &) = delete;

    void setFont(const QFont &Font);
    // Rows wrap to Width; 0 or less lays every piece out as one row. Whether it changed.
    bool setWrapWidth(qreal Width);
    [[nodiscard]] bool wraps() const { return m_wrapWidth > 0; }
    [[nodiscard]] qreal wrapWidth() const { return m_wrapWidth; }
    [[nodiscard]] int lineHeight() const { return m_lineHeight; }
    // The widest row laid out since the text was last replaced.
    [[nodiscard]] qreal widestRow() const { return m_widest; }
    // Characters laid out since the text was last replaced, and those held laid out now.
    [[nodiscard]] qsizetype laidOutCharacters() const { return m_laidOut; }
    [[nodiscard]] qsizetype heldCharacters() const { return m_held; }

    // How long a piece is before it is cut: wrapped, a piece fills many rows and is cut
    // seldom; unwrapped, each piece is a row, short enough to lay out a window of them.
    [[nodiscard]] qsizetype pieceLength() const;
    [[nodiscard]] int pieceCount(qsizetype Line) const;
    [[nodiscard]] int pieceOfColumn(qsizetype Line, qsizetype Column) const;
    [[nodiscard]] qsizetype pieceStart(qsizetype Line, int Piece) const;
    [[nodiscard]] qsizetype pieceEnd(qsizetype Line, int Piece) const;

    // The laid-out piece; valid until the next change of its line, the font or the width, or
    // until layouts of pieces far away are asked for.
    QTextLayout *layout(TVxMemoPiece Piece);
    int rowCount(TVxMemoPiece Piece);
    // The row a column of Line is drawn on; a column where a row wraps starts the next row.
    TVxMemoRow rowOf(qsizetype Line, qsizetype Column);
    // The laid-out row, valid as long as its piece's layout.
    QTextLine textLine(TVxMemoRow Row);
    qsizetype rowStartColumn(TVxMemoRow Row);
    // The column a caret at the end of the row takes: before the character the row wraps
    // after, so it stays drawn on that row.
    qsizetype rowEndColumn(TVxMemoRow Row);
    // Where the caret goes from Column, within Line: over whole characters, across pieces.
    qsizetype nextCursorColumn(qsizetype Line, qsizetype Column, QTextLayout::CursorMode Mode);
    qsizetype previousCursorColumn(qsizetype Line, qsizetype Column, QTextLayout::CursorMode Mode);

    // Moves Count rows down (up when negative), stopping at the first or last row.
    TVxMemoRow stepRows(TVxMemoRow From, qsizetype Count);
    // Rows from From down to To, counting no further than Limit.
    qsizetype rowsBetween(TVxMemoRow From, TVxMemoRow To, qsizetype Limit);
    [[nodiscard]] TVxMemoRow lastRow();

    // The input method's text being composed, shown inside Line at Column.
    void setPreedit(qsizetype Line, qsizetype Column, const QString &Text,
                    const QList<QTextLayout::FormatRange> &Formats);
    // The piece holding the text being composed; Line -1 when there is none.
    [[nodiscard]] TVxMemoPiece preeditPiece() const;

    // The text changed as Change says: lines First..OldLast became First..NewLast.
    void textReplaced(const TVxTextChange &Change, qsizetype First, qsizetype OldLast,
                      qsizetype NewLast);
    void clear();
    // The text was replaced as a whole.
    void restart();
    // Layouts outside First..Last are dropped, but for that of piece Also and those from piece
    // Tail to the end.
    void keepOnly(TVxMemoPiece First, TVxMemoPiece Last, TVxMemoPiece Also,
                  TVxMemoPiece Tail = { std::numeric_limits<qsizetype>::max(), 0 });

private:
    struct TLaid
    {
        std::unique_ptr<QTextLayout> Layout;
        // The columns the piece spanned when it was laid out.
        qsizetype Start = 0;
        qsizetype End = 0;
        // The line changed since: the layout serves again only if its text is still the
        // piece's text.
        bool Stale = false;
    };
    using TLayouts = std::map<TVxMemoPiece, TLaid>;

    // Where piece K (1 or more) of Line starts.
    [[nodiscard]] qsizetype cut(qsizetype Line, int K) const;
    // A new cut: after a break opportunity shortly before K piece lengths, else at a
    // character boundary there.
    [[nodiscard]] qsizetype freshCut(qsizetype Line, int K) const;
    std::unique_ptr<QTextLayout> make(TVxMemoPiece Piece, const QString &Text);
    void erase(TLayouts::iterator At);
    // Makes room for Count more characters, dropping the layouts furthest from Near.
    void makeRoom(qsizetype Count, TVxMemoPiece Near);

    const TVxTextBuffer &m_buffer;
    QFont m_font;
    qreal m_wrapWidth = 0;
    int m_lineHeight = 1;
    qreal m_tabStop = 80;
    qreal m_widest = 0;
    qsizetype m_laidOut = 0;
    qsizetype m_held = 0;
    TLayouts m_layouts;
    // The cuts made, by the piece they start. Each moves with the text as it is edited, as
    // long as it stays near its nominal place, so typing in a long line leaves the pieces
    // around it as they were.
    mutable std::map<TVxMemoPiece, qsizetype> m_cuts;

    qsizetype m_preeditLine = -1;
    qsizetype m_preeditColumn = 0;
    QString m_preeditText;
    QList<QTextLayout::FormatRange> m_preeditFormats;
};
