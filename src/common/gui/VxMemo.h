#pragma once

#include "VxMemoLayout.h"
#include "VxTextBuffer.h"
#include "VxTextSearch.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPoint>

#include <memory>
#include <utility>
#include <vector>

// The document editor: a plain-text editor over a lean text buffer, so a file of millions of
// short lines costs little more than its characters. Line breaks count as one character in
// every position; the text comes back exactly as given, except that CRLF and CR become LF.
// The selection stays visible while the editor has no focus. Tab is typed; only a read-only
// editor lets it move the focus on.
// Word wrap also picks the scroll bars: vertical only while wrapping, both otherwise.
class TMemo final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMemo)
    Q_PROPERTY(bool WordWrapEx READ WordWrapEx WRITE SetWordWrapEx)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TMemo(QWidget *parent = nullptr);
    ~TMemo() override;

    // The whole text. SetText forgets the undo history and leaves the editor unmodified,
    // with the caret at the start.
    [[nodiscard]] QString Text() const;
    void SetText(const QString &Value);
    [[nodiscard]] QString textMid(int Pos, int Len) const;
    [[nodiscard]] int textLength() const;
    [[nodiscard]] bool isEmpty() const;

    // The selection runs from SelStart for SelLength characters; the caret sits at one of its
    // ends. SetSelStart puts the caret there with nothing selected; SetSelLength selects from
    // SelStart onward and leaves the caret at the selection's end. SetSelText replaces the
    // selection as one undo step and leaves the caret after the new text.
    [[nodiscard]] int SelStart() const;
    void SetSelStart(int Value);
    [[nodiscard]] int SelLength() const;
    void SetSelLength(int Value);
    [[nodiscard]] QString SelText() const;
    void SetSelText(const QString &Value);
    [[nodiscard]] bool hasSelection() const;

    // The caret and the other end of the selection, as positions in the text.
    [[nodiscard]] int caretPosition() const;
    [[nodiscard]] int anchorPosition() const;
    void setCaretPosition(int Pos, bool KeepAnchor = false);

    // Inserts Text at Pos as one undo step. A caret after Pos moves with its text; a caret
    // exactly at Pos stays before the new text. A selection keeps its own text: one starting
    // at or after Pos moves behind the new text, one running across Pos takes the new text in.
    void insertAt(int Pos, const QString &Text);

    [[nodiscard]] bool Modified() const;
    void SetModified(bool Value);
    [[nodiscard]] bool isReadOnly() const;
    void setReadOnly(bool Value);
    [[nodiscard]] bool WordWrapEx() const;
    void SetWordWrapEx(bool Value);

    [[nodiscard]] bool isUndoAvailable() const;
    [[nodiscard]] bool isRedoAvailable() const;

    // Lines are the text's own lines (between line breaks), counted from 0; the column counts
    // characters from the line's start.
    [[nodiscard]] int lineCount() const;
    [[nodiscard]] int caretLine() const;
    [[nodiscard]] int caretColumn() const;

    // Searches from the selection on as Options say (down from its end, up from its start) and
    // selects the match found.
    bool find(const QString &What, const TSearchOptions &Options);
    // Whether the selection is What as a search with Options finds it.
    [[nodiscard]] bool selectionIs(const QString &What, const TSearchOptions &Options) const;

    // Where a character is drawn, and which position is nearest a point; both in viewport
    // coordinates. A character outside the visible lines has an empty rectangle.
    [[nodiscard]] QRect characterRect(int Pos) const;
    [[nodiscard]] int positionAt(QPoint ViewportPoint) const;
    void ensureCaretVisible();
    // The row on screen that holds Pos, from its first character to after its last, its line
    // break included: a line wraps into rows, and a line too long for one row is shown in
    // several even without wrap. A position after a line's last character is on its last row.
    [[nodiscard]] std::pair<int, int> rowRange(int Pos) const;
    // Characters laid out since the text was last set, and those held laid out now: the
    // editor's work and memory follow what it shows, not the length of the text or its lines.
    [[nodiscard]] qsizetype laidOutCharacters() const;
    [[nodiscard]] qsizetype heldLayoutCharacters() const;

    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

    // Whether the clipboard holds what this editor copied or cut last, and nobody has copied
    // since. Known without asking another program: a copy carries this editor's mark.
    [[nodiscard]] bool OwnsClipboard() const;

public Q_SLOTS:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void removeSelectedText();

Q_SIGNALS:
    // Every change of the text, by the user or the program (SetText included).
    void textChanged();
    // The same change in detail: at Pos, Removed characters gave way to Added ones.
    void contentsChange(int Pos, int Removed, int Added);
    void cursorPositionChanged();
    void selectionChanged();
    void modificationChanged(bool Modified);
    void undoAvailable(bool Available);
    void copyAvailable(bool Available);
    // The user types Text at the caret: a character, "\n" for a line break, "\b" for
    // Backspace, or what an input method commits. Sent before the text goes in, so the
    // editor's text does not hold it yet; never for a read-only editor.
    void keyTyped(const QString &Text);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    // What the change signals compare against.
    struct TState
    {
        qsizetype Caret = 0;
        qsizetype Anchor = 0;
        bool Modified = false;
        bool UndoAvailable = false;
    };

    [[nodiscard]] TState state() const;
    void notify(const TState &Before, bool TextChanged);
    // Changes the text and keeps layouts, window and selection in step; the caller sends the
    // change signals.
    TVxTextChange replaceRaw(qsizetype Pos, qsizetype Len, const QString &Text, bool Typed);
    void textReplaced(const TVxTextChange &Change, qsizetype OldLineCount);
    // One edit as one undo step (typing joins the step before), the caret after the new text.
    void edit(qsizetype Pos, qsizetype Len, const QString &Text, bool Typed);
    void erase(qsizetype From, qsizetype To);
    void undoOrRedo(bool Redo);
    void select(qsizetype Anchor, qsizetype Caret, bool KeepX = false);
    void moveCaret(qsizetype Pos, bool KeepAnchor, bool KeepX = false);
    // The user made the selection: it becomes the primary selection where there is one.
    void userSelected();
    bool handleMoveKey(QKeyEvent *e);
    bool handleEditKey(QKeyEvent *e);

    [[nodiscard]] qsizetype nextPosition(qsizetype Pos, QTextLayout::CursorMode Mode) const;
    [[nodiscard]] qsizetype previousPosition(qsizetype Pos, QTextLayout::CursorMode Mode) const;
    [[nodiscard]] TVxMemoRow rowOfPosition(qsizetype Pos) const;
    [[nodiscard]] TVxMemoRow caretRow() const;
    [[nodiscard]] qreal caretX() const;
    // How far the caret inside the text being composed sits right of the real caret.
    [[nodiscard]] qreal preeditX() const;
    [[nodiscard]] qsizetype positionInRow(TVxMemoRow Row, qreal X,
                                          QTextLine::CursorPosition Mode) const;
    [[nodiscard]] qsizetype hitTest(QPoint ViewportPoint, QTextLine::CursorPosition Mode) const;
    void moveRows(qsizetype Count, bool KeepAnchor);
    // The word (or run of spaces or punctuation) around Pos, from its start to its end.
    [[nodiscard]] std::pair<qsizetype, qsizetype> wordAt(qsizetype Pos) const;
    // The line around Pos, from its start to after its line break.
    [[nodiscard]] std::pair<qsizetype, qsizetype> lineAt(qsizetype Pos) const;
    void selectLineAt(qsizetype Pos);

    [[nodiscard]] int visibleRows() const;
    // The row's top in the viewport; INT_MIN when it is far off the window.
    [[nodiscard]] int rowTop(TVxMemoRow Row) const;
    void setTop(TVxMemoRow Top);
    // The top of the window that shows the last row at its bottom.
    [[nodiscard]] TVxMemoRow lastPageTop() const;
    // The vertical bar counts rows. Wrapped, a piece of a line counts the rows its characters
    // fill at the average width, so the bar needs no layout of text nobody looked at; the bar
    // takes every piece but the last to be a piece's full length.
    [[nodiscard]] qsizetype barRows(qsizetype Line, qreal CharsPerRow) const;
    [[nodiscard]] qsizetype barPieceRows(qsizetype Length, qreal CharsPerRow) const;
    [[nodiscard]] qreal barCharsPerRow() const;
    [[nodiscard]] qsizetype barChunkRows(qsizetype Chunk, qreal CharsPerRow) const;
    // Counts the rows of the first Count runs of lines the bar keeps.
    void fillBarChunks(qsizetype Count, qreal CharsPerRow) const;
    [[nodiscard]] int barValue(TVxMemoRow Row) const;
    [[nodiscard]] TVxMemoRow barRow(int Value) const;
    void scrollRows(qsizetype Count);
    // After the text shrank at its end, the window shows a full page again.
    void fillLastPage();
    void updateScrollBars();
    void updateWrapWidth();
    void restartBlink();
    void dragTo(QPoint ViewportPoint);
    void commitPreedit();
    void dropPreedit();

    TVxTextBuffer m_buffer;
    // Layouts are made while painting and measuring, which do not change the text. They start
    // in the font the editor inherits, so no other font is measured first.
    mutable TVxMemoLayout m_layout { m_buffer, font() };
    // The rows the scroll bar counts in each run of lines, filled as the bar asks; runs from
    // the first one an edit touched are counted again.
    mutable std::vector<qsizetype> m_barChunks;
    qsizetype m_caret = 0;
    qsizetype m_anchor = 0;
    TVxMemoRow m_top;
    // The x the caret keeps while it moves up and down; negative when it takes its own.
    qreal m_goalX = -1;
    bool m_readOnly = false;
    // Marks this editor's copies on the clipboard: unique among the editors of all processes.
    QByteArray m_copyMark;
    bool m_wordWrap = true;
    bool m_caretShown = true;
    bool m_syncingBars = false;
    qreal m_barWidest = 0;
    int m_wheelRemainder = 0;
    QString m_preedit;
    int m_preeditCursor = 0;
    QBasicTimer m_blinkTimer;
    QBasicTimer m_dragTimer;
    QPoint m_dragPoint;
    bool m_dragging = false;
    // A drag after a double or triple click selects whole words or lines, from the one
    // clicked (m_dragFrom) on.
    enum class TDragUnit { Characters, Words, Lines };
    TDragUnit m_dragUnit = TDragUnit::Characters;
    std::pair<qsizetype, qsizetype> m_dragFrom;
    QElapsedTimer m_doubleClickTime;
    QPoint m_doubleClickPoint;
};
