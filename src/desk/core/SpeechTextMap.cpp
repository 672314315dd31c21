#include "SpeechTextMap.h"

#include <algorithm>

TSpeechTextMap::TSpeechTextMap(const QString &Spoken)
    : TSpeechTextMap(Spoken, TPronunciationMap(Spoken.size()))
{ }

TSpeechTextMap::TSpeechTextMap(const QString &Spoken, TPronunciationMap Corrections)
    : m_textLength(int(Spoken.size()))
    , m_corrections(std::move(Corrections))
{
    // Lines are cut as the speech object's string list cuts them: at CR LF, CR or LF.
    int start = 0;
    int spoken = 0;
    const int n = int(Spoken.size());
    auto addLine = [&](int End) {
        m_lines.append(Spoken.mid(start, End - start));
        m_starts.append({ spoken, start, End - start });
        spoken += End - start + 2;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = Spoken.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        addLine(i);
        if (c == u'\r' && i + 1 < n && Spoken.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n || m_lines.isEmpty())
        addLine(n);
    m_spokenLength = spoken;
}

int TSpeechTextMap::TextPosition(qint64 SpeechPos) const
{
    if (m_starts.isEmpty())
        return 0;
    const qint64 pos = std::clamp<qint64>(SpeechPos, 0, m_spokenLength);
    auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), pos,
                                  [](qint64 P, const TLine &L) { return P < L.spokenStart; });
    const TLine &line = *std::prev(after);
    const int offset = int(std::min<qint64>(pos - line.spokenStart, line.length));
    const int textPos = std::min(line.textStart + offset, m_textLength);
    return int(m_corrections.originalPosition(textPos));
}
