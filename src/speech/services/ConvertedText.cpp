/*
 * Builds the CR LF text that converters hand back, and the error sentences for cancelled or
 * oversized conversions. Both joining helpers give an empty string once Cancel is set.
 */
#include "ConvertedText.h"

#include "VxCancel.h"

#include <algorithm>

using namespace Qt::StringLiterals;

TConvertedText CancelledConversion()
{
    return { {}, u"The conversion was cancelled"_s };
}

QString JoinCrLfLines(const QStringList &lines, const std::atomic<bool> *Cancel)
{
    // The checker gets each line's size before the line is added. A cancel drops the text built so
    // far.
    TCancelCheck cancelled(Cancel);
    QString text;
    for (const QString &line : lines) {
        if (cancelled(line.size() + 1))
            return {};
        text += line;
        text += u"\r\n"_s;
    }
    return text;
}

QString CrLfLines(QStringView text, const std::atomic<bool> *Cancel)
{
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (qsizetype from = 0; from < text.size();) {
        if (IsCancelled(Cancel))
            return {};
        // Slices of at most CancelStride characters let Cancel be seen between them. An LF is one
        // character, so no slice boundary splits a line end.
        const QStringView piece = text.sliced(from, std::min(CancelStride, text.size() - from));
        for (qsizetype start = 0;;) {
            const qsizetype lf = piece.indexOf(u'\n', start);
            out += piece.sliced(start, (lf < 0 ? piece.size() : lf) - start);
            if (lf < 0)
                break;
            out += u"\r\n"_s;
            start = lf + 1;
        }
        from += piece.size();
    }
    // For "a\nb" the loop gives "a\r\nb", and this adds the last CR LF. Empty text stays empty.
    if (!out.isEmpty() && !out.endsWith(u'\n'))
        out += u"\r\n"_s;
    return out;
}

QString TextTooLargeError(const QString &fileName)
{
    return u"%1 holds more than %2 MB of text, more than any book; it was not converted"_s.arg(
        fileName, QString::number(MaxConvertedTextBytes / (1024 * 1024)));
}

QString ConversionCancelledError(const QString &fileName)
{
    return u"The conversion of %1 was cancelled"_s.arg(fileName);
}
