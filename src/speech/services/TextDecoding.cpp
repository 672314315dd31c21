#include "TextDecoding.h"

using namespace Qt::StringLiterals;

QString NormalizeLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += u"\r\n"_s;
        } else {
            out += c;
        }
    }
    if (out.size() > 2 && out.endsWith(u"\r\n"_s))
        out.chop(2);
    return out;
}
