#include "DocToText.h"

using namespace Qt::StringLiterals;

TConvertedText WordBinaryToText(const QString &DocFile, int timeoutMs,
                                const std::atomic<bool> *cancel)
{
    TConvertedText result
        = RunTextConverter(u"antiword"_s, { u"-w"_s, u"0"_s, u"-m"_s, u"UTF-8.txt"_s }, DocFile, {},
                           timeoutMs, cancel);
    // antiword opens with an empty line of its own and may end with some.
    while (result.text.startsWith(u"\r\n"_s))
        result.text.remove(0, 2);
    while (result.text.endsWith(u"\r\n"_s))
        result.text.chop(2);
    return result;
}
