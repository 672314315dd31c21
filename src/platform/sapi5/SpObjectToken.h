#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace orv::registry {
class RegistryHive;
} // namespace orv::registry

namespace orv::sapi5 {

// Where voice tokens live in the registry's local-machine hive.
inline const QString SpVoiceTokensKey
    = QStringLiteral("\\Software\\Microsoft\\Speech\\Voices\\Tokens");

// One installed voice, read from its token key in the registry: the key's default value is the
// description, "CLSID" the voice's own ID, and the Attributes subkey holds Name, Vendor,
// Gender, Age and Language.
class SpObjectToken
{
public:
    SpObjectToken() = default;
    // `snapshot` is the registry as read for a whole token list; without one each lookup
    // reads the registry.
    SpObjectToken(QString keyName, QString voiceIdentifier,
                  std::shared_ptr<const registry::RegistryHive> snapshot = {});

    // The token key's name below SpVoiceTokensKey.
    [[nodiscard]] QString Id() const { return m_keyName; }
    // The espeak-ng voice this token speaks with.
    [[nodiscard]] QString voiceIdentifier() const { return m_voiceIdentifier; }
    [[nodiscard]] bool isNull() const { return m_keyName.isEmpty(); }

    // Empty when the token or the value is missing.
    [[nodiscard]] QString GetDescription(int locale = 0) const;
    [[nodiscard]] QString GetAttribute(const QString &name) const;
    // A value of the token's data key, such as "CLSID".
    [[nodiscard]] QString GetStringValue(const QString &name) const;

    bool operator==(const SpObjectToken &other) const { return m_keyName == other.m_keyName; }

private:
    [[nodiscard]] QString readValue(const QString &subKey, const QString &name) const;

    QString m_keyName;
    QString m_voiceIdentifier;
    std::shared_ptr<const registry::RegistryHive> m_snapshot;
};

using SpObjectTokens = std::vector<SpObjectToken>;

// Writes a token for every installed espeak-ng voice that has none yet (an existing token is
// left as it is, repairs included) and removes tokens of ours whose voice is gone. False with
// `error` when espeak-ng has no voices or the registry cannot be written.
bool registerVoiceTokens(QString *error = nullptr);

// The "CLSID" of an espeak-ng voice's token: a name-based GUID of the engine and the voice,
// brace-wrapped and upper-case.
[[nodiscard]] QString voiceClsid(const QString &voiceIdentifier);

} // namespace orv::sapi5
