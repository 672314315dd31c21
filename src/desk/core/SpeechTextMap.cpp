/*
 * Maps a position reported by the speech object back to the request's text: first through the line
 * breaks, then through the corrections.
 */
#include "SpeechTextMap.h"

TSpeechTextMap::TSpeechTextMap(const QString &Spoken)
    : m_breaks(Spoken)
{ }

TSpeechTextMap::TSpeechTextMap(const QString &Spoken, TPronunciationMap Corrections)
    : m_breaks(Spoken)
    , m_corrections(std::move(Corrections))
    , m_corrected(true)
{ }

int TSpeechTextMap::TextPosition(qint64 SpeechPos) const
{
    const qsizetype textPos = m_breaks.fromCrLf(SpeechPos);
    return int(m_corrected ? m_corrections.originalPosition(textPos) : textPos);
}
