#include "SpeechRegistry.h"

#include "Registry.h"
#include "VxLog.h"

#include <exception>

using namespace Qt::StringLiterals;

void FixRegistry5()
{
    static const QString Base = u"\\Software\\Microsoft\\Speech\\Voices\\Tokens"_s;
    try {
        TRegistry reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        if (!reg.OpenKey(Base, false))
            return;
        const QStringList names = reg.GetKeyNames();
        reg.CloseKey();
        for (const QString &name : names) {
            if (!reg.OpenKey(Base + u"\\"_s + name + u"\\Attributes"_s, false))
                continue;
            if (reg.ReadString(u"Language"_s).isEmpty()) {
                reg.WriteString(u"Language"_s, u"409;9"_s);
                WriteLogFmt(u"Iffy speech engine %s fixed!"_s, name);
            }
            reg.CloseKey();
        }
    } catch (const std::exception &) {
        WriteLog(u"ERR: FixRegistry5"_s);
    }
}
