#include "ConvertedText.h"

using namespace Qt::StringLiterals;

QString JoinCrLfLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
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
