/*
 * Searches a TVxTextBuffer without copying it whole. FindText sends a search down to FindDown or
 * up to FindUp. Each copies pieces of at most FindChunk plus the search's length less one
 * characters through mid and searches them with QString. Whole words are checked against the
 * buffer itself. IsMatchAt tests one position with the same case and word rules.
 */
#include "VxTextSearch.h"

#include "VxTextBuffer.h"

#include <QString>

#include <algorithm>

namespace {

// How much of the text is copied out of the buffer at a time.
constexpr qsizetype FindChunk = qsizetype(1) << 20;

bool IsWordChar(QChar C)
{
    return C.isLetterOrNumber() || C.isMark() || C == u'_';
}

bool StandsAlone(const TVxTextBuffer &Text, qsizetype Pos, qsizetype Length)
{
    // Looks at the buffer, not the copied piece, so a neighbour outside the piece still counts;
    // both ends of the text count as boundaries.
    return (Pos == 0 || !IsWordChar(Text.at(Pos - 1)))
        && (Pos + Length >= Text.length() || !IsWordChar(Text.at(Pos + Length)));
}

Qt::CaseSensitivity CaseOf(const TSearchOptions &Options)
{
    return Options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

qsizetype FindDown(const TVxTextBuffer &Text, QStringView What, qsizetype From,
                   const TSearchOptions &Options)
{
    const qsizetype n = What.size();
    // A full match of n characters starts no later than FindChunk less one in a piece, and the
    // next piece starts FindChunk on, so no start is searched twice: with n = 3 the piece at 0
    // spans 0 to FindChunk + 1.
    for (qsizetype at = std::max<qsizetype>(From, 0); at + n <= Text.length(); at += FindChunk) {
        // Each piece overlaps the next by the length of the search, so no match falls between.
        const QString piece = Text.mid(at, FindChunk + n - 1);
        for (qsizetype hit = piece.indexOf(What, 0, CaseOf(Options)); hit >= 0;
             hit = piece.indexOf(What, hit + 1, CaseOf(Options))) {
            if (!Options.WholeWord || StandsAlone(Text, at + hit, n))
                return at + hit;
        }
    }
    return -1;
}

qsizetype FindUp(const TVxTextBuffer &Text, QStringView What, qsizetype From,
                 const TSearchOptions &Options)
{
    const qsizetype n = What.size();
    // end is exclusive; a From below the search's length, or negative, finds nothing, and starting
    // lastIndexOf at piece.size() - n keeps each hit ending at or before end.
    for (qsizetype end = std::min(From, Text.length()); end >= n;) {
        const qsizetype start = std::max<qsizetype>(0, end - FindChunk - n + 1);
        const QString piece = Text.mid(start, end - start);
        for (qsizetype hit = piece.lastIndexOf(What, piece.size() - n, CaseOf(Options)); hit >= 0;
             hit = hit > 0 ? piece.lastIndexOf(What, hit - 1, CaseOf(Options)) : -1) {
            if (!Options.WholeWord || StandsAlone(Text, start + hit, n))
                return start + hit;
        }
        if (start == 0)
            break;
        // The next piece overlaps this one by the length of the search less one.
        end = start + n - 1;
    }
    return -1;
}

} // namespace

qsizetype FindText(const TVxTextBuffer &Text, QStringView What, qsizetype From,
                   const TSearchOptions &Options)
{
    if (What.isEmpty())
        return -1;
    return Options.Down ? FindDown(Text, What, From, Options) : FindUp(Text, What, From, Options);
}

bool IsMatchAt(const TVxTextBuffer &Text, QStringView What, qsizetype Pos,
               const TSearchOptions &Options)
{
    // The bounds come first, so mid is never asked for text past the end; an empty What never
    // matches, as in FindText.
    return !What.isEmpty() && Pos >= 0 && Pos + What.size() <= Text.length()
        && Text.mid(Pos, What.size()).compare(What, CaseOf(Options)) == 0
        && (!Options.WholeWord || StandsAlone(Text, Pos, What.size()));
}
