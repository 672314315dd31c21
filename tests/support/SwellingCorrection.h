#pragma once

#include <QString>

// A text of at least Chars characters without a sentence end (no stop, no line break), an "a"
// in every few words for a swelling correction to find.
inline QString RunOnText(qsizetype Chars)
{
    QString text;
    while (text.size() < Chars)
        text += QStringLiteral("on and on a list goes without any end ");
    return text;
}

// A correction record, as the options dialog writes it, that makes every "a", inside words too,
// into at least Chars characters ("banana banana ..."): a text swells as it is corrected.
inline QString SwellingRecord(qsizetype Chars)
{
    QString pronunciation;
    while (pronunciation.size() < Chars)
        pronunciation += QStringLiteral("banana ");
    return QStringLiteral("1;a;%1;1;0").arg(pronunciation);
}
