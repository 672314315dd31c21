#include "SpeechLineBreaks.h"

#include <algorithm>
#include <cstdint>

TSpeechLineBreaks::TSpeechLineBreaks(const QString &Text)
    : m_text(Text)
    , m_complete(Text.isEmpty())
{ }

qsizetype TSpeechLineBreaks::crLfLength() const
{
    if (m_crLfLength >= 0)
        return m_crLfLength;
    // One pass without branches, a block at a time with counts that fit its lanes, which the
    // compiler turns into vector code: a lone CR or LF grows by one, a CR LF stays, and a last
    // line without a break gains its CR LF.
    constexpr qsizetype Block = 64;
    const char16_t *chars = QStringView(m_text).utf16();
    const qsizetype size = m_text.size();
    const auto isBreak
        = [](char16_t c) { return std::uint16_t(c == u'\n') + std::uint16_t(c == u'\r'); };
    // A LF at c[k] right after a CR: c[-1] is the character before the block.
    const auto isPair = [](const char16_t *c, qsizetype k) {
        return std::uint16_t(c[k] == u'\n') & std::uint16_t(c[k - 1] == u'\r');
    };
    qsizetype breaks = size > 0 ? isBreak(chars[0]) : 0;
    qsizetype pairs = 0;
    qsizetype at = 1;
    for (; at + Block <= size; at += Block) {
        const char16_t *block = chars + at;
        std::uint16_t blockBreaks = 0;
        std::uint16_t blockPairs = 0;
        for (qsizetype k = 0; k < Block; ++k) {
            blockBreaks += isBreak(block[k]);
            blockPairs += isPair(block, k);
        }
        breaks += blockBreaks;
        pairs += blockPairs;
    }
    for (; at < size; ++at) {
        breaks += isBreak(chars[at]);
        pairs += isPair(chars, at);
    }
    const bool openEnd = size == 0 || (chars[size - 1] != u'\n' && chars[size - 1] != u'\r');
    m_crLfLength = size + breaks - 2 * pairs + (openEnd ? 2 : 0);
    return m_crLfLength;
}

void TSpeechLineBreaks::findLines(qsizetype Pos, bool CrLf) const
{
    const char16_t *chars = QStringView(m_text).utf16();
    const qsizetype size = m_text.size();
    // The line holding Pos is known with its end once a later line starts after Pos.
    while (!m_complete && (CrLf ? m_lines.back().crLfStart : m_lines.back().start) <= Pos) {
        qsizetype i = m_scanned;
        while (i < size && chars[i] != u'\n' && chars[i] != u'\r')
            ++i;
        if (i == size) {
            m_scanned = size;
            m_complete = true;
            break;
        }
        const qsizetype end
            = i + (chars[i] == u'\r' && i + 1 < size && chars[i + 1] == u'\n' ? 2 : 1);
        const TLine &last = m_lines.back();
        m_scanned = end;
        if (end == size) {
            m_complete = true;
            break;
        }
        m_lines.push_back({ end, last.crLfStart + (i - last.start) + 2 });
    }
}

qsizetype TSpeechLineBreaks::lineLength(size_t Line) const
{
    if (Line + 1 < m_lines.size())
        return m_lines[Line + 1].crLfStart - 2 - m_lines[Line].crLfStart;
    // The last line runs to its break at the end of the text, or to the end.
    qsizetype end = m_text.size();
    if (end > m_lines[Line].start && m_text.at(end - 1) == u'\n')
        --end;
    if (end > m_lines[Line].start && m_text.at(end - 1) == u'\r')
        --end;
    return end - m_lines[Line].start;
}

qsizetype TSpeechLineBreaks::toCrLf(qsizetype Pos) const
{
    Pos = std::clamp<qsizetype>(Pos, 0, m_text.size());
    findLines(Pos, false);
    const auto after = std::upper_bound(m_lines.cbegin(), m_lines.cend(), Pos,
                                        [](qsizetype P, const TLine &L) { return P < L.start; });
    const TLine &line = *std::prev(after);
    // A position in a line's break falls on the CR LF that stands for it.
    return line.crLfStart + Pos - line.start;
}

qsizetype TSpeechLineBreaks::fromCrLf(qsizetype Pos) const
{
    Pos = std::max<qsizetype>(Pos, 0);
    findLines(Pos, true);
    const auto after
        = std::upper_bound(m_lines.cbegin(), m_lines.cend(), Pos,
                           [](qsizetype P, const TLine &L) { return P < L.crLfStart; });
    const size_t index = size_t(std::prev(after) - m_lines.cbegin());
    const TLine &line = m_lines[index];
    const qsizetype offset = std::min(Pos - line.crLfStart, lineLength(index));
    return std::min(line.start + offset, m_text.size());
}
