#pragma once

#include "Pronunciation.h"
#include "SpeechLineBreaks.h"

#include <QString>

// The one mapping between the positions the speech object reports and the positions of the
// text a request was made from. The speech object speaks a list of lines, each ended by CR LF,
// while an editor stores one character per line break; pronunciation corrections may also have
// changed the length of words on the way. The text is kept whole and shared, and lines are
// found only as far as the reading has come.
class TSpeechTextMap final
{
public:
    TSpeechTextMap() = default;
    // Spoken is the text handed to the speech object (after corrections); Corrections leads its
    // positions back to the request's own text. Line breaks may be LF, CR LF or CR.
    TSpeechTextMap(const QString &Spoken, TPronunciationMap Corrections);
    // The same without corrections: Spoken is the request's own text.
    explicit TSpeechTextMap(const QString &Spoken);

    // The text for the speech object, as the one line of its Text.
    [[nodiscard]] const QString &Spoken() const { return m_breaks.text(); }
    // The length of the whole text the speech object speaks: every line followed by CR LF.
    [[nodiscard]] int SpokenLength() const { return int(m_breaks.crLfLength()); }
    // The position in the request's own text of the character the speech object reports at
    // SpeechPos; a position inside a line break maps to that break; past the end, to the end.
    [[nodiscard]] int TextPosition(qint64 SpeechPos) const;

private:
    TSpeechLineBreaks m_breaks;
    TPronunciationMap m_corrections;
    bool m_corrected = false;
};
