#include "VxText.h"

QString TrimBlanks(const QString &S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && S[first].unicode() <= 32)
        ++first;
    while (last > first && S[last - 1].unicode() <= 32)
        --last;
    return first == 0 && last == S.size() ? S : S.mid(first, last - first);
}
