/*
 * A plain-text editor widget on a scroll area: the text lives in m_buffer, and m_layout splits
 * each line into pieces and wrapped rows, with m_top as the row shown at the window's top. Every
 * edit and undo goes through replaceRaw or textReplaced, which update the layout, the scroll bar's
 * row counts, the top row and the caret and anchor. Public calls take a TState snapshot first and
 * then call notify, which compares it with the new state to decide which signals to emit. The
 * vertical bar counts estimated rows: barValue and barRow convert between rows and bar values, and
 * m_syncingBars stops scrollContentsBy from moving the top row again while the code sets the bar
 * itself.
 */
#include "VxMemo.h"

#include "VxClipText.h"
#include "VxMemoAccessible.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTextCharFormat>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Pixels between the viewport's edge and the text; hit tests, rowTop, the wrap width (width minus
// 2 * Margin) and the paint clip all subtract it.
constexpr int Margin = 4;
// Lines kept laid out beyond the window, so scrolling back a little costs nothing; and pieces,
// where the window shows part of a long line.
constexpr qsizetype KeptLines = 64;
constexpr int KeptPieces = 4;
// The scroll bar keeps the rows of runs of this many lines.
constexpr qsizetype BarChunk = 4096;
// The private clipboard format that carries an editor's mark beside the copied text.
const QString CopyMarkFormat = QStringLiteral("application/x-orvanta-editor-copy");

// Builds a mark from the process id and a counter shared by every editor in the process, so two
// editors never hold the same mark; the atomic increment keeps that true across threads.
QByteArray NewCopyMark()
{
    static std::atomic<quint64> made = 0;
    return QByteArray::number(QCoreApplication::applicationPid()) + ':'
        + QByteArray::number(++made);
}

// The change a run of edits made, as one: where the first touched text starts, and how much
// old text gave way to how much new.
TVxTextChange MergeChanges(const QList<TVxTextChange> &Changes)
{
    // Changes must not be empty, because first() is read unchecked. Worked example: insert 3 at 5,
    // then remove 1 at 2. The first change gives start 5, end 8, delta 3; the second gives end 7,
    // start 2, delta 2. The span's new length is 7 - 2 = 5 and its old length is 5 - 2 = 3.
    qsizetype start = Changes.first().Pos;
    qsizetype end = start + Changes.first().Added;
    qsizetype delta = Changes.first().Added - Changes.first().Removed;
    for (qsizetype i = 1; i < Changes.size(); ++i) {
        const TVxTextChange &c = Changes[i];
        // If this change removed text reaching past the tracked end, the end moves to where this
        // change's new text ends; otherwise the tracked end only shifts by the change's net
        // growth.
        if (end < c.Pos + c.Removed)
            end = c.Pos + c.Added;
        else
            end += c.Added - c.Removed;
        start = std::min(start, c.Pos);
        end = std::max(end, c.Pos + c.Added);
        delta += c.Added - c.Removed;
    }
    return { start, end - start - delta, end - start };
}

} // namespace

TMemo::TMemo(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // StrongFocus takes the focus both by tab and by click; the input-method attribute lets
    // composed (preedit) text reach the widget.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    setAcceptDrops(false);
    viewport()->setCursor(Qt::IBeamCursor);
    // Sets the scroll bar policies and the wrap width through the same path that a later toggle of
    // word wrap takes.
    SetWordWrapEx(true);
    InstallMemoAccessibility(this);
}

TMemo::~TMemo() = default;

QString TMemo::Text() const
{
    return m_buffer.text();
}

void TMemo::SetText(const QString &Value)
{
    // Replaces all the text without going through replaceRaw. The layout restarts, the bar's row
    // counts are dropped, and the caret, anchor, goal column and top row all go back to the start.
    const TState before = state();
    const qsizetype oldLength = m_buffer.length();
    // The text being composed is dropped first, since its place relative to the old text no longer
    // means anything.
    dropPreedit();
    m_buffer.setText(Value);
    m_layout.restart();
    m_barChunks.clear();
    m_caret = 0;
    m_anchor = 0;
    m_goalX = -1;
    m_top = {};
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    // Reported as a single change from position 0: the whole old length gave way to the whole new
    // length.
    Q_EMIT contentsChange(0, int(oldLength), int(m_buffer.length()));
    notify(before, true);
}

QString TMemo::textMid(int Pos, int Len) const
{
    return m_buffer.mid(Pos, Len);
}

int TMemo::textLength() const
{
    return int(m_buffer.length());
}

bool TMemo::isEmpty() const
{
    return m_buffer.isEmpty();
}

int TMemo::SelStart() const
{
    return int(std::min(m_caret, m_anchor));
}

// Puts both anchor and caret at Value, leaving no selection; select clamps Value into the text.
void TMemo::SetSelStart(int Value)
{
    select(Value, Value);
}

int TMemo::SelLength() const
{
    return int(std::abs(m_caret - m_anchor));
}

// The anchor goes to the current start and the caret goes Value further. For example, with
// SelStart 10, SetSelLength(5) selects 10..15.
void TMemo::SetSelLength(int Value)
{
    const qsizetype start = SelStart();
    select(start, start + Value);
}

QString TMemo::SelText() const
{
    return m_buffer.mid(SelStart(), SelLength());
}

void TMemo::SetSelText(const QString &Value)
{
    // Goes through edit as an untyped change, so the caret ends up after the new text with nothing
    // selected.
    edit(SelStart(), SelLength(), Value, false);
}

bool TMemo::hasSelection() const
{
    return m_caret != m_anchor;
}

int TMemo::caretPosition() const
{
    return int(m_caret);
}

int TMemo::anchorPosition() const
{
    return int(m_anchor);
}

void TMemo::setCaretPosition(int Pos, bool KeepAnchor)
{
    moveCaret(Pos, KeepAnchor);
}

// Inserts without moving the caret onto the new text, unlike edit. textReplaced's shift leaves
// positions at or before Pos in place. For example, with 5..9 selected and "ab" inserted at 5, the
// end moves to 11 and the start stays at 5 until the lines below move it to 7.
void TMemo::insertAt(int Pos, const QString &Text)
{
    const TState before = state();
    // Pos is clamped into the text, so an out-of-range position appends at the end or inserts at
    // the start.
    const qsizetype at = std::clamp<qsizetype>(Pos, 0, m_buffer.length());
    const bool startsAt = hasSelection() && std::min(m_caret, m_anchor) == at;
    const TVxTextChange change = replaceRaw(at, 0, Text, false);
    // An empty Text changes nothing, so no signal is emitted.
    if (change.Added == 0)
        return;
    // The selection's start sat at Pos and stayed there; it follows its text instead.
    if (startsAt) {
        qsizetype &start = m_caret < m_anchor ? m_caret : m_anchor;
        start += change.Added;
    }
    notify(before, true);
}

bool TMemo::Modified() const
{
    return m_buffer.isModified();
}

void TMemo::SetModified(bool Value)
{
    // No text changes here, so notify emits modificationChanged only when the flag actually flips.
    const TState before = state();
    m_buffer.setModified(Value);
    notify(before, false);
}

bool TMemo::isReadOnly() const
{
    return m_readOnly;
}

void TMemo::setReadOnly(bool Value)
{
    if (Value == m_readOnly)
        return;
    m_readOnly = Value;
    // A read-only editor takes no input method, so composition cannot start in it.
    setAttribute(Qt::WA_InputMethodEnabled, !Value);
    // Text still being composed could never be committed now.
    if (Value && !m_preedit.isEmpty()) {
        QGuiApplication::inputMethod()->reset();
        dropPreedit();
    }
    viewport()->update();
    // The ReadOnlyChange event is sent synchronously to the widget itself.
    QEvent changed(QEvent::ReadOnlyChange);
    QCoreApplication::sendEvent(this, &changed);
}

bool TMemo::WordWrapEx() const
{
    return m_wordWrap;
}

void TMemo::SetWordWrapEx(bool Value)
{
    const bool changed = Value != m_wordWrap;
    m_wordWrap = Value;
    // The vertical bar always shows; the horizontal one shows only when lines are not wrapped, and
    // it goes back to 0 when wrapping starts.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    if (Value)
        horizontalScrollBar()->setValue(0);
    updateWrapWidth();
    // Rows come and go above the caret: its line stays in the window.
    if (changed)
        ensureCaretVisible();
}

bool TMemo::isUndoAvailable() const
{
    return m_buffer.isUndoAvailable();
}

bool TMemo::isRedoAvailable() const
{
    return m_buffer.isRedoAvailable();
}

int TMemo::lineCount() const
{
    return int(m_buffer.lineCount());
}

int TMemo::caretLine() const
{
    return int(m_buffer.lineOfPosition(m_caret));
}

int TMemo::caretColumn() const
{
    // The column counts QChar units from the start of the caret's text line, not from the start of
    // its wrapped row.
    return int(m_caret - m_buffer.lineStart(m_buffer.lineOfPosition(m_caret)));
}

bool TMemo::find(const QString &What, const TSearchOptions &Options)
{
    // Searching down starts from the selection's end and searching up from its start, so a
    // repeated find moves past the match it has already selected.
    const qsizetype from = Options.Down ? std::max(m_caret, m_anchor) : std::min(m_caret, m_anchor);
    const qsizetype hit = FindText(m_buffer, What, from, Options);
    // When nothing is found, the selection and scroll position stay as they were.
    if (hit < 0)
        return false;
    select(hit, hit + What.size());
    ensureCaretVisible();
    return true;
}

bool TMemo::selectionIs(const QString &What, const TSearchOptions &Options) const
{
    const qsizetype start = std::min(m_caret, m_anchor);
    // The length is compared first, so IsMatchAt runs only when the selection is exactly as long
    // as What.
    return std::max(m_caret, m_anchor) - start == What.size()
        && IsMatchAt(m_buffer, What, start, Options);
}

// Returns an empty rect when the character's row lies off the window. rowTop returns int's minimum
// for rows further away, and the other two tests cover rows that are only partly outside.
QRect TMemo::characterRect(int Pos) const
{
    const qsizetype pos = std::clamp<qsizetype>(Pos, 0, m_buffer.length());
    const TVxMemoRow row = rowOfPosition(pos);
    const int top = rowTop(row);
    if (top == std::numeric_limits<int>::min() || top >= viewport()->height()
        || top + m_layout.lineHeight() <= 0)
        return {};
    const qsizetype column = pos - m_buffer.lineStart(row.Line);
    const qsizetype pieceStart = m_layout.pieceStart(row.Line, row.Piece);
    const QTextLayout *lay = m_layout.layout(row.piece());
    const QTextLine textLine = lay->lineAt(row.Row);
    // Text being composed at the caret pushes what follows it in its piece.
    const int shown = int(column - pieceStart)
        + (pos > m_caret && row.piece() == m_layout.preeditPiece() ? int(m_preedit.size()) : 0);
    // In right-to-left text the next character lies to the left.
    qreal x = textLine.cursorToX(shown);
    // At a line's end there is no next character, so the rect gets an average character's width.
    qreal width = QFontMetricsF(font()).averageCharWidth();
    if (column < m_buffer.lineLength(row.Line)) {
        const qreal next = textLine.cursorToX(lay->nextCursorPosition(shown));
        width = std::abs(next - x);
        x = std::min(x, next);
    }
    const qreal left = Margin - horizontalScrollBar()->value() + x;
    // The width never drops below 1 pixel, so the rect is never empty for a visible position.
    return QRectF(left, top, std::max<qreal>(1, width), m_layout.lineHeight()).toAlignedRect();
}

int TMemo::positionAt(QPoint ViewportPoint) const
{
    return int(hitTest(ViewportPoint, QTextLine::CursorBetweenCharacters));
}

// Returns the half-open range of the row holding Pos. A line's last row also takes in the line
// break when a line follows it. For example, an unwrapped "abc" followed by another line gives {0,
// 4}.
std::pair<int, int> TMemo::rowRange(int Pos) const
{
    const TVxMemoRow row = rowOfPosition(std::clamp<qsizetype>(Pos, 0, m_buffer.length()));
    const qsizetype lineStart = m_buffer.lineStart(row.Line);
    const TVxMemoRow next = m_layout.stepRows(row, 1);
    qsizetype end = lineStart + m_buffer.lineLength(row.Line);
    // next != row covers the text's last row, where stepping one row further stays put.
    if (next.Line == row.Line && next != row)
        end = lineStart + m_layout.rowStartColumn(next);
    else if (row.Line + 1 < m_buffer.lineCount())
        ++end;
    return { int(lineStart + m_layout.rowStartColumn(row)), int(end) };
}

qsizetype TMemo::laidOutCharacters() const
{
    return m_layout.laidOutCharacters();
}

qsizetype TMemo::heldLayoutCharacters() const
{
    return m_layout.heldCharacters();
}

// Vertical part: a caret above the window becomes the top row, or is placed by jumpTop if it is a
// window or more away. A caret below the window is handled by distance, with rowsBetween counting
// no further than its limit.
void TMemo::ensureCaretVisible()
{
    const TVxMemoRow caret = caretRow();
    const qsizetype rows = visibleRows();
    // A far jump shows the caret a third down the window, but never empty room after the end.
    const auto jumpTop
        = [&] { return std::min(m_layout.stepRows(caret, -rows / 3), lastPageTop()); };
    if (caret < m_top) {
        const bool far = m_layout.rowsBetween(caret, m_top, rows) >= rows;
        setTop(far ? jumpTop() : caret);
    } else {
        // For example, with 30 visible rows: a caret 45 rows below the top becomes the bottom row
        // (the top is the caret minus 29), and one 70 rows below sits 10 rows down the window.
        const qsizetype below = m_layout.rowsBetween(m_top, caret, 2 * rows);
        if (below >= 2 * rows)
            setTop(jumpTop());
        else if (below >= rows)
            setTop(m_layout.stepRows(caret, -(rows - 1)));
    }
    // Wrapped text never scrolls sideways, so the horizontal part is skipped.
    if (m_layout.wraps())
        return;
    // Room for the character after the caret too, so the caret never sits on the edge.
    const int x = int(std::lround(caretX()));
    const int room = int(std::ceil(QFontMetricsF(font()).averageCharWidth()));
    const int width = viewport()->width() - 2 * Margin;
    // The bar's range is refreshed before it is used, because setValue clamps to the maximum and a
    // stale maximum would stop the scroll short.
    updateScrollBars();
    QScrollBar *bar = horizontalScrollBar();
    // x is measured in text coordinates without the margin, the same units as the bar's value.
    if (x < bar->value())
        bar->setValue(x);
    else if (x + room > bar->value() + width)
        bar->setValue(x + room - width);
}

void TMemo::undo()
{
    undoOrRedo(false);
}

void TMemo::redo()
{
    undoOrRedo(true);
}

void TMemo::cut()
{
    // Copies first, so the text is on the clipboard before it is removed.
    if (m_readOnly || !hasSelection())
        return;
    copy();
    removeSelectedText();
}

void TMemo::copy()
{
    if (!hasSelection())
        return;
    // Each editor makes its mark once, at its first copy, and reuses it afterwards.
    if (m_copyMark.isEmpty())
        m_copyMark = NewCopyMark();
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto *data = new QMimeData;
    data->setText(SelText());
    data->setData(CopyMarkFormat, m_copyMark);
    QGuiApplication::clipboard()->setMimeData(data);
}

bool TMemo::OwnsClipboard() const
{
    // Only a clipboard this process owns is looked into: anything else is another program's
    // copy, and asking it for its formats would be a round trip that can block.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // True only while the clipboard holds this editor's own copy. Another editor in the same
    // process has a different mark, so its copy returns false.
    if (m_copyMark.isEmpty() || !clipboard->ownsClipboard())
        return false;
    const QMimeData *data = clipboard->mimeData();
    return data && data->data(CopyMarkFormat) == m_copyMark;
}

void TMemo::paste()
{
    if (m_readOnly)
        return;
    // Read-only is checked again because the text may arrive later. The text replaces whatever is
    // selected at the time it arrives.
    const auto insert = [this](const QString &text) {
        if (!m_readOnly && !text.isEmpty())
            edit(SelStart(), SelLength(), text, false);
    };
    // The program's reader never waits on the clipboard's owner: the text comes later.
    if (AppClipboard)
        AppClipboard->ReadText(this, insert);
    else
        insert(QGuiApplication::clipboard()->text());
}

void TMemo::selectAll()
{
    select(0, m_buffer.length());
    // On platforms with a primary selection, the selected text is offered there as well.
    userSelected();
}

void TMemo::removeSelectedText()
{
    if (!m_readOnly && hasSelection())
        edit(SelStart(), SelLength(), {}, false);
}

TMemo::TState TMemo::state() const
{
    return { m_caret, m_anchor, m_buffer.isModified(), m_buffer.isUndoAvailable() };
}

// Emits each signal only when its part of the state differs from Before. For example, if the caret
// moves from 3 to 5 with no selection before or after, the widget emits cursorPositionChanged but
// not selectionChanged.
void TMemo::notify(const TState &Before, bool TextChanged)
{
    const TState now = state();
    // The input method's candidate window follows the caret.
    if (TextChanged || now.Caret != Before.Caret || now.Anchor != Before.Anchor)
        updateMicroFocus();
    if (TextChanged)
        Q_EMIT textChanged();
    if (now.Modified != Before.Modified)
        Q_EMIT modificationChanged(now.Modified);
    if (now.UndoAvailable != Before.UndoAvailable)
        Q_EMIT undoAvailable(now.UndoAvailable);
    if (now.Caret != Before.Caret)
        Q_EMIT cursorPositionChanged();
    const bool had = Before.Caret != Before.Anchor;
    const bool has = now.Caret != now.Anchor;
    // selectionChanged needs a selection before or after, and its bounds must differ. Reversing
    // the direction of a selection over the same text does not emit it.
    if ((had || has)
        && (std::min(now.Caret, now.Anchor) != std::min(Before.Caret, Before.Anchor)
            || std::max(now.Caret, now.Anchor) != std::max(Before.Caret, Before.Anchor)))
        Q_EMIT selectionChanged();
    if (had != has)
        Q_EMIT copyAvailable(has);
}

TVxTextChange TMemo::replaceRaw(qsizetype Pos, qsizetype Len, const QString &Text, bool Typed)
{
    // The line count is read before the replace so that textReplaced can work out how many lines
    // came or went.
    const qsizetype oldLines = m_buffer.lineCount();
    const TVxTextChange change = m_buffer.replace(Pos, Len, Text, Typed);
    // A replace that neither removed nor added anything skips all the layout and scroll work.
    if (change.Removed != 0 || change.Added != 0)
        textReplaced(change, oldLines);
    return change;
}

void TMemo::textReplaced(const TVxTextChange &Change, qsizetype OldLineCount)
{
    const qsizetype first = m_buffer.lineOfPosition(Change.Pos);
    const qsizetype newLast = m_buffer.lineOfPosition(Change.Pos + Change.Added);
    const qsizetype delta = m_buffer.lineCount() - OldLineCount;
    m_layout.textReplaced(Change, first, newLast - delta, newLast);
    // Runs of lines the bar counted again: only the changed ones while no line came or went.
    const qsizetype firstChunk = first / BarChunk;
    if (delta == 0) {
        // Only chunks that have already been counted are recounted; the rest stay uncounted until
        // fillBarChunks reaches them.
        const qsizetype lastChunk = std::min(newLast / BarChunk, qsizetype(m_barChunks.size()) - 1);
        for (qsizetype chunk = firstChunk; chunk <= lastChunk; ++chunk)
            m_barChunks[chunk] = barChunkRows(chunk, barCharsPerRow());
    } else if (firstChunk < qsizetype(m_barChunks.size())) {
        // Every count from the first changed chunk on is dropped, because the lines have shifted
        // between chunks.
        m_barChunks.resize(firstChunk);
    }
    // The window keeps showing the same text when lines above it come or go.
    if (first < m_top.Line)
        m_top = { std::max(first, m_top.Line + delta), 0, 0 };

    // Positions at or before the change stay put, positions inside the removed text go to its
    // start, and positions after it move by the net growth. For example, with Pos 10, Removed 4,
    // Added 1: 12 becomes 10 and 20 becomes 17.
    const auto shift = [&Change](qsizetype P) {
        if (P <= Change.Pos)
            return P;
        if (P < Change.Pos + Change.Removed)
            return Change.Pos;
        return P + Change.Added - Change.Removed;
    };
    m_caret = shift(m_caret);
    m_anchor = shift(m_anchor);
    // fillLastPage runs before setTop, so text shortened at its end leaves no empty room under it.
    // setTop then clamps the top and moves the bar to it.
    fillLastPage();
    setTop(m_top);
    updateScrollBars();
    viewport()->update();
    Q_EMIT contentsChange(int(Change.Pos), int(Change.Removed), int(Change.Added));
}

void TMemo::edit(qsizetype Pos, qsizetype Len, const QString &Text, bool Typed)
{
    const TState before = state();
    TVxTextChange change;
    // For example, typing "x" over "abc" selected at 10 removes 3 and inserts 1 at 10, and the
    // caret ends at 11.
    if (Typed && Len > 0 && !Text.isEmpty()) {
        // Typing over a selection: the selection goes in the same undo step as the typing
        // that follows it.
        m_buffer.beginGroup();
        const TVxTextChange removed = replaceRaw(Pos, Len, {}, false);
        change = replaceRaw(Pos, 0, Text, true);
        m_buffer.endGroup();
        // The returned change reports both steps: the removal's length, with the insertion's
        // position and length.
        change.Removed = removed.Removed;
    } else {
        change = replaceRaw(Pos, Len, Text, Typed);
    }
    // A change that did nothing, such as deleting an empty range, leaves the caret alone and emits
    // nothing.
    if (change.Removed == 0 && change.Added == 0)
        return;
    m_caret = change.Pos + change.Added;
    m_anchor = m_caret;
    m_goalX = -1;
    restartBlink();
    ensureCaretVisible();
    notify(before, true);
}

void TMemo::undoOrRedo(bool Redo)
{
    // Read-only blocks undo and redo as well as typing.
    if (m_readOnly)
        return;
    const TState before = state();
    const qsizetype oldLines = m_buffer.lineCount();
    const QList<TVxTextChange> changes = Redo ? m_buffer.redo() : m_buffer.undo();
    if (changes.isEmpty())
        return;
    // The buffer's changes are merged into one so the layout and bar counts are updated once; the
    // caret goes after the last change's new text.
    textReplaced(MergeChanges(changes), oldLines);
    m_caret = changes.last().Pos + changes.last().Added;
    m_anchor = m_caret;
    m_goalX = -1;
    restartBlink();
    ensureCaretVisible();
    notify(before, true);
}

void TMemo::select(qsizetype Anchor, qsizetype Caret, bool KeepX)
{
    const qsizetype length = m_buffer.length();
    Anchor = std::clamp<qsizetype>(Anchor, 0, length);
    Caret = std::clamp<qsizetype>(Caret, 0, length);
    if (!KeepX)
        m_goalX = -1;
    // A call that moves nothing returns before breakMerge, so the buffer's merging is unaffected.
    if (Anchor == m_anchor && Caret == m_caret)
        return;
    const TState before = state();
    m_anchor = Anchor;
    m_caret = Caret;
    // Every real move of the caret or anchor calls breakMerge on the buffer before the signals go
    // out.
    m_buffer.breakMerge();
    restartBlink();
    notify(before, false);
}

void TMemo::moveCaret(qsizetype Pos, bool KeepAnchor, bool KeepX)
{
    // Without KeepAnchor, both ends go to Pos and nothing stays selected.
    select(KeepAnchor ? m_anchor : Pos, Pos, KeepX);
}

void TMemo::userSelected()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(SelText(), QClipboard::Selection);
}

qsizetype TMemo::nextPosition(qsizetype Pos, QTextLayout::CursorMode Mode) const
{
    const qsizetype line = m_buffer.lineOfPosition(Pos);
    const qsizetype start = m_buffer.lineStart(line);
    // At or past the line's end, the step crosses the line break by one position, capped at the
    // text's length; inside the line, the layout steps by Mode.
    if (Pos - start >= m_buffer.lineLength(line))
        return std::min(Pos + 1, m_buffer.length());
    return start + m_layout.nextCursorColumn(line, Pos - start, Mode);
}

qsizetype TMemo::previousPosition(qsizetype Pos, QTextLayout::CursorMode Mode) const
{
    const qsizetype line = m_buffer.lineOfPosition(Pos);
    const qsizetype start = m_buffer.lineStart(line);
    // At a line's start, the step crosses back over the break to the previous line's end; position
    // 0 stays 0.
    if (Pos <= start)
        return std::max<qsizetype>(Pos - 1, 0);
    return start + m_layout.previousCursorColumn(line, Pos - start, Mode);
}

TVxMemoRow TMemo::rowOfPosition(qsizetype Pos) const
{
    const qsizetype line = m_buffer.lineOfPosition(Pos);
    return m_layout.rowOf(line, Pos - m_buffer.lineStart(line));
}

TVxMemoRow TMemo::caretRow() const
{
    return rowOfPosition(m_caret);
}

qreal TMemo::caretX() const
{
    const TVxMemoRow row = caretRow();
    const qsizetype column = m_caret - m_buffer.lineStart(row.Line);
    const qsizetype pieceStart = m_layout.pieceStart(row.Line, row.Piece);
    // x is within the row's layout, relative to its piece, without the margin or the horizontal
    // scroll.
    return m_layout.textLine(row).cursorToX(int(column - pieceStart));
}

qreal TMemo::preeditX() const
{
    if (m_preedit.isEmpty())
        return 0;
    const TVxMemoRow row = caretRow();
    const qsizetype pieceStart = m_layout.pieceStart(row.Line, row.Piece);
    const int column = int(m_caret - m_buffer.lineStart(row.Line) - pieceStart);
    const QTextLine line = m_layout.textLine(row);
    // The distance from the caret to the cursor inside the text being composed.
    return line.cursorToX(column + m_preeditCursor) - line.cursorToX(column);
}

qsizetype TMemo::positionInRow(TVxMemoRow Row, qreal X, QTextLine::CursorPosition Mode) const
{
    const qsizetype column
        = m_layout.pieceStart(Row.Line, Row.Piece) + m_layout.textLine(Row).xToCursor(X, Mode);
    // The column is capped at the row's end, so a click past a wrapped row's end stays on that row
    // and does not land on the next row's first character.
    return m_buffer.lineStart(Row.Line) + std::min(column, m_layout.rowEndColumn(Row));
}

qsizetype TMemo::hitTest(QPoint ViewportPoint, QTextLine::CursorPosition Mode) const
{
    const int lh = m_layout.lineHeight();
    // A point in the top margin or above it counts as row 0. For example, with a line height of
    // 16, y = 40 gives (40 - 4) / 16 = 2 rows below the top.
    const qsizetype rows = std::max(0, (ViewportPoint.y() - Margin) / lh);
    const TVxMemoRow row = m_layout.stepRows(m_top, rows);
    const qreal x = ViewportPoint.x() - Margin + horizontalScrollBar()->value();
    return positionInRow(row, x, Mode);
}

int TMemo::visibleRows() const
{
    // Counts whole rows only, and always at least 1, even when the viewport is shorter than a
    // line.
    return std::max(1, (viewport()->height() - Margin) / m_layout.lineHeight());
}

int TMemo::rowTop(TVxMemoRow Row) const
{
    // Rows further away than this are off the window whatever their exact distance.
    const qsizetype limit = qsizetype(visibleRows()) + 2;
    // For example, with 30 visible rows the limit is 32, and a row 32 or more rows from the top
    // returns int's minimum.
    const qsizetype rows = Row < m_top ? -m_layout.rowsBetween(Row, m_top, limit)
                                       : m_layout.rowsBetween(m_top, Row, limit);
    if (std::abs(rows) >= limit)
        return std::numeric_limits<int>::min();
    return Margin + int(rows) * m_layout.lineHeight();
}

void TMemo::setTop(TVxMemoRow Top)
{
    // Line, piece and row are clamped in that order, each inside the range of the one before it.
    Top.Line = std::clamp<qsizetype>(Top.Line, 0, m_buffer.lineCount() - 1);
    Top.Piece = std::clamp(Top.Piece, 0, m_layout.pieceCount(Top.Line) - 1);
    Top.Row = std::clamp(Top.Row, 0, m_layout.rowCount(Top.piece()) - 1);
    const int value = barValue(Top);
    if (Top == m_top && verticalScrollBar()->value() == value)
        return;
    m_top = Top;
    // The guard stops scrollContentsBy from deriving the top again from the bar's rough value.
    m_syncingBars = true;
    verticalScrollBar()->setValue(value);
    m_syncingBars = false;
    viewport()->update();
    updateMicroFocus(Qt::ImCursorRectangle);
}

TVxMemoRow TMemo::lastPageTop() const
{
    // The row that puts the last row on the window's bottom row.
    return m_layout.stepRows(m_layout.lastRow(), -(visibleRows() - 1));
}

qreal TMemo::barCharsPerRow() const
{
    // An estimate of characters per wrapped row, with the divisor never below 1.
    return m_layout.wrapWidth() / std::max<qreal>(1, QFontMetricsF(font()).averageCharWidth());
}

qsizetype TMemo::barPieceRows(qsizetype Length, qreal CharsPerRow) const
{
    // At least one row, even for empty text. For example, 250 characters at 80 per row gives
    // ceil(3.125) = 4.
    return std::max<qsizetype>(1, qsizetype(std::ceil(qreal(Length) / CharsPerRow)));
}

// Unwrapped, every piece is one bar row. Wrapped, the full pieces and the remainder are each
// estimated. For example, a 2500-character line in 3 pieces of 1000 at 80 per row gives 2 * 13 + 7
// = 33.
qsizetype TMemo::barRows(qsizetype Line, qreal CharsPerRow) const
{
    const int pieces = m_layout.pieceCount(Line);
    if (!m_layout.wraps())
        return pieces;
    const qsizetype full = m_layout.pieceLength();
    const qsizetype rest = m_buffer.lineLength(Line) - (pieces - 1) * full;
    return (pieces - 1) * barPieceRows(full, CharsPerRow) + barPieceRows(rest, CharsPerRow);
}

qsizetype TMemo::barChunkRows(qsizetype Chunk, qreal CharsPerRow) const
{
    // The last chunk may hold fewer than BarChunk lines.
    const qsizetype end = std::min((Chunk + 1) * BarChunk, m_buffer.lineCount());
    qsizetype rows = 0;
    for (qsizetype line = Chunk * BarChunk; line < end; ++line)
        rows += barRows(line, CharsPerRow);
    return rows;
}

void TMemo::fillBarChunks(qsizetype Count, qreal CharsPerRow) const
{
    // Chunks are counted in order and only appended, so the counts stay a prefix of the text's
    // chunks.
    while (qsizetype(m_barChunks.size()) < Count)
        m_barChunks.push_back(barChunkRows(qsizetype(m_barChunks.size()), CharsPerRow));
}

int TMemo::barValue(TVxMemoRow Row) const
{
    const qreal perRow = barCharsPerRow();
    const qsizetype chunk = Row.Line / BarChunk;
    fillBarChunks(chunk, perRow);
    qsizetype rows
        = std::accumulate(m_barChunks.begin(), m_barChunks.begin() + chunk, qsizetype(0));
    for (qsizetype line = chunk * BarChunk; line < Row.Line; ++line)
        rows += barRows(line, perRow);
    if (!m_layout.wraps())
        return int(rows + Row.Piece);
    const int pieces = m_layout.pieceCount(Row.Line);
    const qsizetype full = m_layout.pieceLength();
    const qsizetype length
        = Row.Piece + 1 < pieces ? full : m_buffer.lineLength(Row.Line) - (pieces - 1) * full;
    // The row within a piece is capped at the estimate minus 1, so a row beyond the estimate never
    // reaches the next piece's values.
    return int(rows + Row.Piece * barPieceRows(full, perRow)
               + std::min<qsizetype>(Row.Row, barPieceRows(length, perRow) - 1));
}

// The reverse of barValue: skip whole chunks, then lines, then pieces and rows, clamping at each
// step. The last chunk and the last line are never skipped past, so the result always lies inside
// the text.
TVxMemoRow TMemo::barRow(int Value) const
{
    const qreal perRow = barCharsPerRow();
    const qsizetype lines = m_buffer.lineCount();
    fillBarChunks((lines + BarChunk - 1) / BarChunk, perRow);
    qsizetype left = Value;
    qsizetype line = 0;
    for (qsizetype chunk = 0; chunk + 1 < qsizetype(m_barChunks.size()); ++chunk) {
        if (left < m_barChunks[chunk])
            break;
        left -= m_barChunks[chunk];
        line += BarChunk;
    }
    for (; line + 1 < lines; ++line) {
        const qsizetype rows = barRows(line, perRow);
        if (left < rows)
            break;
        left -= rows;
    }
    const int pieces = m_layout.pieceCount(line);
    if (!m_layout.wraps())
        return { line, int(std::min<qsizetype>(left, pieces - 1)), 0 };
    const qsizetype full = m_layout.pieceLength();
    const qsizetype fullRows = barPieceRows(full, perRow);
    const int piece = int(std::min<qsizetype>(left / fullRows, pieces - 1));
    left -= piece * fullRows;
    const qsizetype length
        = piece + 1 < pieces ? full : m_buffer.lineLength(line) - (pieces - 1) * full;
    return { line, piece, int(std::min(left, barPieceRows(length, perRow) - 1)) };
}

void TMemo::scrollRows(qsizetype Count)
{
    TVxMemoRow top = m_layout.stepRows(m_top, Count);
    // Scrolling down stops once the last row is at the bottom of the window.
    if (Count > 0)
        top = std::max(m_top, std::min(top, lastPageTop()));
    setTop(top);
}

void TMemo::fillLastPage()
{
    // Only a window within a page of the end can show empty room below the text.
    if (m_top.Line + visibleRows() < m_buffer.lineCount())
        return;
    const TVxMemoRow top = lastPageTop();
    if (top < m_top)
        m_top = top;
}

void TMemo::updateScrollBars()
{
    m_syncingBars = true;
    QScrollBar *vbar = verticalScrollBar();
    // The bar ends where the last page starts, so a text that fits leaves nothing to scroll.
    vbar->setRange(0, barValue(lastPageTop()));
    vbar->setPageStep(visibleRows());
    vbar->setSingleStep(1);
    vbar->setValue(barValue(m_top));
    QScrollBar *hbar = horizontalScrollBar();
    const int width = viewport()->width();
    // The caret after the widest line's last character needs room too.
    const qreal charWidth = QFontMetricsF(font()).averageCharWidth();
    // The widest row is remembered, so paintEvent can tell when newly laid-out rows are wider.
    m_barWidest = m_layout.widestRow();
    if (m_layout.wraps())
        hbar->setRange(0, 0);
    else
        hbar->setRange(0,
                       std::max(0, int(std::ceil(m_barWidest + charWidth)) + 2 * Margin - width));
    hbar->setPageStep(std::max(1, width));
    hbar->setSingleStep(std::max(1, int(charWidth * 2)));
    m_syncingBars = false;
}

void TMemo::updateWrapWidth()
{
    const int width = viewport()->width() - 2 * Margin;
    // The window keeps showing the same text at its top while rows and pieces change.
    const qsizetype topColumn = m_layout.rowStartColumn(m_top);
    // Wrapping never goes below 16 pixels; a width of 0 turns wrapping off. When the layout
    // changes, the top row is found again from the column it started at.
    if (m_layout.setWrapWidth(m_wordWrap ? std::max(Margin * 4, width) : 0))
        m_top = m_layout.rowOf(m_top.Line, topColumn);
    // The estimates depend on characters per row, which depends on the width, so all chunk counts
    // are dropped.
    m_barChunks.clear();
    fillLastPage();
    setTop(m_top);
    updateScrollBars();
    viewport()->update();
}

void TMemo::restartBlink()
{
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // Each phase lasts half the flash time. A flash time below 2, or no focus, stops the timer and
    // leaves the caret shown.
    if (hasFocus() && flash >= 2)
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
    viewport()->update();
}

// Walks pieces from the top row's piece until the window is full. It draws each piece with its
// part of the selection, the selected line break and the caret. Then it tells the layout which
// pieces to keep.
void TMemo::paintEvent(QPaintEvent *e)
{
    Q_UNUSED(e)
    QPainter painter(viewport());
    const QPalette pal = palette();
    const QRect area = viewport()->rect();
    painter.fillRect(area, pal.brush(QPalette::Base));
    // A row above the window's top row would show its last pixels in the margin.
    painter.setClipRect(area.adjusted(0, Margin, 0, 0));

    // The selection stays visible without the focus: the spoken word is selected in an
    // editor the user is not typing in.
    const bool focused = hasFocus();
    QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
        : focused                             ? QPalette::Active
                                              : QPalette::Inactive;
    // Where a palette gives Highlight the same colour as Base in this group, the Active colours
    // keep the selection visible.
    if (pal.color(group, QPalette::Highlight) == pal.color(group, QPalette::Base))
        group = QPalette::Active;
    QTextCharFormat selected;
    selected.setBackground(pal.brush(group, QPalette::Highlight));
    selected.setForeground(pal.brush(group, QPalette::HighlightedText));
    painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));

    const qsizetype selStart = std::min(m_caret, m_anchor);
    const qsizetype selEnd = std::max(m_caret, m_anchor);
    const qsizetype caretLine = m_buffer.lineOfPosition(m_caret);
    const qsizetype caretColumn = m_caret - m_buffer.lineStart(caretLine);
    const TVxMemoPiece caretPiece { caretLine, m_layout.pieceOfColumn(caretLine, caretColumn) };
    const int caretInPiece = int(caretColumn - m_layout.pieceStart(caretLine, caretPiece.Piece));
    const bool drawCaret = focused && m_caretShown && isEnabled();
    const int caretWidth = std::max(1, style()->pixelMetric(QStyle::PM_TextCursorWidth));
    const int lh = m_layout.lineHeight();
    const qreal left = Margin - horizontalScrollBar()->value();
    const qreal breakWidth = QFontMetricsF(font()).horizontalAdvance(u' ');
    const int preeditLength = int(m_preedit.size());

    // y starts above the margin by the top row's offset in its piece. For example, row 2 with a
    // line height of 16 gives y = 4 - 32 = -28, and the clip hides rows 0 and 1.
    qreal y = Margin - qreal(m_top.Row) * lh;
    TVxMemoPiece at = m_top.piece();
    TVxMemoPiece last = at;
    // start is the text position where the current piece begins, advanced at the end of each pass.
    qsizetype start = m_buffer.lineStart(at.Line) + m_layout.pieceStart(at.Line, at.Piece);
    while (at.Line < m_buffer.lineCount() && y < area.height()) {
        const qsizetype lineStart = m_buffer.lineStart(at.Line);
        const bool lastPiece = at.Piece + 1 == m_layout.pieceCount(at.Line);
        const qsizetype end = lineStart + m_layout.pieceEnd(at.Line, at.Piece);
        QTextLayout *lay = m_layout.layout(at);
        QList<QTextLayout::FormatRange> selections;
        if (selStart < end && selEnd > start) {
            int from = int(std::max(selStart, start) - start);
            int to = int(std::min(selEnd, end) - start);
            // The text being composed sits inside the piece and pushes what follows.
            if (at == caretPiece && preeditLength > 0) {
                // For example, with the caret at 5 in the piece and 2 composed characters, a
                // selection 3..8 is drawn as 3..10.
                from += from >= caretInPiece ? preeditLength : 0;
                to += to > caretInPiece ? preeditLength : 0;
            }
            selections.append({ from, to - from, selected });
        }
        lay->draw(&painter, QPointF(left, y), selections, area);
        // A selected line break shows as a space's width after the line.
        if (lastPiece && selStart <= end && selEnd > end) {
            const QTextLine row = lay->lineAt(lay->lineCount() - 1);
            painter.fillRect(QRectF(left + row.naturalTextWidth(), y + row.y(), breakWidth, lh),
                             selected.background());
        }
        if (at == caretPiece && drawCaret)
            lay->drawCursor(&painter, QPointF(left, y), caretInPiece + m_preeditCursor, caretWidth);
        // A piece with no laid-out lines still advances one row.
        y += qreal(std::max(1, lay->lineCount())) * lh;
        last = at;
        if (lastPiece) {
            at = { at.Line + 1, 0 };
            // Moving to the next line skips its line-break character; the next piece of the same
            // line starts right at end.
            start = end + 1;
        } else {
            ++at.Piece;
            start = end;
        }
    }
    // Deep inside a long line, its neighbouring pieces are what scrolling comes to next.
    const TVxMemoPiece keepFrom = m_top.Piece > 0
        ? TVxMemoPiece { m_top.Line, std::max(0, m_top.Piece - KeptPieces) }
        : TVxMemoPiece { m_top.Line - KeptLines, 0 };
    // Unless the last drawn piece is its line's last piece, pieces after it are kept; otherwise
    // KeptLines whole lines after it are kept.
    const TVxMemoPiece keepTo = last.Piece + 1 < m_layout.pieceCount(last.Line)
        ? TVxMemoPiece { last.Line, last.Piece + KeptPieces }
        : TVxMemoPiece { last.Line + KeptLines, std::numeric_limits<int>::max() };
    // The last page too: the scroll bar's length is measured there at every edit.
    m_layout.keepOnly(keepFrom, keepTo, caretPiece, lastPageTop().piece());
    // Unwrapped painting can lay out rows wider than the last measured widest row, which stretches
    // the horizontal bar's range.
    if (!m_layout.wraps() && m_layout.widestRow() > m_barWidest)
        updateScrollBars();
}

void TMemo::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A new width can change wrapping, pieces and bar estimates.
    updateWrapWidth();
}

void TMemo::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
}

void TMemo::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    // Focus lost to a popup comes back, so the text being composed stays; any other focus loss
    // commits it.
    if (e->reason() != Qt::PopupFocusReason)
        commitPreedit();
    m_blinkTimer.stop();
    viewport()->update();
}

void TMemo::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    switch (e->type()) {
    case QEvent::FontChange:
        // The layout gets the new font first, and then the rows and bars are rebuilt for it.
        m_layout.setFont(font());
        updateWrapWidth();
        break;
    case QEvent::StyleChange:
        // A style change can change the viewport's width, so the wrap is redone.
        updateWrapWidth();
        break;
    case QEvent::PaletteChange:
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

void TMemo::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_blinkTimer.timerId()) {
        // Only a full-width band at the caret's row is repainted, and nothing is repainted when
        // the caret is off the window.
        m_caretShown = !m_caretShown;
        const QRect caret = characterRect(int(m_caret));
        if (!caret.isEmpty())
            viewport()->update(0, caret.y(), viewport()->width(), caret.height());
    } else if (e->timerId() == m_dragTimer.timerId()) {
        const QRect area = viewport()->rect();
        if (m_dragPoint.y() < area.top())
            scrollRows(-1);
        else if (m_dragPoint.y() > area.bottom())
            scrollRows(1);
        QScrollBar *hbar = horizontalScrollBar();
        if (m_dragPoint.x() < area.left())
            hbar->setValue(hbar->value() - hbar->singleStep());
        else if (m_dragPoint.x() > area.right())
            hbar->setValue(hbar->value() + hbar->singleStep());
        dragTo(m_dragPoint);
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

void TMemo::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx)
    const QScrollBar *bar = verticalScrollBar();
    // Only scrolls made by the user move the top here; scrolls the code makes while m_syncingBars
    // is on keep their exact m_top.
    if (!m_syncingBars && dy != 0) {
        // Rows are counted roughly off the window: the bar's end is the last page exactly.
        m_top = bar->value() >= bar->maximum() ? lastPageTop() : barRow(bar->value());
        m_top.Row = std::min(m_top.Row, m_layout.rowCount(m_top.piece()) - 1);
    }
    viewport()->update();
    updateMicroFocus(Qt::ImCursorRectangle);
}
