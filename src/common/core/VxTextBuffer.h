#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// One edit as the text saw it: at Pos, Removed characters gave way to Added ones.
struct TVxTextChange
{
    qsizetype Pos = 0;
    qsizetype Removed = 0;
    qsizetype Added = 0;
};

// The text of one editor: UTF-16 in a gap buffer, an index of line starts, and the undo
// history. A document costs little more than its characters, so a file of millions of short
// lines fits in about twice its size. Line breaks are stored as one LF each; CRLF and lone CR
// become LF on the way in, every other character is kept as it came.
// text() hands out the buffer's own storage, shared: reading a whole document costs no copy.
// The storage is copied only when the text is edited while such a copy is still held.
class TVxTextBuffer final
{
public:
    TVxTextBuffer();
    ~TVxTextBuffer();
    TVxTextBuffer(const TVxTextBuffer &) = delete;
    TVxTextBuffer &operator=(const TVxTextBuffer &) = delete;

    // Replaces the whole text, forgets the undo history and marks the text unmodified.
    void setText(QStringView Text);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QString mid(qsizetype Pos, qsizetype Len) const;
    [[nodiscard]] QChar at(qsizetype Pos) const;
    [[nodiscard]] qsizetype length() const { return m_length; }
    [[nodiscard]] bool isEmpty() const { return m_length == 0; }

    // Lines are numbered from 0; a text always has at least one line, and a line's length
    // leaves its LF out.
    [[nodiscard]] qsizetype lineCount() const { return qsizetype(m_lineStarts.size()); }
    [[nodiscard]] qsizetype lineStart(qsizetype Line) const;
    [[nodiscard]] qsizetype lineLength(qsizetype Line) const;
    [[nodiscard]] QString lineText(qsizetype Line) const;
    [[nodiscard]] qsizetype lineOfPosition(qsizetype Pos) const;

    // Replaces Len characters at Pos by Text and records the edit for undo. Positions are
    // clamped to the text. With Merge, an insertion right after the previous merged one joins
    // its undo step, as typed characters do. Returns what changed.
    TVxTextChange replace(qsizetype Pos, qsizetype Len, QStringView Text, bool Merge = false);

    // Edits between beginGroup and the matching endGroup are undone in one step.
    void beginGroup();
    void endGroup();
    // The next merged edit starts a step of its own (the caret moved away, say).
    void breakMerge() { m_mergeOpen = false; }

    [[nodiscard]] bool isUndoAvailable() const { return m_undoIndex > 0; }
    [[nodiscard]] bool isRedoAvailable() const { return m_undoIndex < qsizetype(m_steps.size()); }
    // Undo and redo return the changes they made, in order; empty when nothing was left.
    QList<TVxTextChange> undo();
    QList<TVxTextChange> redo();

    // Modified follows the undo history: undoing back to the state last marked unmodified
    // makes the text unmodified again.
    [[nodiscard]] bool isModified() const;
    void setModified(bool Value);

private:
    struct TEdit
    {
        qsizetype Pos = 0;
        QString Removed;
        QString Inserted;
    };
    using TStep = std::vector<TEdit>;

    TVxTextChange apply(qsizetype Pos, qsizetype Len, QStringView Text);
    QList<TVxTextChange> applyStep(const TStep &Step, bool Forward);
    // The gap's place is not part of the text: text() moves it while the text stays the same.
    void moveGap(qsizetype Pos) const;
    void reserveGap(qsizetype Needed);
    void indexLines(qsizetype Pos, qsizetype Removed, QStringView Inserted);

    // The text, then the gap, then the rest of the text. While text() shares it, the gap is
    // empty and at the end, and nothing is written to it.
    mutable QString m_buffer;
    mutable qsizetype m_gapStart = 0;
    mutable qsizetype m_gapEnd = 0;
    qsizetype m_length = 0;
    std::vector<qsizetype> m_lineStarts { 0 };

    std::vector<TStep> m_steps;
    qsizetype m_undoIndex = 0;
    // The step index whose state was last marked unmodified; -1 when none can be reached.
    qsizetype m_cleanIndex = 0;
    int m_groupDepth = 0;
    bool m_groupOpen = false;
    bool m_mergeOpen = false;
};
