/*
 * Prepares text for the speech services: line breaks are unified to CR LF, and UTF-8 bytes are
 * decoded piece by piece. Both loops check the cancel flag as they go, so another thread can end
 * them early.
 */
#include "TextDecoding.h"

#include "VxCancel.h"
#include "VxTextFile.h"

using namespace Qt::StringLiterals;

QString NormalizeLineBreaks(const QString &text, const std::atomic<bool> *Cancel)
{
    TCancelCheck cancelled(Cancel);
    QString out;
    // Room for some LF-to-CR LF growth: 320 characters reserve 330.
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (cancelled())
            return {};
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // A CR LF pair is one break, so "a\r\nb" gives one CR LF rather than two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += u"\r\n"_s;
        } else {
            out += c;
        }
    }
    // A text that is only one break keeps it; a break after other characters is chopped.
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
        // Decodes up to the end Utf8PieceEnd returns; cancellation is checked between pieces.
        const qsizetype end = Utf8PieceEnd(bytes, from);
        text += QString::fromUtf8(bytes.sliced(from, end - from));
        from = end;
    }
    return text;
}
