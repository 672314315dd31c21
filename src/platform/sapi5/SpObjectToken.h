#pragma once

#include <QString>

#include <vector>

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
    SpObjectToken(QString keyName, QString voiceIdentifier);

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

    bool operator==(const SpObjectToken &) const = default;

private:
    QString m_keyName;
    QString m_voiceIdentifier;
};

using SpObjectTokens = std::vector<SpObjectToken>;

} // namespace orv::sapi5
