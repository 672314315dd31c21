/*
 * String helpers over TRegistry. Writing opens the key with full access and creates it, while
 * reading opens it read-only without creating it and turns any registry exception into an empty
 * string.
 */
#include "VxRegistry.h"

using namespace Qt::StringLiterals;
using namespace orv::registry;

void RegWriteStr(const QString &Key, const QString &Name, const QString &Value, HKEY RootKey)
{
    TRegistry reg(RootKey, KEY_ALL_ACCESS);
    if (!reg.OpenKey(Key, true))
        throw ERegistryException(u"Failed to create key '%1'"_s.arg(Key));
    reg.WriteString(Name, Value);
}

QString RegReadStr(const QString &Key, const QString &Name, HKEY RootKey)
{
    try {
        TRegistry reg(RootKey, KEY_READ);
        if (!reg.OpenKey(Key, false))
            return QString();
        return reg.ReadString(Name);
    } catch (const ERegistryException &) {
        return QString();
    }
}

bool RegDeleteValue(const QString &Key, const QString &Name, HKEY RootKey)
{
    TRegistry reg(RootKey, KEY_ALL_ACCESS);
    // The value is deleted only when the key opened.
    return reg.OpenKey(Key, true) && reg.DeleteValue(Name);
}
