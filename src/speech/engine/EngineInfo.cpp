/*
 * Builds the display strings of the engine list: a gender text, a list name for a "SAPI 4" mode
 * from its mode name and speaker, and an ID made distinct by counting the entries that already
 * contain it.
 */
#include "EngineInfo.h"

using namespace Qt::StringLiterals;

QString GenderName(int wGender)
{
    static const QString GenderNames[] = { u"Nature"_s, u"Male"_s, u"Female"_s };
    return wGender >= 0 && wGender < 3 ? GenderNames[wGender] : QString();
}

QString MakeSAPI4EngineName(const QString &szModeName, const QString &szSpeaker)
{
    if (szModeName.contains(u"(TruVoice)"_s))
        return szSpeaker;
    const qsizetype l = szModeName.indexOf(u"(L&H)"_s) + 1;
    if (l == 0)
        return szModeName;
    // The mode names read "<gender> #<n> <style> (L&H)": the style sits between them.
    const qsizetype h = szModeName.indexOf(u'#') + 1;
    const qsizetype start = h + 2;
    // For "Male #2 Soft (L&H)", l is 14 and h is 6, so start is 8 and count is 4, giving "Soft".
    const qsizetype count = l - h - 4;
    const QString style
        = count > 0 && start < szModeName.size() ? szModeName.mid(start, count) : QString();
    return szSpeaker + u" ("_s + style + u")"_s;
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
    // With "ABC" and "ABC2" already listed, n is 2 and the result is "ABC3"; any ID merely
    // containing ID is counted.
    return n == 0 ? ID : ID + QString::number(n + 1);
}
