/*
 * Converts between captions with "&" access-key marks and the plain text they show.
 */
#include "VxHotkeyText.h"

using namespace Qt::StringLiterals;

QString StripHotkey(const QString &Caption)
{
    QString out;
    out.reserve(Caption.size());
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        // A mark goes; of a doubled mark one "&" stays.
        if (Caption[i] == u'&' && ++i >= Caption.size())
            break;
        out.append(Caption[i]);
    }
    return out;
}

QString QuoteAmpersands(const QString &Text)
{
    QString quoted = Text;
    return quoted.replace(u'&', u"&&"_s);
}
