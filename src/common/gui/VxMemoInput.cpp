// The document editor's keyboard, mouse and input method handling.

#include "VxClipText.h"
#include "VxMemo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds between the timer ticks that keep scrolling while a drag holds the mouse outside
// the viewport. dragTo starts the timer when the point leaves the viewport and stops it when the
// point comes back; a mouse release stops it too.
constexpr int DragScrollInterval = 50;

// A row is one on-screen row of a wrapped or cut line, and a line runs between line breaks of the
// text. So StartOfRow and StartOfLine part ways once a line wraps or is cut into pieces.
enum class TMove {
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    StartOfRow,
    EndOfRow,
    StartOfLine,
    EndOfLine,
    StartOfDocument,
    EndOfDocument,
    NextRow,
    PreviousRow,
    NextPage,
    PreviousPage,
};

// One platform key binding and the caret move it makes. Select keeps the anchor, so the move
// extends the selection rather than collapsing it.
struct TMoveKey
{
    QKeySequence::StandardKey Key;
    TMove Move;
    bool Select;
};

// Each move is listed twice, once plain and once with Select. Qt's "line" keys map to rows and its
// "block" keys map to lines. handleMoveKey acts on the first matching entry, and IsEditorKey
// claims any key that matches here, even in a read-only editor.
constexpr TMoveKey MoveKeys[] = {
    { QKeySequence::MoveToNextChar, TMove::NextChar, false },
    { QKeySequence::MoveToPreviousChar, TMove::PreviousChar, false },
    { QKeySequence::MoveToNextWord, TMove::NextWord, false },
    { QKeySequence::MoveToPreviousWord, TMove::PreviousWord, false },
    { QKeySequence::MoveToStartOfLine, TMove::StartOfRow, false },
    { QKeySequence::MoveToEndOfLine, TMove::EndOfRow, false },
    { QKeySequence::MoveToStartOfBlock, TMove::StartOfLine, false },
    { QKeySequence::MoveToEndOfBlock, TMove::EndOfLine, false },
    { QKeySequence::MoveToStartOfDocument, TMove::StartOfDocument, false },
    { QKeySequence::MoveToEndOfDocument, TMove::EndOfDocument, false },
    { QKeySequence::MoveToNextLine, TMove::NextRow, false },
    { QKeySequence::MoveToPreviousLine, TMove::PreviousRow, false },
    { QKeySequence::MoveToNextPage, TMove::NextPage, false },
    { QKeySequence::MoveToPreviousPage, TMove::PreviousPage, false },
    { QKeySequence::SelectNextChar, TMove::NextChar, true },
    { QKeySequence::SelectPreviousChar, TMove::PreviousChar, true },
    { QKeySequence::SelectNextWord, TMove::NextWord, true },
    { QKeySequence::SelectPreviousWord, TMove::PreviousWord, true },
    { QKeySequence::SelectStartOfLine, TMove::StartOfRow, true },
    { QKeySequence::SelectEndOfLine, TMove::EndOfRow, true },
    { QKeySequence::SelectStartOfBlock, TMove::StartOfLine, true },
    { QKeySequence::SelectEndOfBlock, TMove::EndOfLine, true },
    { QKeySequence::SelectStartOfDocument, TMove::StartOfDocument, true },
    { QKeySequence::SelectEndOfDocument, TMove::EndOfDocument, true },
    { QKeySequence::SelectNextLine, TMove::NextRow, true },
    { QKeySequence::SelectPreviousLine, TMove::PreviousRow, true },
    { QKeySequence::SelectNextPage, TMove::NextPage, true },
    { QKeySequence::SelectPreviousPage, TMove::PreviousPage, true },
};

// Keys an editable editor claims over the window's shortcuts in IsEditorKey; handleEditKey carries
// each of them out.
constexpr QKeySequence::StandardKey EditKeys[] = {
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::Cut,
    QKeySequence::Copy,
    QKeySequence::Paste,
    QKeySequence::SelectAll,
    QKeySequence::Delete,
    QKeySequence::Backspace,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteEndOfLine,
    QKeySequence::DeleteCompleteLine,
    QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
};

// Text a key types: printable characters (a tab too), not a shortcut's control characters.
QString TypedText(const QKeyEvent *e)
{
    // Alt and Ctrl keys are the window's (menus, shortcuts); Ctrl+Alt together is how some
    // keyboards reach their third level, which types.
    const Qt::KeyboardModifiers mods
        = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Shift is not checked, so Shift+a still types "A". Ctrl+A yields no text. Ctrl+Alt+Q passes
    // on to the text check.
    if (mods != Qt::NoModifier && mods != (Qt::ControlModifier | Qt::AltModifier))
        return {};
    const QString text = e->text();
    if (text.isEmpty())
        return {};
    // A character outside the basic plane arrives as two surrogate code units, and neither half
    // counts as printable alone, so surrogates are let through one by one.
    for (const QChar c : text) {
        if (!c.isPrint() && c != u'\t' && !c.isSurrogate())
            return {};
    }
    return text;
}

bool IsEnterKey(const QKeyEvent *e)
{
    // Shift and the keypad flag are ignored, so Shift+Enter and keypad Enter count as Enter. With
    // Ctrl, Alt or Meta held, Enter is not an Enter key here.
    const Qt::KeyboardModifiers extra = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && extra == Qt::NoModifier;
}

// Keys the editor handles itself. A read-only editor leaves typing keys to the window's
// shortcuts and keeps only moving, selecting and copying.
bool IsEditorKey(QKeyEvent *e, bool ReadOnly)
{
    // Move and select keys belong to the editor even when it is read-only. Apart from these, a
    // read-only editor claims only Copy and Select All: never Enter, typed text or deletions.
    for (const TMoveKey &k : MoveKeys) {
        if (e->matches(k.Key))
            return true;
    }
    if (ReadOnly)
        return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll);
    if (IsEnterKey(e) || !TypedText(e).isEmpty())
        return true;
    return std::any_of(std::begin(EditKeys), std::end(EditKeys),
                       [e](QKeySequence::StandardKey Key) { return e->matches(Key); });
}

// Whether Key is the shortcut of an enabled action of Window.
bool IsWindowActionKey(const QWidget *Window, const QKeyEvent *Key)
{
    // The exact key combination pressed must be one of the action's shortcuts. Actions with
    // WidgetShortcut context are skipped, since they fire only when their own widget has focus.
    const QKeySequence pressed(Key->keyCombination());
    const QList<QAction *> actions = Window->actions();
    return std::any_of(actions.cbegin(), actions.cend(), [&pressed](const QAction *Action) {
        return Action->isEnabled() && Action->shortcutContext() != Qt::WidgetShortcut
            && Action->shortcuts().contains(pressed);
    });
}

} // namespace

// Positions given to the input method count from the start of the caret's piece, except
// ImAbsolutePosition, which counts from the start of the text. Example: with the caret at column
// 10 of a short line that starts at 100, from is 100, ImCursorPosition is 10 and
// ImAbsolutePosition is 110.
QVariant TMemo::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    // The text around the caret is its piece of the line: all of a line of usual length, and
    // never the whole of a long one at every move of the caret.
    const qsizetype line = m_buffer.lineOfPosition(m_caret);
    const qsizetype lineStart = m_buffer.lineStart(line);
    const int piece = m_layout.pieceOfColumn(line, m_caret - lineStart);
    const qsizetype from = lineStart + m_layout.pieceStart(line, piece);
    const qsizetype to = lineStart + m_layout.pieceEnd(line, piece);
    // Rectangles are answered in widget coordinates, so the viewport's offset inside the scroll
    // area is added to the character rectangle.
    const QPoint offset = viewport()->pos();
    switch (Query) {
    case Qt::ImEnabled:
        return isEnabled() && !m_readOnly;
    case Qt::ImReadOnly:
        return m_readOnly;
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
        const QRect r = characterRect(int(Query == Qt::ImCursorRectangle ? m_caret : m_anchor));
        // Only the caret's rectangle is shifted right, by preeditX() rounded to whole pixels. The
        // anchor rectangle stays at the anchor character.
        const int composed = Query == Qt::ImCursorRectangle ? int(std::lround(preeditX())) : 0;
        return QRect(r.topLeft() + offset + QPoint(composed, 0), QSize(1, r.height()));
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(m_caret - from);
    case Qt::ImAnchorPosition:
        // When a selection spans pieces, the anchor can lie outside the caret's piece, so it is
        // clamped to the piece's ends. Example: with the piece from 4096 to 6200 and the anchor at
        // 10, the reply is 0.
        return int(std::clamp<qsizetype>(m_anchor - from, 0, to - from));
    case Qt::ImAbsolutePosition:
        return int(m_caret);
    case Qt::ImSurroundingText:
        return m_buffer.mid(from, to - from);
    case Qt::ImTextBeforeCursor:
        return m_buffer.mid(from, m_caret - from);
    case Qt::ImTextAfterCursor:
        return m_buffer.mid(m_caret, to - m_caret);
    case Qt::ImCurrentSelection:
        return SelText();
    case Qt::ImMaximumTextLength:
        // The editor sets no limit on the length of its text.
        return std::numeric_limits<int>::max();
    case Qt::ImHints:
        // The multi-line hint is always added, because Enter inserts line breaks here.
        return int(inputMethodHints() | Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(Query);
    }
}

// m_goalX holds the caret's x across vertical moves. A short row crossed on the way then does not
// pull later rows to its width. inputMethodEvent resets it to -1, and the next vertical move
// records the caret's current x.
void TMemo::moveRows(qsizetype Count, bool KeepAnchor)
{
    const TVxMemoRow from = caretRow();
    if (m_goalX < 0)
        m_goalX = caretX();
    const TVxMemoRow to = m_layout.stepRows(from, Count);
    qsizetype pos = positionInRow(to, m_goalX, QTextLine::CursorBetweenCharacters);
    // Past the first or last row the caret goes to the start or end of the text.
    if (to == from)
        pos = Count < 0 ? 0 : m_buffer.length();
    moveCaret(pos, KeepAnchor, true);
}

// Returns [begin, end) of the boundary span around Pos. In "foo bar", Pos 5 gives (4, 7), and Pos
// 3, on the space, gives (3, 4), the space alone. At the piece's end there is no next boundary, so
// the range is empty at Pos.
std::pair<qsizetype, qsizetype> TMemo::wordAt(qsizetype Pos) const
{
    // Words are looked for in the piece of the line around Pos: pieces are cut between words
    // where words are of any usual length.
    const qsizetype line = m_buffer.lineOfPosition(Pos);
    const int piece = m_layout.pieceOfColumn(line, Pos - m_buffer.lineStart(line));
    const qsizetype start = m_buffer.lineStart(line) + m_layout.pieceStart(line, piece);
    const QString text
        = m_buffer.mid(start, m_buffer.lineStart(line) + m_layout.pieceEnd(line, piece) - start);
    const int column = int(Pos - start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(column);
    qsizetype end = finder.toNextBoundary();
    if (end < 0)
        end = column;
    finder.setPosition(column);
    qsizetype begin = finder.isAtBoundary() ? column : finder.toPreviousBoundary();
    if (begin < 0)
        begin = column;
    return { start + begin, start + end };
}

// The range takes the line's break with it, except on the last line, which has none. In "ab\ncd",
// Pos 1 gives (0, 3) and Pos 4 gives (3, 5).
std::pair<qsizetype, qsizetype> TMemo::lineAt(qsizetype Pos) const
{
    const qsizetype line = m_buffer.lineOfPosition(Pos);
    const qsizetype start = m_buffer.lineStart(line);
    const bool hasBreak = line + 1 < m_buffer.lineCount();
    return { start, start + m_buffer.lineLength(line) + (hasBreak ? 1 : 0) };
}

void TMemo::selectLineAt(qsizetype Pos)
{
    const auto [start, end] = lineAt(Pos);
    select(start, end);
}

// Returns false when no move key matches, so keyPressEvent goes on to handleEditKey. The
// right-to-left test uses the layout of the piece that holds the caret's row.
bool TMemo::handleMoveKey(QKeyEvent *e)
{
    const auto found = std::find_if(std::begin(MoveKeys), std::end(MoveKeys),
                                    [e](const TMoveKey &k) { return e->matches(k.Key); });
    if (found == std::end(MoveKeys))
        return false;
    const bool keep = found->Select;
    const TVxMemoRow row = caretRow();
    const qsizetype lineStart = m_buffer.lineStart(row.Line);
    TMove move = found->Move;
    // In a right-to-left line the arrow keys go the way the text runs on screen.
    if (m_layout.layout(row.piece())->text().isRightToLeft()) {
        switch (move) {
        case TMove::NextChar:
            move = TMove::PreviousChar;
            break;
        case TMove::PreviousChar:
            move = TMove::NextChar;
            break;
        case TMove::NextWord:
            move = TMove::PreviousWord;
            break;
        case TMove::PreviousWord:
            move = TMove::NextWord;
            break;
        default:
            break;
        }
    }
    switch (move) {
    case TMove::NextChar:
        // With a selection and no Shift, Right and Left collapse the selection to its later or
        // earlier end instead of moving one character from the caret. Word moves below do not do
        // this.
        moveCaret(hasSelection() && !keep ? std::max(m_caret, m_anchor)
                                          : nextPosition(m_caret, QTextLayout::SkipCharacters),
                  keep);
        break;
    case TMove::PreviousChar:
        moveCaret(hasSelection() && !keep ? std::min(m_caret, m_anchor)
                                          : previousPosition(m_caret, QTextLayout::SkipCharacters),
                  keep);
        break;
    case TMove::NextWord:
        moveCaret(nextPosition(m_caret, QTextLayout::SkipWords), keep);
        break;
    case TMove::PreviousWord:
        moveCaret(previousPosition(m_caret, QTextLayout::SkipWords), keep);
        break;
    case TMove::StartOfRow:
        moveCaret(lineStart + m_layout.rowStartColumn(row), keep);
        break;
    case TMove::EndOfRow:
        moveCaret(lineStart + m_layout.rowEndColumn(row), keep);
        break;
    case TMove::StartOfLine:
        moveCaret(lineStart, keep);
        break;
    case TMove::EndOfLine:
        moveCaret(lineStart + m_buffer.lineLength(row.Line), keep);
        break;
    case TMove::StartOfDocument:
        moveCaret(0, keep);
        break;
    case TMove::EndOfDocument:
        moveCaret(m_buffer.length(), keep);
        break;
    case TMove::NextRow:
        moveRows(1, keep);
        break;
    case TMove::PreviousRow:
        moveRows(-1, keep);
        break;
    case TMove::NextPage:
    case TMove::PreviousPage: {
        // The view scrolls by one page of visible rows first, and then the caret moves the same
        // number of rows. Where the text allows, the caret keeps its place on screen.
        const qsizetype page = found->Move == TMove::NextPage ? visibleRows() : -visibleRows();
        scrollRows(page);
        moveRows(page, keep);
        break;
    }
    }
    ensureCaretVisible();
    // userSelected is called only when the move extended the selection.
    if (keep)
        userSelected();
    return true;
}

// keyTyped("\b") is emitted for every Backspace in an editable editor, before anything else and
// whether or not text is selected.
bool TMemo::handleEditKey(QKeyEvent *e)
{
    // Shift+Backspace deletes as Backspace does.
    const bool isBackspace = e->matches(QKeySequence::Backspace)
        || (e->key() == Qt::Key_Backspace && (e->modifiers() & ~Qt::ShiftModifier) == 0);
    if (isBackspace && !m_readOnly)
        Q_EMIT keyTyped(u"\b"_s);
    // These checks come before the read-only test, so a read-only editor also takes Undo, Redo,
    // Cut, Copy, Paste and Select All and calls their methods.
    if (e->matches(QKeySequence::Undo))
        undo();
    else if (e->matches(QKeySequence::Redo))
        redo();
    else if (e->matches(QKeySequence::Cut))
        cut();
    else if (e->matches(QKeySequence::Copy))
        copy();
    else if (e->matches(QKeySequence::Paste))
        paste();
    else if (e->matches(QKeySequence::SelectAll))
        selectAll();
    else if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier)
        return true;
    else if (m_readOnly)
        return IsEditorKey(e, false);
    else if (IsEnterKey(e) || e->matches(QKeySequence::InsertParagraphSeparator)
             || e->matches(QKeySequence::InsertLineSeparator)) {
        Q_EMIT keyTyped(u"\n"_s);
        // Enter replaces the selection with one line break, or inserts one at the caret when the
        // selection is empty.
        edit(SelStart(), SelLength(), u"\n"_s, true);
    } else if (hasSelection()
               && (e->matches(QKeySequence::Delete) || isBackspace
                   || e->matches(QKeySequence::DeleteStartOfWord)
                   || e->matches(QKeySequence::DeleteEndOfWord)))
        removeSelectedText();
    else if (e->matches(QKeySequence::Delete))
        erase(m_caret, nextPosition(m_caret, QTextLayout::SkipCharacters));
    else if (e->matches(QKeySequence::DeleteStartOfWord))
        erase(previousPosition(m_caret, QTextLayout::SkipWords), m_caret);
    else if (isBackspace) {
        // One code unit back, as editors do (an accent typed after its letter goes alone),
        // but never half of a surrogate pair.
        qsizetype from = m_caret - 1;
        // Example: with a surrogate pair at 10 and 11 and the caret at 12, from starts at 11,
        // moves back to 10, and both units go. At caret 0, from is -1; erase clamps it to 0 and
        // then removes nothing.
        if (from > 0 && m_buffer.at(from).isLowSurrogate()
            && m_buffer.at(from - 1).isHighSurrogate())
            --from;
        erase(from, m_caret);
    } else if (e->matches(QKeySequence::DeleteEndOfWord))
        erase(m_caret, nextPosition(m_caret, QTextLayout::SkipWords));
    else if (e->matches(QKeySequence::DeleteEndOfLine)) {
        const qsizetype line = m_buffer.lineOfPosition(m_caret);
        const qsizetype end = m_buffer.lineStart(line) + m_buffer.lineLength(line);
        // When the caret already sits at the line's end, one more unit, the line break, is
        // removed, joining the next line on.
        erase(m_caret, end > m_caret ? end : end + 1);
    } else if (e->matches(QKeySequence::DeleteCompleteLine)) {
        // lineAt includes the line's break, so the whole line disappears and the next one moves
        // up.
        selectLineAt(m_caret);
        removeSelectedText();
    } else
        return false;
    return true;
}

// A negative From is clamped to 0, and an empty or reversed range leaves the text as it was.
void TMemo::erase(qsizetype From, qsizetype To)
{
    From = std::max<qsizetype>(From, 0);
    if (To > From)
        edit(From, To - From, {}, false);
}

// The point is stored so the scroll timer can repeat the drag, while the caret goes to the point
// clamped into the viewport. For word and line drags, the selection always holds the unit first
// clicked (m_dragFrom) plus the unit under the mouse.
void TMemo::dragTo(QPoint ViewportPoint)
{
    m_dragPoint = ViewportPoint;
    const QRect area = viewport()->rect();
    if (area.contains(ViewportPoint))
        m_dragTimer.stop();
    else if (!m_dragTimer.isActive())
        m_dragTimer.start(DragScrollInterval, this);
    const QPoint inside(std::clamp(ViewportPoint.x(), area.left(), area.right()),
                        std::clamp(ViewportPoint.y(), area.top(), area.bottom()));
    if (m_dragUnit == TDragUnit::Characters) {
        moveCaret(hitTest(inside, QTextLine::CursorBetweenCharacters), true);
    } else {
        const qsizetype at = hitTest(inside, QTextLine::CursorOnCharacter);
        const auto [begin, end] = m_dragUnit == TDragUnit::Words ? wordAt(at) : lineAt(at);
        // Example: after a double-click on "bar" at (4, 7), dragging back onto "foo" at (0, 3)
        // calls select(7, 0). Dragging on to a word at (8, 12) calls select(4, 12).
        if (begin < m_dragFrom.first)
            select(m_dragFrom.second, begin);
        else
            select(m_dragFrom.first, std::max(end, m_dragFrom.second));
    }
    ensureCaretVisible();
}

// A click calls this before it moves the caret, so composition ends where it was being typed.
void TMemo::commitPreedit()
{
    if (m_preedit.isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();
    // An input method that did not answer leaves nothing half-typed on screen.
    dropPreedit();
}

// Discards the composed text without inserting it. Clearing the layout's preedit makes the piece
// that showed it get laid out afresh.
void TMemo::dropPreedit()
{
    if (m_preedit.isEmpty())
        return;
    m_preedit.clear();
    m_preeditCursor = 0;
    m_layout.setPreedit(0, 0, {}, {});
    viewport()->update();
}

bool TMemo::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys the editor handles itself win over shortcuts, as in any text field, but for the
        // shortcuts of the window's enabled actions: the window's commands come first.
        auto *key = static_cast<QKeyEvent *>(e);
        // Accepting the override stops the key from firing a shortcut, so it comes to this widget
        // as a key press.
        if (IsEditorKey(key, m_readOnly) && !IsWindowActionKey(window(), key)) {
            e->accept();
            return true;
        }
    } else if (e->type() == QEvent::KeyPress) {
        // Tab types a tab here; only a read-only editor lets it move the focus on.
        auto *key = static_cast<QKeyEvent *>(e);
        // Ctrl+, Alt+ and Shift+Tab go on to the base class, so focus navigation still works. A
        // plain Tab is sent straight to keyPressEvent, where TypedText lets it through as text.
        if (key->key() == Qt::Key_Tab && !m_readOnly
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TMemo::keyPressEvent(QKeyEvent *e)
{
    // The order is move keys, then edit keys, then typed text. A key that matches a move is never
    // typed.
    if (handleMoveKey(e) || handleEditKey(e)) {
        e->accept();
        return;
    }
    const QString text = TypedText(e);
    if (text.isEmpty()) {
        e->ignore();
        return;
    }
    // A read-only editor still accepts typed text but drops it, so the key goes no further.
    if (!m_readOnly) {
        Q_EMIT keyTyped(text);
        edit(SelStart(), SelLength(), text, true);
    }
    e->accept();
}

// Committed text replaces the selection and any span the input method names, all between
// beginGroup and endGroup. Then the new preedit string is handed to the layout at the caret.
void TMemo::inputMethodEvent(QInputMethodEvent *e)
{
    if (m_readOnly) {
        dropPreedit();
        e->ignore();
        return;
    }
    const TState before = state();
    bool changed = false;
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        if (!e->commitString().isEmpty())
            Q_EMIT keyTyped(e->commitString());
        m_buffer.beginGroup();
        if (hasSelection())
            changed |= replaceRaw(SelStart(), SelLength(), {}, false).Removed > 0;
        // replacementStart counts from the caret and can be negative, and the result is clamped to
        // the text. Example: caret at 20, start -3, length 3, commit "é": units 17 to 20 are
        // replaced and the caret ends at 18.
        const qsizetype from
            = std::clamp<qsizetype>(m_caret + e->replacementStart(), 0, m_buffer.length());
        const TVxTextChange change
            = replaceRaw(from, e->replacementLength(), e->commitString(), false);
        m_buffer.endGroup();
        if (change.Removed > 0 || change.Added > 0) {
            changed = true;
            // The caret goes after the inserted text and the selection collapses; with no change,
            // both stay where they were.
            m_caret = change.Pos + change.Added;
            m_anchor = m_caret;
        }
    }

    m_preedit = e->preeditString();
    m_preeditCursor = 0;
    const qsizetype line = m_buffer.lineOfPosition(m_caret);
    const int column = int(m_caret - m_buffer.lineStart(line));
    QList<QTextLayout::FormatRange> formats;
    // Attribute positions count within the preedit string. Format ranges are moved by the caret's
    // column into line coordinates, and make later subtracts the piece start.
    for (const QInputMethodEvent::Attribute &a : e->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = a.start;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid())
                formats.append({ column + a.start, a.length, format });
        }
    }
    if (m_preedit.isEmpty())
        m_preeditCursor = 0;
    // An empty preedit is passed too; setPreedit then clears the preedit line, so no piece is
    // drawn with composition.
    m_layout.setPreedit(line, column, m_preedit, formats);
    m_goalX = -1;
    restartBlink();
    ensureCaretVisible();
    e->accept();
    // notify receives the state from before the event and whether the text changed at all.
    notify(before, changed);
}

void TMemo::mousePressEvent(QMouseEvent *e)
{
    commitPreedit();
    const QPoint point = e->position().toPoint();
    const qsizetype pos = positionAt(point);
    if (e->button() == Qt::LeftButton) {
        // A press that comes within the double-click interval and drag distance of the last
        // double-click makes a triple click, which selects the whole line. The timer is
        // invalidated at once, so a fourth press starts afresh.
        const bool tripleClick = m_doubleClickTime.isValid()
            && m_doubleClickTime.elapsed()
                < QGuiApplication::styleHints()->mouseDoubleClickInterval()
            && (point - m_doubleClickPoint).manhattanLength()
                < QGuiApplication::styleHints()->startDragDistance();
        m_doubleClickTime.invalidate();
        if (tripleClick) {
            m_dragFrom = lineAt(pos);
            select(m_dragFrom.first, m_dragFrom.second);
            m_dragUnit = TDragUnit::Lines;
            userSelected();
        } else {
            // Shift+click extends the selection from the anchor; without Shift the selection
            // collapses at the click.
            moveCaret(pos, e->modifiers() & Qt::ShiftModifier);
            m_dragUnit = TDragUnit::Characters;
        }
        m_dragging = true;
        e->accept();
    } else if (e->button() == Qt::MiddleButton) {
        // Middle-click pastes the primary selection at the click point where the platform has one.
        // The callback checks read-only and the position again, then moves the caret there before
        // inserting.
        if (!m_readOnly && QGuiApplication::clipboard()->supportsSelection()) {
            const auto insert = [this, pos](const QString &text) {
                if (!m_readOnly && !text.isEmpty() && pos <= textLength()) {
                    moveCaret(pos, false);
                    edit(pos, 0, text, false);
                }
            };
            if (AppClipboard)
                AppClipboard->ReadText(this, insert, orv::clipboard::Selection::Primary);
            else
                insert(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        e->accept();
    } else {
        e->ignore();
    }
}

void TMemo::mouseMoveEvent(QMouseEvent *e)
{
    // Movement drags only after a left press in this editor and only while the left button is
    // still down.
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        dragTo(e->position().toPoint());
        e->accept();
    } else {
        e->ignore();
    }
}

void TMemo::mouseReleaseEvent(QMouseEvent *e)
{
    // When the drag ends, the scroll timer stops and userSelected reports the final selection. The
    // release is accepted either way.
    if (e->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        m_dragTimer.stop();
        userSelected();
    }
    e->accept();
}

void TMemo::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPoint point = e->position().toPoint();
    // CursorOnCharacter takes the character under the mouse rather than the nearest gap, so a
    // double-click on a word's last half still selects that word. The time and point recorded
    // below feed triple-click detection.
    m_dragFrom = wordAt(hitTest(point, QTextLine::CursorOnCharacter));
    select(m_dragFrom.first, m_dragFrom.second);
    // Dragging on from here selects whole words.
    m_dragging = true;
    m_dragUnit = TDragUnit::Words;
    userSelected();
    m_doubleClickTime.start();
    m_doubleClickPoint = point;
    e->accept();
}

void TMemo::contextMenuEvent(QContextMenuEvent *e)
{
    // Each action calls its slot and shows the standard key as a hint. Its enabled state is worked
    // out when the menu opens.
    QMenu menu(this);
    const bool editable = !m_readOnly;
    const auto add = [&menu, this](const QString &Caption, QKeySequence::StandardKey Key,
                                   bool Enabled, void (TMemo::*Slot)()) {
        QAction *action = menu.addAction(Caption, QKeySequence(Key), this, Slot);
        action->setEnabled(Enabled);
    };
    add(tr("&Undo"), QKeySequence::Undo, editable && isUndoAvailable(), &TMemo::undo);
    add(tr("&Redo"), QKeySequence::Redo, editable && isRedoAvailable(), &TMemo::redo);
    menu.addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, editable && hasSelection(), &TMemo::cut);
    add(tr("&Copy"), QKeySequence::Copy, hasSelection(), &TMemo::copy);
    add(tr("&Paste"), QKeySequence::Paste,
        editable
            && (AppClipboard ? AppClipboard->MayHaveText()
                             : !QGuiApplication::clipboard()->text().isEmpty()),
        &TMemo::paste);
    add(tr("Delete"), QKeySequence::Delete, editable && hasSelection(), &TMemo::removeSelectedText);
    menu.addSeparator();
    // Select All stays enabled in a read-only editor whenever there is text.
    add(tr("Select All"), QKeySequence::SelectAll, !isEmpty(), &TMemo::selectAll);
    // The menu key opens the menu at the caret when the caret is on screen.
    QPoint at = e->globalPos();
    const QRect caret = characterRect(int(m_caret));
    if (e->reason() == QContextMenuEvent::Keyboard && !caret.isEmpty())
        at = viewport()->mapToGlobal(caret.bottomLeft());
    menu.exec(at);
}

void TMemo::wheelEvent(QWheelEvent *e)
{
    const QPoint delta = e->angleDelta();
    if (std::abs(delta.x()) > std::abs(delta.y()) || (e->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(e);
        return;
    }
    // Vertical wheel movement builds up in 120-unit notches. Example: 200 gives one step and
    // leaves 80, and with three wheel lines the view scrolls three rows toward the start. A delta
    // of -200 gives -1 step and leaves -80, since division truncates toward zero.
    m_wheelRemainder += delta.y();
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    if (steps != 0)
        scrollRows(-qsizetype(steps) * QApplication::wheelScrollLines());
    e->accept();
}
