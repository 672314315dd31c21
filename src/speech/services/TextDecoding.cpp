#include "TextDecoding.h"

#include "VxCancel.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString NormalizeLineBreaks(const QString &text, const std::atomic<bool> *Cancel)
{
    TCancelCheck cancelled(Cancel);
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (cancelled())
            return {};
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

QString Utf8ToText(QByteArrayView bytes, const std::atomic<bool> *Cancel)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype from = 0; from < bytes.size();) {
        if (IsCancelled(Cancel))
            return {};
        // A piece ends where a character starts, so none is cut in two.
        qsizetype end = std::min(bytes.size(), from + CancelStride);
        for (int back = 0; back < 3 && end < bytes.size() && end > from + 1
             && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        text += QString::fromUtf8(bytes.sliced(from, end - from));
        from = end;
    }
    return text;
}
