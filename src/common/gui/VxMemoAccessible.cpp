#include "VxMemoAccessible.h"

#include "VxMemo.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An event carries at most this many characters. Typing and pasting by hand fit; loading a
// large document reports its first characters only, instead of copying it all into an event
// and over the accessibility bus. Tools read the text itself when the caret event follows.
constexpr int kMaxEventText = 64 * 1024;

// Word, sentence and character queries read this far either side of the offset, so a
// document that is one huge line is never copied for them; an item reaching further is cut.
constexpr int kBoundarySpan = 4096;

// Characters, words or sentences of a piece of the text, as QTextBoundaryFinder splits it;
// words and sentences leave out runs of white space. Qt's default helpers for this hang on a
// text that starts with white space, and read the whole text.
class TTextItems final
{
public:
    TTextItems(QAccessible::TextBoundaryType Type, QStringView Text)
        : m_text(Text)
        , m_skipBlank(Type != QAccessible::CharBoundary)
    {
        QTextBoundaryFinder finder(Type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                       : Type == QAccessible::SentenceBoundary
                                       ? QTextBoundaryFinder::Sentence
                                       : QTextBoundaryFinder::Grapheme,
                                   Text);
        for (qsizetype p = 0; p >= 0; p = finder.toNextBoundary())
            m_bounds.push_back(int(p));
        if (m_bounds.back() != Text.size())
            m_bounds.push_back(int(Text.size()));
    }

    // The item holding Pos; in white space or at the end, the item before it or else the one
    // after it. A character is only ever the one at Pos. -1 when there is none.
    [[nodiscard]] int at(int Pos) const
    {
        const int segment = segmentAt(Pos);
        if (segment < segmentCount() && isItem(segment))
            return segment;
        if (!m_skipBlank)
            return -1;
        const int before = previousItem(segment);
        return before >= 0 ? before : nextItem(segment);
    }
    [[nodiscard]] int before(int Pos) const
    {
        const int item = at(Pos);
        return previousItem(item >= 0 ? item : segmentAt(Pos));
    }
    [[nodiscard]] int after(int Pos) const
    {
        const int item = at(Pos);
        return item >= 0 ? nextItem(item) : -1;
    }
    [[nodiscard]] std::pair<int, int> span(int Item) const
    {
        return { m_bounds[Item], m_bounds[Item + 1] };
    }

private:
    [[nodiscard]] int segmentCount() const { return int(m_bounds.size()) - 1; }
    // The segment holding Pos, or the count of segments at the end.
    [[nodiscard]] int segmentAt(int Pos) const
    {
        return int(std::upper_bound(m_bounds.begin(), m_bounds.end(), Pos) - m_bounds.begin()) - 1;
    }
    [[nodiscard]] bool isItem(int Segment) const
    {
        if (!m_skipBlank)
            return true;
        const QStringView text
            = m_text.mid(m_bounds[Segment], m_bounds[Segment + 1] - m_bounds[Segment]);
        return std::any_of(text.begin(), text.end(), [](QChar C) { return !C.isSpace(); });
    }
    [[nodiscard]] int previousItem(int Segment) const
    {
        for (int k = Segment - 1; k >= 0; --k) {
            if (isItem(k))
                return k;
        }
        return -1;
    }
    [[nodiscard]] int nextItem(int Segment) const
    {
        for (int k = Segment + 1; k < segmentCount(); ++k) {
            if (isItem(k))
                return k;
        }
        return -1;
    }

    QStringView m_text;
    bool m_skipBlank = false;
    std::vector<int> m_bounds;
};

enum class TSide { Before, At, After };

class TMemoAccessible final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface
{
public:
    explicit TMemoAccessible(TMemo *Memo)
        : QAccessibleWidget(Memo, QAccessible::EditableText)
    { }

    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (Type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.readOnly = memo()->isReadOnly();
        st.editable = !st.readOnly;
        st.multiLine = true;
        st.selectableText = true;
        return st;
    }

    // The whole text, as Qt's editors answer and as AT-SPI expects.
    QString text(QAccessible::Text Type) const override
    {
        if (Type == QAccessible::Value)
            return memo()->Text();
        return QAccessibleWidget::text(Type);
    }

    // One undo step, unlike SetText, which would take the user's undo history with it.
    void setText(QAccessible::Text Type, const QString &Text) override
    {
        if (Type == QAccessible::Value)
            replaceText(0, memo()->textLength(), Text);
        else
            QAccessibleWidget::setText(Type, Text);
    }

    // The editor has one selection; asking for another replaces it.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !memo()->hasSelection())
            return;
        *startOffset = memo()->SelStart();
        *endOffset = *startOffset + memo()->SelLength();
    }
    int selectionCount() const override { return memo()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0 && memo()->hasSelection())
            memo()->setCaretPosition(memo()->caretPosition());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        memo()->setCaretPosition(clamped(startOffset));
        memo()->setCaretPosition(clamped(endOffset), true);
    }

    int cursorPosition() const override { return memo()->caretPosition(); }
    void setCursorPosition(int position) override { memo()->setCaretPosition(clamped(position)); }

    // An end of -1 means the end of the text, as AT-SPI asks for all of it.
    QString text(int startOffset, int endOffset) const override
    {
        const int length = memo()->textLength();
        if (endOffset == -1)
            endOffset = length;
        startOffset = clamped(startOffset);
        endOffset = clamped(endOffset);
        if (endOffset <= startOffset)
            return {};
        return memo()->textMid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return memo()->textLength(); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        return textBy(TSide::Before, offset, boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        return textBy(TSide::After, offset, boundaryType, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        return textBy(TSide::At, offset, boundaryType, startOffset, endOffset);
    }

    // On screen; a character scrolled out of view has no rectangle.
    QRect characterRect(int offset) const override
    {
        const QRect r = memo()->characterRect(offset);
        if (r.height() <= 0)
            return {};
        return { memo()->viewport()->mapToGlobal(r.topLeft()), r.size() };
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint p = memo()->viewport()->mapFromGlobal(point);
        if (!memo()->viewport()->rect().contains(p))
            return -1;
        return memo()->positionAt(p);
    }

    // Selects the text with the caret at its start, and scrolls its end and then its start
    // into view.
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        memo()->setCaretPosition(clamped(endIndex));
        memo()->ensureCaretVisible();
        memo()->setCaretPosition(clamped(startIndex), true);
        memo()->ensureCaretVisible();
    }

    // Plain text: one run in the editor's font and colours.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int length = memo()->textLength();
        if (offset < 0 || offset > length) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = length;
        const QFont font = memo()->font();
        const QString size = font.pointSizeF() > 0 ? QString::number(font.pointSizeF()) + u"pt"_s
                                                   : QString::number(font.pixelSize()) + u"px"_s;
        const auto rgb = [](const QColor &Colour) {
            return u"rgb(%1,%2,%3)"_s.arg(Colour.red()).arg(Colour.green()).arg(Colour.blue());
        };
        const QPalette &palette = memo()->palette();
        return u"font-family:\"%1\";font-size:%2;font-weight:%3;font-style:%4;"
               u"color:%5;background-color:%6;"_s.arg(
                   font.family(), size, font.bold() ? u"bold"_s : u"normal"_s,
                   font.italic() ? u"italic"_s : u"normal"_s, rgb(palette.color(QPalette::Text)),
                   rgb(palette.color(QPalette::Base)));
    }

    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }

    void insertText(int offset, const QString &text) override
    {
        if (!memo()->isReadOnly() && !text.isEmpty())
            memo()->insertAt(clamped(offset), text);
    }

    // The user's caret and selection stay on their text: behind the change they keep their
    // place, after it they move with it, inside it they go to the end of the new text.
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (memo()->isReadOnly())
            return;
        const auto [start, end] = std::minmax({ clamped(startOffset), clamped(endOffset) });
        if (start == end && text.isEmpty())
            return;
        const int anchor = memo()->anchorPosition();
        const int caret = memo()->caretPosition();
        memo()->setCaretPosition(start);
        memo()->setCaretPosition(end, true);
        memo()->SetSelText(text);
        // Where the new text ends, its line breaks made one character each.
        const int newEnd = memo()->caretPosition();
        const auto follow = [&](int Pos) {
            if (Pos >= end)
                return Pos - end + newEnd;
            return Pos <= start ? Pos : newEnd;
        };
        memo()->setCaretPosition(follow(anchor));
        memo()->setCaretPosition(follow(caret), true);
    }

private:
    TMemo *memo() const { return static_cast<TMemo *>(widget()); }

    int clamped(int Pos) const { return qBound(0, Pos, memo()->textLength()); }

    QString textBy(TSide Side, int Offset, QAccessible::TextBoundaryType Type, int *Start,
                   int *End) const;
    std::pair<int, int> lineAt(int Pos) const;
};

QString TMemoAccessible::textBy(TSide Side, int Offset, QAccessible::TextBoundaryType Type,
                                int *Start, int *End) const
{
    *Start = *End = -1;
    const int length = memo()->textLength();
    if (Offset == -1)
        Offset = length;
    if (Offset < 0 || Offset > length)
        return {};

    switch (Type) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        auto [start, end] = lineAt(Offset);
        if (Side == TSide::Before) {
            if (start == 0)
                return {};
            std::tie(start, end) = lineAt(start - 1);
        } else if (Side == TSide::After) {
            if (end >= length)
                return {};
            std::tie(start, end) = lineAt(end);
        }
        *Start = start;
        *End = end;
        return memo()->textMid(start, end - start);
    }
    case QAccessible::NoBoundary:
        if (Side != TSide::At)
            return {};
        *Start = 0;
        *End = length;
        return memo()->Text();
    default:
        break;
    }

    const int from = qMax(0, Offset - kBoundarySpan);
    const QString piece = memo()->textMid(from, qMin(length, Offset + kBoundarySpan) - from);
    const TTextItems items(Type, piece);
    const int item = Side == TSide::Before ? items.before(Offset - from)
        : Side == TSide::After             ? items.after(Offset - from)
                                           : items.at(Offset - from);
    if (item < 0)
        return {};
    const auto [start, end] = items.span(item);
    *Start = start + from;
    *End = end + from;
    return piece.mid(start, end - start);
}

// The line holding Pos, as [start, end) with its line break included: the line on screen,
// which is what the user reads as one. A wrapped line is several; so is a line too long to show
// as one row, which is never handed out whole at each move of the caret.
std::pair<int, int> TMemoAccessible::lineAt(int Pos) const
{
    return memo()->rowRange(Pos);
}

// Tells tools when the editor turns read-only or editable again, as it does while it is read
// aloud.
class TReadOnlyWatcher final : public QObject
{
public:
    explicit TReadOnlyWatcher(TMemo *Memo)
        : QObject(Memo)
    {
        Memo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::ReadOnlyChange && QAccessible::isActive()) {
            QAccessible::State changed;
            changed.readOnly = true;
            changed.editable = true;
            QAccessibleStateChangeEvent ev(Watched, changed);
            QAccessible::updateAccessibility(&ev);
        }
        return false;
    }
};

QAccessibleInterface *MemoAccessibleFactory(const QString &ClassName, QObject *Object)
{
    if (ClassName != u"TMemo"_s)
        return nullptr;
    if (TMemo *memo = qobject_cast<TMemo *>(Object))
        return new TMemoAccessible(memo);
    return nullptr;
}

// The removed characters are gone by the time a change is reported; like Qt's own editors,
// report how many there were, as spaces.
QString RemovedText(int Count)
{
    return QString(qMin(Count, kMaxEventText), u' ');
}

void ReportChange(TMemo *Memo, int Pos, int Removed, int Added)
{
    if (!QAccessible::isActive() || (Removed == 0 && Added == 0))
        return;
    if (Removed == 0) {
        QAccessibleTextInsertEvent ev(Memo, Pos, Memo->textMid(Pos, qMin(Added, kMaxEventText)));
        QAccessible::updateAccessibility(&ev);
    } else if (Added == 0) {
        QAccessibleTextRemoveEvent ev(Memo, Pos, RemovedText(Removed));
        QAccessible::updateAccessibility(&ev);
    } else {
        QAccessibleTextUpdateEvent ev(Memo, Pos, RemovedText(Removed),
                                      Memo->textMid(Pos, qMin(Added, kMaxEventText)));
        QAccessible::updateAccessibility(&ev);
    }
}

void ReportCaret(TMemo *Memo)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent ev(Memo, Memo->caretPosition());
    QAccessible::updateAccessibility(&ev);
}

void ReportSelection(TMemo *Memo)
{
    if (!QAccessible::isActive())
        return;
    const int start = Memo->SelStart();
    QAccessibleTextSelectionEvent ev(Memo, start, start + Memo->SelLength());
    ev.setCursorPosition(Memo->caretPosition());
    QAccessible::updateAccessibility(&ev);
}

} // namespace

void InstallMemoAccessibility(TMemo *Memo)
{
    // A function's static is set up once, even when editors are made on several threads.
    static const bool FactoryInstalled = [] {
        QAccessible::installFactory(&MemoAccessibleFactory);
        return true;
    }();
    Q_UNUSED(FactoryInstalled)

    QObject::connect(Memo, &TMemo::contentsChange, Memo, [Memo](int Pos, int Removed, int Added) {
        ReportChange(Memo, Pos, Removed, Added);
    });
    QObject::connect(Memo, &TMemo::cursorPositionChanged, Memo, [Memo] { ReportCaret(Memo); });
    QObject::connect(Memo, &TMemo::selectionChanged, Memo, [Memo] { ReportSelection(Memo); });
    new TReadOnlyWatcher(Memo);
}
