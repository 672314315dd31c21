/*
 * Text helpers on QString: trimming, search and replace with optional case folding and whole-word
 * tests, and keeping or replacing characters through a 256-code bit set. RemoveText calls
 * ReplaceTextEx with an empty replacement. ReplaceChars builds its set with CharSetOf before
 * calling ReplaceCharSet.
 */
#include "VxText.h"

namespace {

// Upper case one UTF-16 unit at a time: the copy keeps the length and positions of the text.
QString FoldCase(const QString &S)
{
    // The loop writes every unit, so the uninitialized allocation is filled.
    QString out(S.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < S.size(); ++i)
        out[i] = S[i].toUpper();
    return out;
}

} // namespace

QString TrimBlanks(const QString &S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && S[first].unicode() <= 32)
        ++first;
    while (last > first && S[last - 1].unicode() <= 32)
        --last;
    // When nothing is trimmed, S itself is returned and no substring is built.
    return first == 0 && last == S.size() ? S : S.mid(first, last - first);
}

bool IsWordChar(QChar C)
{
    // Every code above 127 counts without a test, so accented letters and other scripts never end
    // a word.
    if (C.unicode() > 127)
        return true;
    return C.isLetterOrNumber() || C == u'_' || C == u'-';
}

QString ReplaceTextEx(const QString &Text, const QString &Old, const QString &New, bool IgnoreCase,
                      bool ReplaceAll, bool WholeWord)
{
    if (Old.isEmpty() || Text.isEmpty())
        return Text;
    // FoldCase keeps positions, so a match index in search is the same index in Text, and the
    // copying below depends on that.
    const QString search = IgnoreCase ? FoldCase(Text) : Text;
    const QString old = IgnoreCase ? FoldCase(Old) : Old;
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (from < search.size()) {
        const qsizetype p = search.indexOf(old, from);
        if (p < 0)
            break;
        const qsizetype end = p + old.size();
        // The search goes on past each match, even one the whole-word test rejects, so matches
        // never overlap: "aaa" with Old "aa" matches once, at 0.
        from = end;
        // The neighbours are taken from the whole text, never from a copy already cut at an
        // earlier match, so "cat" is no whole word inside "catcat".
        if (WholeWord
            && ((p > 0 && IsWordChar(Text[p - 1])) || (end < Text.size() && IsWordChar(Text[end]))))
            continue;
        result += QStringView(Text).mid(copied, p - copied);
        result += New;
        copied = end;
        if (!ReplaceAll)
            break;
    }
    // Old is never empty here, so copied stays 0 only when nothing was replaced.
    if (copied == 0)
        return Text;
    result += QStringView(Text).mid(copied);
    return result;
}

QString RemoveText(const QString &Text, const QString &Sub, TReplaceFlags Flags)
{
    return ReplaceTextEx(Text, Sub, QString(), Flags.testFlag(rfIgnoreCase),
                         Flags.testFlag(rfReplaceAll), false);
}

QString KeepChars(const QString &Text, const TCharSet &CharSet)
{
    QString out;
    for (const QChar c : Text) {
        if (c.isNull())
            break;
        // Codes above 255 are never kept.
        if (c.unicode() < 256 && CharSet.test(c.unicode()))
            out += c;
    }
    return out;
}

QString ReplaceCharSet(const QString &Text, const TCharSet &CharSet, QChar NewChar)
{
    // An empty set returns Text whole, characters after a NUL included.
    if (CharSet.none())
        return Text;
    QString out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        if (c.isNull())
            break;
        out += c.unicode() < 256 && CharSet.test(c.unicode()) ? NewChar : c;
    }
    return out;
}

TCharSet CharSetOf(const QString &Chars)
{
    TCharSet set;
    for (const QChar c : Chars) {
        // Codes above 255 are dropped, so they never join the set.
        if (c.unicode() < 256)
            set.set(c.unicode());
    }
    return set;
}

QString ReplaceChars(const QString &Text, const QString &Chars, QChar NewChar)
{
    if (Chars.isEmpty())
        return Text;
    return ReplaceCharSet(Text, CharSetOf(Chars), NewChar);
}

int CharCount(const QString &Text, QChar C)
{
    // The count is narrowed to int.
    return static_cast<int>(Text.count(C));
}

bool HasChar(const QString &Text, QChar C)
{
    return Text.contains(C);
}
