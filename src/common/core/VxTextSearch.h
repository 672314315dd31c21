#pragma once

#include <QStringView>

class TVxTextBuffer;

// How a search looks for its text: the choices of the find and replace boxes.
struct TSearchOptions
{
    bool MatchCase = false;
    // Only where neither right before nor right after the match stands a letter, a digit, a
    // combining mark or "_".
    bool WholeWord = false;
    // Towards the end of the text; otherwise towards its start.
    bool Down = true;
};

// Where What stands next in Text as Options seek it: searching down, the first match that
// starts at or after From; searching up, the last one that ends at or before From. -1 when
// there is none, and for an empty What. The text is read a piece at a time, so a search of a
// large document costs no copy of it.
[[nodiscard]] qsizetype FindText(const TVxTextBuffer &Text, QStringView What, qsizetype From,
                                 const TSearchOptions &Options);
// Whether What stands at Pos as a search with Options finds it there.
[[nodiscard]] bool IsMatchAt(const TVxTextBuffer &Text, QStringView What, qsizetype Pos,
                             const TSearchOptions &Options);
