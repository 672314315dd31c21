#include "ConvertedText.h"

using namespace Qt::StringLiterals;

QString JoinCrLfLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}
