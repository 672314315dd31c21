/*
 * Keeps a registry token under the SAPI voice tokens key for each voice espeak-ng lists, and
 * removes prefixed tokens whose voice is gone. It also builds in-memory tokens for those voices.
 * Token names come from the voice identifier, and each voice's ID is a name-based UUID.
 * registerVoiceTokens first applies its change to a copy of a snapshot and writes through
 * RegistryHive::modify only when that copy changed. installedVoiceTokens never writes: it adds
 * missing tokens to a copy and hands that copy, or the snapshot itself, to every token.
 */
#include "VoiceTokens.h"

#include "Espeak.h"
#include "Registry.h"
#include "RegistryHive.h"

#include <QHash>
#include <QSet>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace orv::sapi5 {

namespace {

// Removal touches only keys that start with this prefix, compared case-insensitively.
constexpr QLatin1StringView TokenPrefix { "eSpeakNG_" };

// Windows language IDs of the languages most voices speak; a voice of another language gets
// no "Language" attribute.
QString languageId(const QString &language)
{
    // Exact region tags are tried first, then the part before the first "-". "en-GB" gives "809",
    // "en-AU" falls back to "en" and gives "409", and an unlisted language gives an empty string.
    static const QHash<QString, QString> exact {
        { u"en-gb"_s, u"809"_s },   { u"en-us"_s, u"409"_s }, { u"pt-br"_s, u"416"_s },
        { u"es-419"_s, u"580A"_s }, { u"fr-be"_s, u"80C"_s }, { u"fr-ch"_s, u"100C"_s }
    };
    static const QHash<QString, QString> primary {
        { u"en"_s, u"409"_s },  { u"de"_s, u"407"_s },  { u"fr"_s, u"40C"_s },
        { u"es"_s, u"C0A"_s },  { u"it"_s, u"410"_s },  { u"pt"_s, u"816"_s },
        { u"nl"_s, u"413"_s },  { u"ru"_s, u"419"_s },  { u"pl"_s, u"415"_s },
        { u"cs"_s, u"405"_s },  { u"sv"_s, u"41D"_s },  { u"da"_s, u"406"_s },
        { u"fi"_s, u"40B"_s },  { u"nb"_s, u"414"_s },  { u"el"_s, u"408"_s },
        { u"tr"_s, u"41F"_s },  { u"hu"_s, u"40E"_s },  { u"ro"_s, u"418"_s },
        { u"bg"_s, u"402"_s },  { u"hr"_s, u"41A"_s },  { u"sk"_s, u"41B"_s },
        { u"sl"_s, u"424"_s },  { u"uk"_s, u"422"_s },  { u"ja"_s, u"411"_s },
        { u"cmn"_s, u"804"_s }, { u"ko"_s, u"412"_s },  { u"ar"_s, u"401"_s },
        { u"he"_s, u"40D"_s },  { u"hi"_s, u"439"_s },  { u"vi"_s, u"42A"_s },
        { u"id"_s, u"421"_s },  { u"ca"_s, u"403"_s },  { u"et"_s, u"425"_s },
        { u"lv"_s, u"426"_s },  { u"lt"_s, u"427"_s },  { u"is"_s, u"40F"_s },
        { u"ga"_s, u"83C"_s },  { u"cy"_s, u"452"_s },  { u"eu"_s, u"42D"_s },
        { u"af"_s, u"436"_s },  { u"sw"_s, u"441"_s },  { u"fa"_s, u"429"_s },
        { u"ms"_s, u"43E"_s },  { u"sr"_s, u"C1A"_s },  { u"mk"_s, u"42F"_s },
        { u"th"_s, u"41E"_s },  { u"te"_s, u"44A"_s },  { u"uz"_s, u"443"_s },
        { u"tt"_s, u"444"_s },  { u"tk"_s, u"442"_s },  { u"ug"_s, u"480"_s },
        { u"si"_s, u"45B"_s },  { u"sd"_s, u"459"_s },  { u"pa"_s, u"446"_s },
        { u"or"_s, u"448"_s },  { u"ne"_s, u"461"_s },  { u"mr"_s, u"44E"_s },
        { u"ml"_s, u"44C"_s },  { u"mt"_s, u"43A"_s },  { u"mi"_s, u"481"_s },
        { u"lb"_s, u"46E"_s },  { u"ky"_s, u"440"_s },  { u"kk"_s, u"43F"_s },
        { u"kn"_s, u"44B"_s },  { u"kok"_s, u"457"_s }, { u"kl"_s, u"46F"_s },
        { u"gu"_s, u"447"_s },  { u"gd"_s, u"491"_s },  { u"as"_s, u"44D"_s },
        { u"be"_s, u"423"_s },  { u"ba"_s, u"46D"_s },  { u"am"_s, u"45E"_s },
        { u"bs"_s, u"141A"_s }, { u"yue"_s, u"C04"_s }, { u"quc"_s, u"486"_s },
        { u"qu"_s, u"46B"_s },  { u"tn"_s, u"432"_s },  { u"haw"_s, u"475"_s },
        { u"chr"_s, u"45C"_s }, { u"ka"_s, u"437"_s },  { u"hy"_s, u"42B"_s },
        { u"ta"_s, u"449"_s },  { u"bn"_s, u"445"_s },  { u"ur"_s, u"420"_s },
        { u"sq"_s, u"41C"_s },  { u"az"_s, u"42C"_s }
    };
    const QString lower = language.toLower();
    if (const auto it = exact.constFind(lower); it != exact.cend())
        return *it;
    return primary.value(lower.section(u'-', 0, 0));
}

QString tokenName(const QString &identifier)
{
    // Each "/" becomes "_": "a/b" gives "eSpeakNG_a_b".
    QString name = identifier;
    name.replace(u'/', u'_');
    return TokenPrefix + name;
}

} // namespace

// A voice's ID is a name-based GUID of the engine and the voice, so settings kept under it
// stay with the voice when others are installed or removed.
QString voiceClsid(const QString &identifier)
{
    // The engine namespace is derived once from the null UUID. The same identifier always yields
    // the same braced, upper-case GUID.
    static const QUuid engine = QUuid::createUuidV5(QUuid(), u"espeak-ng"_s);
    return QUuid::createUuidV5(engine, identifier).toString(QUuid::WithBraces).toUpper();
}

namespace {

// Adds a token for each voice without one; true when something was added.
bool addMissingTokens(RegistryHive &hive, const std::vector<EspeakVoice> &voices)
{
    // The same path is built in registerVoiceTokens, so lookups and removals address the same
    // keys.
    const QString base = SpVoiceTokensKey.mid(1);
    bool changed = false;
    for (const EspeakVoice &voice : voices) {
        const QString path = base + u'\\' + tokenName(voice.identifier);
        // Looked up read-only, so a hive that needs nothing is not copied.
        if (std::as_const(hive).find(path))
            continue;
        TRegKey *key = hive.create(path);
        // The key's default value is the voice name; CLSID and VoiceIdentifier sit beside it, and
        // the descriptive values go in the Attributes subkey.
        RegistryHive::setValue(*key, { QString(), rdString, voice.name, 0 });
        RegistryHive::setValue(*key, { u"CLSID"_s, rdString, voiceClsid(voice.identifier), 0 });
        RegistryHive::setValue(*key, { u"VoiceIdentifier"_s, rdString, voice.identifier, 0 });
        TRegKey *attributes = hive.create(path + u"\\Attributes"_s);
        RegistryHive::setValue(*attributes, { u"Name"_s, rdString, voice.name, 0 });
        RegistryHive::setValue(*attributes, { u"Vendor"_s, rdString, u"eSpeak NG"_s, 0 });
        // Gender 1 is male, 2 is female, and anything else is neutral.
        const QString gender = voice.gender == 1 ? u"Male"_s
            : voice.gender == 2                  ? u"Female"_s
                                                 : u"Neutral"_s;
        RegistryHive::setValue(*attributes, { u"Gender"_s, rdString, gender, 0 });
        RegistryHive::setValue(*attributes, { u"Age"_s, rdString, u"Adult"_s, 0 });
        RegistryHive::setValue(*attributes,
                               { u"Language"_s, rdString, languageId(voice.language), 0 });
        changed = true;
    }
    return changed;
}

} // namespace

bool registerVoiceTokens(QString *error)
{
    const std::vector<EspeakVoice> voices = Espeak::voices();
    // Returning here keeps an empty list from removing every prefixed token.
    if (voices.empty()) {
        if (error)
            *error = u"espeak-ng lists no voices."_s;
        return false;
    }
    const QString base = SpVoiceTokensKey.mid(1);
    QSet<QString> wanted;
    for (const EspeakVoice &voice : voices)
        wanted.insert(RegistryHive::fold(tokenName(voice.identifier)));
    // Adds missing tokens and then removes stale ones. It returns whether the hive changed, and it
    // is used both on the snapshot copy and through modify.
    const auto change = [&](RegistryHive &hive) {
        bool changed = addMissingTokens(hive, voices);
        for (const QString &name : hive.subKeyNames(base)) {
            if (name.startsWith(TokenPrefix, Qt::CaseInsensitive)
                && !wanted.contains(RegistryHive::fold(name))) {
                hive.removeTree(base + u'\\' + name);
                changed = true;
            }
        }
        return changed;
    };
    const QString file = TRegistry::hiveFile(HKEY_LOCAL_MACHINE);
    QString failure;
    // Usually every token is there already: a look at the hive as it stands then suffices,
    // without taking the lock or writing.
    if (const std::shared_ptr<const RegistryHive> current
        = RegistryHive::snapshot(file, &failure)) {
        RegistryHive copy = *current;
        if (!change(copy))
            return true;
    }
    // change is handed to modify, so the tokens to write are worked out again there rather than
    // taken from the snapshot copy.
    const bool ok = RegistryHive::modify(file, change, &failure);
    if (!ok && error)
        *error = u"The voice tokens could not be written: %1"_s.arg(failure);
    return ok;
}

SpObjectTokens installedVoiceTokens()
{
    const std::vector<EspeakVoice> voices = Espeak::voices();
    QString error;
    std::shared_ptr<const RegistryHive> hive
        = RegistryHive::snapshot(TRegistry::hiveFile(HKEY_LOCAL_MACHINE), &error);
    // A damaged hive lends nothing; the voices still get their tokens in memory.
    RegistryHive complete;
    // Without a snapshot the tokens are built on an empty hive.
    if (hive)
        complete = *hive;
    else
        complete.clear();
    // A new shared hive is made only when tokens were added or there was no snapshot; otherwise
    // the tokens share the snapshot itself.
    if (addMissingTokens(complete, voices) || !hive)
        hive = std::make_shared<const RegistryHive>(std::move(complete));
    SpObjectTokens tokens;
    tokens.reserve(voices.size());
    for (const EspeakVoice &voice : voices)
        tokens.emplace_back(tokenName(voice.identifier), voice.identifier, hive);
    return tokens;
}

} // namespace orv::sapi5
