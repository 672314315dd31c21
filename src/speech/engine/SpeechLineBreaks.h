#pragma once

#include <QString>

#include <vector>

// A text against the same text as the speech component speaks its lines: every line followed
// by CR LF, whatever break ended it (CR LF, CR or LF). The text is shared, never copied, and
// its breaks are found only as far as a position asks, so a reading pays for what it has read.
// Positions are UTF-16 indexes.
class TSpeechLineBreaks final
{
public:
    TSpeechLineBreaks() = default;
    explicit TSpeechLineBreaks(const QString &Text);

    [[nodiscard]] const QString &text() const { return m_text; }
    // The length of the text with its lines so written; counted once, when first asked.
    [[nodiscard]] qsizetype crLfLength() const;
    // Where the character at Pos of the text stands in the CR LF form.
    [[nodiscard]] qsizetype toCrLf(qsizetype Pos) const;
    // Where the character at Pos of the CR LF form comes from: a position inside a line break
    // maps to that break, one past the end to the end of the text.
    [[nodiscard]] qsizetype fromCrLf(qsizetype Pos) const;

private:
    struct TLine
    {
        qsizetype start = 0; // in the text
        qsizetype crLfStart = 0;
    };

    // Finds lines until the one holding Pos is known with its end (CrLf: Pos in the CR LF
    // form), or the text ends.
    void findLines(qsizetype Pos, bool CrLf) const;
    [[nodiscard]] qsizetype lineLength(size_t Line) const;

    QString m_text;
    // Every line found so far, and where the search goes on.
    mutable std::vector<TLine> m_lines { TLine {} };
    mutable qsizetype m_scanned = 0;
    mutable bool m_complete = false;
    mutable qsizetype m_crLfLength = -1;
};
