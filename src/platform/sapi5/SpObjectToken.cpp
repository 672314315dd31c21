/*
 * Reads a voice token's string values from the local-machine registry hive, using the token's
 * shared snapshot when it has one and a fresh snapshot of the hive file on each call otherwise.
 */
#include "SpObjectToken.h"

#include "Registry.h"
#include "RegistryHive.h"

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace orv::sapi5 {

SpObjectToken::SpObjectToken(QString keyName, QString voiceIdentifier,
                             std::shared_ptr<const RegistryHive> snapshot)
    : m_keyName(std::move(keyName))
    , m_voiceIdentifier(std::move(voiceIdentifier))
    , m_snapshot(std::move(snapshot))
{ }

QString SpObjectToken::readValue(const QString &subKey, const QString &name) const
{
    if (isNull())
        return {};
    std::shared_ptr<const RegistryHive> hive = m_snapshot;
    if (!hive) {
        QString error;
        hive = RegistryHive::snapshot(TRegistry::hiveFile(HKEY_LOCAL_MACHINE), &error);
        if (!hive)
            return {};
    }
    // The path is SpVoiceTokensKey without its leading backslash, then the token key, then subKey;
    // a missing value, or one that is not a string, reads as empty.
    const TRegKey *key = hive->find(SpVoiceTokensKey.mid(1) + u'\\' + m_keyName + subKey);
    const TRegValue *value = key ? RegistryHive::findValue(*key, name) : nullptr;
    return value && value->type == rdString ? value->text : QString();
}

QString SpObjectToken::GetDescription(int locale) const
{
    Q_UNUSED(locale);
    // The empty name selects the token key's default value; the locale is ignored.
    return readValue(QString(), QString());
}

QString SpObjectToken::GetAttribute(const QString &name) const
{
    return readValue(u"\\Attributes"_s, name);
}

QString SpObjectToken::GetStringValue(const QString &name) const
{
    return readValue(QString(), name);
}

} // namespace orv::sapi5
