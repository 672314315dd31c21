#include "EngineInfo.h"

using namespace Qt::StringLiterals;

QString GenderName(int wGender)
{
    static const QString GenderNames[] = { u"Nature"_s, u"Male"_s, u"Female"_s };
    return wGender >= 0 && wGender < 3 ? GenderNames[wGender] : QString();
}

QString MakeUniqueEngineID(const TEngineInfoList &List, const QString &ID)
{
    if (ID.isEmpty())
        return ID;
    qsizetype n = 0;
    for (const TEngineInfo &info : List) {
        if (info.ID.contains(ID, Qt::CaseSensitive))
            ++n;
    }
    return n == 0 ? ID : ID + QString::number(n + 1);
}
