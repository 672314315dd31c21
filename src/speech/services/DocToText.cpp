#include "DocToText.h"

#include "DocxToText.h"
#include "ExternalConverter.h"
#include "RtfToText.h"

#include <QFile>

using namespace Qt::StringLiterals;

TConvertedText WordBinaryToText(const QString &DocFile, int timeoutMs)
{
    TConvertedText result = RunTextConverter(
        u"antiword"_s, { u"-w"_s, u"0"_s, u"-m"_s, u"UTF-8.txt"_s }, DocFile, {}, timeoutMs);
    // antiword opens with an empty line of its own and may end with some.
    while (result.text.startsWith(u"\r\n"_s))
        result.text.remove(0, 2);
    while (result.text.endsWith(u"\r\n"_s))
        result.text.chop(2);
    return result;
}

TConvertResult DocToText(const QString &DocFile, const QString &TxtFile)
{
    if (const QString error = CheckDocumentSize(DocFile); !error.isEmpty())
        return { error };
    QFile file(DocFile);
    if (!file.open(QIODevice::ReadOnly))
        return { u"Can not read %1: %2"_s.arg(DocFile, file.errorString()) };
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return SaveConvertedText(DocxToText(DocFile), TxtFile);
    if (head.startsWith("{\\rtf"))
        return SaveConvertedText(RtfToText(DocFile), TxtFile);
    return SaveConvertedText(WordBinaryToText(DocFile), TxtFile);
}
