#include "VxTextBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// Room kept free after a whole-text load or a growth: enough for a long typing session at one
// place without moving the text again.
constexpr qsizetype MinGap = 4096;

// Copies Text to To with CRLF and lone CR made LF, and nothing else changed; returns how many
// characters it wrote (at most Text's length).
qsizetype CopyWithBreaks(QStringView Text, char16_t *To)
{
    const char16_t *from = Text.utf16();
    qsizetype written = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        char16_t c = from[i];
        if (c == u'\r') {
            c = u'\n';
            if (i + 1 < Text.size() && from[i + 1] == u'\n')
                ++i;
        }
        To[written++] = c;
    }
    return written;
}

// Text with its line breaks stored the buffer's way.
QString NormalizeBreaks(QStringView Text)
{
    QString out(Text.size(), Qt::Uninitialized);
    out.resize(CopyWithBreaks(Text, reinterpret_cast<char16_t *>(out.data())));
    return out;
}

// Overlapping ranges allowed; an empty range may come with a null pointer.
void MoveChars(char16_t *To, const char16_t *From, qsizetype Count)
{
    if (Count > 0)
        std::memmove(To, From, size_t(Count) * sizeof(char16_t));
}

} // namespace

TVxTextBuffer::TVxTextBuffer() = default;
TVxTextBuffer::~TVxTextBuffer() = default;

void TVxTextBuffer::setText(QStringView Text)
{
    // Copied straight into the new buffer, so a large document is not held a third time
    // while it loads.
    QString buffer(Text.size() + MinGap, Qt::Uninitialized);
    m_length = CopyWithBreaks(Text, reinterpret_cast<char16_t *>(buffer.data()));
    m_buffer.swap(buffer);
    m_gapStart = m_length;
    m_gapEnd = m_buffer.size();
    m_lineStarts.assign(1, 0);
    indexLines(0, 0, QStringView(m_buffer.constData(), m_length));
    m_lineStarts.shrink_to_fit();

    m_steps.clear();
    m_undoIndex = 0;
    m_cleanIndex = 0;
    m_groupOpen = false;
    m_mergeOpen = false;
}

QString TVxTextBuffer::text() const
{
    moveGap(m_length);
    // Shrinking keeps the allocation: the next edit takes its room back without a copy once
    // nobody shares the text any more.
    if (m_buffer.size() != m_length)
        m_buffer.resize(m_length);
    m_gapEnd = m_gapStart;
    return m_buffer;
}

QString TVxTextBuffer::mid(qsizetype Pos, qsizetype Len) const
{
    Pos = std::clamp<qsizetype>(Pos, 0, m_length);
    Len = std::clamp<qsizetype>(Len, 0, m_length - Pos);
    QString out(Len, Qt::Uninitialized);
    auto *dest = reinterpret_cast<char16_t *>(out.data());
    const auto *chars = reinterpret_cast<const char16_t *>(m_buffer.constData());
    // The part before the gap, then the part after it.
    const qsizetype before = std::clamp<qsizetype>(m_gapStart - Pos, 0, Len);
    MoveChars(dest, chars + Pos, before);
    const qsizetype gapLen = m_gapEnd - m_gapStart;
    MoveChars(dest + before, chars + Pos + before + gapLen, Len - before);
    return out;
}

QChar TVxTextBuffer::at(qsizetype Pos) const
{
    if (Pos < 0 || Pos >= m_length)
        return {};
    return m_buffer.at(Pos < m_gapStart ? Pos : Pos + m_gapEnd - m_gapStart);
}

qsizetype TVxTextBuffer::lineStart(qsizetype Line) const
{
    return m_lineStarts[size_t(std::clamp<qsizetype>(Line, 0, lineCount() - 1))];
}

qsizetype TVxTextBuffer::lineLength(qsizetype Line) const
{
    Line = std::clamp<qsizetype>(Line, 0, lineCount() - 1);
    const qsizetype end = Line + 1 < lineCount() ? m_lineStarts[size_t(Line + 1)] - 1 : m_length;
    return end - m_lineStarts[size_t(Line)];
}

QString TVxTextBuffer::lineText(qsizetype Line) const
{
    return mid(lineStart(Line), lineLength(Line));
}

qsizetype TVxTextBuffer::lineOfPosition(qsizetype Pos) const
{
    const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), Pos);
    return std::max<qsizetype>(0, qsizetype(next - m_lineStarts.begin()) - 1);
}

void TVxTextBuffer::moveGap(qsizetype Pos) const
{
    const qsizetype gapLen = m_gapEnd - m_gapStart;
    // An empty gap moves without touching the text, which may be shared.
    if (gapLen == 0) {
        m_gapStart = m_gapEnd = Pos;
        return;
    }
    auto *data = reinterpret_cast<char16_t *>(m_buffer.data());
    if (Pos < m_gapStart)
        MoveChars(data + Pos + gapLen, data + Pos, m_gapStart - Pos);
    else if (Pos > m_gapStart)
        MoveChars(data + m_gapStart, data + m_gapEnd, Pos - m_gapStart);
    m_gapStart = Pos;
    m_gapEnd = Pos + gapLen;
}

void TVxTextBuffer::reserveGap(qsizetype Needed)
{
    const bool shared = !m_buffer.isDetached();
    if (!shared && m_gapEnd - m_gapStart >= Needed)
        return;
    // The room text() gave up, unless a copy of the text still holds it.
    if (!shared && m_gapEnd == m_buffer.size() && m_buffer.capacity() - m_gapStart >= Needed) {
        m_buffer.resize(m_buffer.capacity());
        m_gapEnd = m_buffer.size();
        return;
    }
    // Grow by an eighth of the text too, so a long run of insertions stays linear.
    const qsizetype gap = Needed + std::max(MinGap, m_length / 8);
    QString buffer(m_length + gap, Qt::Uninitialized);
    auto *to = reinterpret_cast<char16_t *>(buffer.data());
    const auto *from = reinterpret_cast<const char16_t *>(m_buffer.constData());
    const qsizetype after = m_buffer.size() - m_gapEnd;
    MoveChars(to, from, m_gapStart);
    MoveChars(to + m_gapStart + gap, from + m_gapEnd, after);
    m_buffer.swap(buffer);
    m_gapEnd = m_gapStart + gap;
}

void TVxTextBuffer::indexLines(qsizetype Pos, qsizetype Removed, QStringView Inserted)
{
    // Starts inside the removed range go; those after it shift; the inserted breaks add theirs.
    const auto first = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), Pos);
    const auto last = std::upper_bound(first, m_lineStarts.end(), Pos + Removed);
    const qsizetype delta = Inserted.size() - Removed;
    for (auto it = last; it != m_lineStarts.end(); ++it)
        *it += delta;
    std::vector<qsizetype> added;
    for (qsizetype i = Inserted.indexOf(u'\n'); i >= 0; i = Inserted.indexOf(u'\n', i + 1))
        added.push_back(Pos + i + 1);
    const auto at = m_lineStarts.erase(first, last);
    m_lineStarts.insert(at, added.begin(), added.end());
}

TVxTextChange TVxTextBuffer::apply(qsizetype Pos, qsizetype Len, QStringView Text)
{
    reserveGap(Text.size());
    moveGap(Pos + Len);
    m_gapStart = Pos;
    MoveChars(reinterpret_cast<char16_t *>(m_buffer.data()) + m_gapStart, Text.utf16(),
              Text.size());
    m_gapStart += Text.size();
    m_length += Text.size() - Len;
    indexLines(Pos, Len, Text);
    return { Pos, Len, Text.size() };
}

TVxTextChange TVxTextBuffer::replace(qsizetype Pos, qsizetype Len, QStringView Text, bool Merge)
{
    Pos = std::clamp<qsizetype>(Pos, 0, m_length);
    Len = std::clamp<qsizetype>(Len, 0, m_length - Pos);
    const QString inserted = NormalizeBreaks(Text);
    if (Len == 0 && inserted.isEmpty())
        return { Pos, 0, 0 };

    TEdit edit { Pos, mid(Pos, Len), inserted };
    const TVxTextChange change = apply(Pos, Len, inserted);

    // Steps past the current one can no longer be redone; a clean state among them is lost.
    if (m_undoIndex < qsizetype(m_steps.size())) {
        m_steps.resize(size_t(m_undoIndex));
        if (m_cleanIndex > m_undoIndex)
            m_cleanIndex = -1;
        m_groupOpen = false;
        m_mergeOpen = false;
    }
    const bool typed = Merge && Len == 0;
    bool joined = false;
    if (typed && m_mergeOpen && m_groupDepth == 0 && !m_steps.empty()
        && m_cleanIndex != m_undoIndex) {
        TEdit &last = m_steps.back().back();
        if (last.Removed.isEmpty() && last.Pos + last.Inserted.size() == Pos) {
            last.Inserted += inserted;
            joined = true;
        }
    }
    if (!joined) {
        if (m_groupDepth > 0 && m_groupOpen) {
            m_steps.back().push_back(std::move(edit));
        } else {
            m_steps.push_back(TStep { std::move(edit) });
            ++m_undoIndex;
            m_groupOpen = m_groupDepth > 0;
        }
    }
    m_mergeOpen = typed;
    return change;
}

void TVxTextBuffer::beginGroup()
{
    if (m_groupDepth++ == 0) {
        m_groupOpen = false;
        m_mergeOpen = false;
    }
}

void TVxTextBuffer::endGroup()
{
    if (m_groupDepth > 0 && --m_groupDepth == 0)
        m_groupOpen = false;
}

QList<TVxTextChange> TVxTextBuffer::applyStep(const TStep &Step, bool Forward)
{
    QList<TVxTextChange> changes;
    if (Forward) {
        for (const TEdit &edit : Step)
            changes.append(apply(edit.Pos, edit.Removed.size(), edit.Inserted));
    } else {
        for (auto it = Step.rbegin(); it != Step.rend(); ++it)
            changes.append(apply(it->Pos, it->Inserted.size(), it->Removed));
    }
    m_groupOpen = false;
    m_mergeOpen = false;
    return changes;
}

QList<TVxTextChange> TVxTextBuffer::undo()
{
    if (!isUndoAvailable())
        return {};
    --m_undoIndex;
    return applyStep(m_steps[size_t(m_undoIndex)], false);
}

QList<TVxTextChange> TVxTextBuffer::redo()
{
    if (!isRedoAvailable())
        return {};
    ++m_undoIndex;
    return applyStep(m_steps[size_t(m_undoIndex - 1)], true);
}

bool TVxTextBuffer::isModified() const
{
    return m_cleanIndex != m_undoIndex;
}

void TVxTextBuffer::setModified(bool Value)
{
    m_cleanIndex = Value ? -1 : m_undoIndex;
    // Typing after a save starts a new step, so undo can return to the saved text.
    m_mergeOpen = false;
}
