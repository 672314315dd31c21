#pragma once

#include "Pronunciation.h"

#include <QList>
#include <QString>
#include <QStringList>

// The one mapping between the positions the speech object reports and the positions of the
// text a request was made from. The speech object speaks a list of lines, each ended by CR LF,
// while an editor stores one character per line break; pronunciation corrections may also have
// changed the length of words on the way.
class TSpeechTextMap final
{
public:
    TSpeechTextMap() = default;
    // Spoken is the text handed to the speech object (after corrections); Corrections leads its
    // positions back to the request's own text. Line breaks may be LF, CR LF or CR.
    TSpeechTextMap(const QString &Spoken, TPronunciationMap Corrections);
    // The same without corrections: Spoken is the request's own text.
    explicit TSpeechTextMap(const QString &Spoken);

    // The lines for the speech object's Text.
    [[nodiscard]] const QStringList &Lines() const { return m_lines; }
    // The length of the whole text the speech object speaks: every line followed by CR LF.
    [[nodiscard]] int SpokenLength() const { return m_spokenLength; }
    // The position in the request's own text of the character the speech object reports at
    // SpeechPos; a position inside a line break maps to that break; past the end, to the end.
    [[nodiscard]] int TextPosition(qint64 SpeechPos) const;

private:
    struct TLine
    {
        int spokenStart = 0; // in the speech object's text
        int textStart = 0; // in Spoken
        int length = 0;
    };

    QStringList m_lines;
    QList<TLine> m_starts;
    int m_spokenLength = 0;
    int m_textLength = 0;
    TPronunciationMap m_corrections;
};
