#include "SpeechRegistry.h"

#include "Registry.h"
#include "RegistryHive.h"
#include "VxLog.h"

#include <exception>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace {

const QString TokensKey = u"Software\\Microsoft\\Speech\\Voices\\Tokens"_s;

// The tokens whose Attributes key has no language, read from one snapshot of the hive so the
// usual case (nothing to repair) costs one read. Raises for a language that is not text.
QStringList TokensWithoutLanguage()
{
    QString error;
    const std::shared_ptr<const RegistryHive> snapshot
        = RegistryHive::snapshot(TRegistry::hiveFile(HKEY_LOCAL_MACHINE), &error);
    if (!snapshot)
        throw ERegistryException(error);
    const RegistryHive &hive = *snapshot;
    QStringList names;
    for (const QString &name : hive.subKeyNames(TokensKey)) {
        const TRegKey *attributes = hive.find(TokensKey + u"\\"_s + name + u"\\Attributes"_s);
        if (!attributes)
            continue;
        const TRegValue *language = RegistryHive::findValue(*attributes, u"Language"_s);
        if (language && language->type != rdString && language->type != rdExpandString)
            throw ERegistryException(u"Language of %1 is not text"_s.arg(name));
        if (!language || language->text.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

void FixRegistry5()
{
    try {
        const QStringList names = TokensWithoutLanguage();
        // Keys that cannot be opened for writing (a read-only hive) are left as they are.
        TRegistry reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        for (const QString &name : names) {
            if (!reg.OpenKey(u"\\"_s + TokensKey + u"\\"_s + name + u"\\Attributes"_s, false))
                continue;
            reg.WriteString(u"Language"_s, u"409;9"_s);
            WriteLogFmt(u"Iffy speech engine %s fixed!"_s, name);
            reg.CloseKey();
        }
    } catch (const std::exception &) {
        WriteLog(u"ERR: FixRegistry5"_s);
    }
}
