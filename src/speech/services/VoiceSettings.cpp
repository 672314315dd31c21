/*
 * Builds the user's voice order from the Voices section and the installed engines, and keeps the
 * selected voice with its speed and pitch for TVoiceSettings, plus two tests for Ctrl+Alt
 * shortcuts. Each public change takes state() first, makes the change, then notify() compares and
 * emits only the signals whose parts differ. select() is the one path that picks an engine: it
 * falls back to the first listed voice, selects it in the speech component, then reads limits
 * before stored values, since those are clamped to the limits. Speed and pitch are stored per
 * voice ID, the selected index only by setVoiceIndex.
 */
#include "VoiceSettings.h"

#include "VxConfig.h"
#include "VxLog.h"
#include "VxNumbers.h"
#include "VxSpeech.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

int FindEngineIndex(const TEngineInfoList &Engines, const QString &ID)
{
    for (qsizetype i = 0; i < Engines.size(); ++i) {
        if (Engines[i].ID == ID)
            return int(i);
    }
    return -1;
}

namespace {

// A key that names an installed engine only in other letter case still belongs to it: the
// store finds keys without regard to case, so this is the same entry.
int findConfiguredEngine(const TEngineInfoList &Engines, const QString &Key)
{
    // The exact match is tried first, so of two engines whose IDs differ only in case, the exact
    // one wins.
    const int exact = FindEngineIndex(Engines, Key);
    if (exact >= 0)
        return exact;
    for (qsizetype i = 0; i < Engines.size(); ++i) {
        if (Engines[i].ID.compare(Key, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

void EnumVoiceSettings(const TEngineInfoList &Engines, const TVxConfig &Config,
                       const TEnumVoicesProc &Proc)
{
    const QString section = VoicesSection.toString();
    QStringList keys;
    Config.ReadSection(section, &keys);

    QSet<int> listed;
    for (const QString &key : std::as_const(keys)) {
        const int index = findConfiguredEngine(Engines, key);
        // Two keys can map to one engine ("Abc" and "ABC"); only the first in stored order counts,
        // so each engine is listed once.
        if (index < 0 || listed.contains(index))
            continue;
        listed.insert(index);
        // Missing fields read as empty: "0;Anna" is disabled and named Anna, while an empty value
        // has flag "" (not "0") and so is enabled with an empty name.
        const QStringList fields = Config.GetStr(key, QString(), section).split(u';');
        const TEngineInfo &engine = Engines[index];
        Proc(fields.value(0) != "0"_L1, fields.value(1), engine.Gender, engine.Vendor, index);
    }
    // Engines without a key follow, enabled and in engine order.
    for (qsizetype i = 0; i < Engines.size(); ++i) {
        if (!listed.contains(int(i)))
            Proc(true, Engines[i].Name, Engines[i].Gender, Engines[i].Vendor, int(i));
    }
}

namespace {

const QString SpeedSection = u"Speed"_s;
const QString PitchSection = u"Pitch"_s;
const QString NumbersSection = u"Numbers"_s;
const QString VocIdxKey = u"VocIdx"_s;

} // namespace

TVoiceSettings::TVoiceSettings(TVxSpeech &speech, TVxConfig &config, QObject *parent)
    : QObject(parent)
    , m_speech(speech)
    , m_config(config)
    , m_voices(readVoices())
{
    // The stored index, default 0, is only shown here, not written back.
    select(m_config.GetInt(VocIdxKey, 0, NumbersSection));
}

void TVoiceSettings::reload()
{
    const State before = state();
    m_voices = readVoices();
    // A voice that is still listed is not selected again, so its speed and pitch stay as they are.
    if (indexInList() < 0)
        select(m_engineIndex);
    notify(before);
}

int TVoiceSettings::indexInList() const
{
    for (qsizetype i = 0; i < m_voices.size(); ++i) {
        if (m_voices[i].engineIndex == m_engineIndex)
            return int(i);
    }
    return -1;
}

void TVoiceSettings::setVoiceIndex(int engineIndex)
{
    const State before = state();
    select(engineIndex);
    // Nothing is written when no voice is listed (-1) or the stored index already names this
    // engine.
    if (m_engineIndex >= 0 && m_engineIndex != m_config.GetInt(VocIdxKey, 0, NumbersSection))
        m_config.SetInt(VocIdxKey, m_engineIndex, NumbersSection);
    notify(before);
}

void TVoiceSettings::selectByIndexInList(int listIndex)
{
    // A position outside the list gives a default Voice with engine index -1, which select turns
    // into the first listed voice.
    setVoiceIndex(m_voices.value(listIndex).engineIndex);
}

QString TVoiceSettings::voiceId() const
{
    // An index the engine list lacks yields an empty ID.
    return m_engineIndex < 0 ? QString() : m_speech.Engines().value(m_engineIndex).ID;
}

QString TVoiceSettings::voiceName() const
{
    return m_voices.value(indexInList()).name;
}

void TVoiceSettings::setSpeed(int speed)
{
    const State before = state();
    store(m_speed, speed, m_limits.minSpeed, m_limits.maxSpeed, SpeedSection);
    notify(before);
}

void TVoiceSettings::setPitch(int pitch)
{
    const State before = state();
    store(m_pitch, pitch, m_limits.minPitch, m_limits.maxPitch, PitchSection);
    notify(before);
}

void TVoiceSettings::rereadStored()
{
    const State before = state();
    readStored();
    notify(before);
}

void TVoiceSettings::applyToSpeech() const
{
    m_speech.SetSpeed(static_cast<quint32>(m_speed));
    if (hasPitch())
        m_speech.SetPitch(static_cast<quint16>(m_pitch));
}

void TVoiceSettings::resetSpeed()
{
    const State before = state();
    // Only a SAPI 4 voice is selected again for speed; a failed selection changes no state, so
    // returning without notify is consistent.
    if (m_limits.family == sapi4 && !selectAgain())
        return;
    store(m_speed, m_limits.defSpeed, m_limits.minSpeed, m_limits.maxSpeed, SpeedSection);
    notify(before);
}

void TVoiceSettings::resetPitch()
{
    const State before = state();
    if (!selectAgain())
        return;
    store(m_pitch, m_limits.defPitch, m_limits.minPitch, m_limits.maxPitch, PitchSection);
    notify(before);
}

QList<TVoiceSettings::Voice> TVoiceSettings::readVoices() const
{
    QList<Voice> voices;
    EnumVoiceSettings(m_speech.Engines(), m_config,
                      [&voices](bool enabled, const QString &name, const QString &gender,
                                const QString &vendor, int index) {
                          // Disabled voices are left out, so positions and engine indexes differ:
                          // with engines 0 to 2 and engine 1 disabled, the list holds 0 and 2, and
                          // engine 2 is at position 1.
                          if (enabled)
                              voices.append({ index, name, gender, vendor });
                      });
    return voices;
}

TVoiceSettings::State TVoiceSettings::state() const
{
    // With nothing selected, value(-1) gives a default Voice.
    return { m_voices, m_voices.value(indexInList()), m_limits, m_speed, m_pitch };
}

void TVoiceSettings::notify(const State &before)
{
    if (m_voices != before.voices)
        Q_EMIT voicesChanged();
    // Voices compare by value, so a changed display name also emits voiceChanged.
    if (m_voices.value(indexInList()) != before.voice || m_limits != before.limits)
        Q_EMIT voiceChanged();
    if (m_speed != before.speed)
        Q_EMIT speedChanged(m_speed);
    if (m_pitch != before.pitch)
        Q_EMIT pitchChanged(m_pitch);
}

void TVoiceSettings::select(int engineIndex)
{
    // As the voice box always shows a voice while it lists one.
    m_engineIndex = engineIndex;
    if (indexInList() < 0)
        m_engineIndex = m_voices.isEmpty() ? -1 : m_voices.constFirst().engineIndex;
    // A failed selection is logged but the index kept; readLimits then takes what the component
    // reports.
    if (m_engineIndex >= 0 && !m_speech.SelectEngine(m_engineIndex))
        WriteLogFmt(u"The voice %s could not be selected"_s, voiceName());
    readLimits();
    readStored();
}

void TVoiceSettings::readStored()
{
    m_speed = storedValue(SpeedSection, m_limits.minSpeed, m_limits.maxSpeed, m_limits.defSpeed);
    m_pitch = storedValue(PitchSection, m_limits.minPitch, m_limits.maxPitch, m_limits.defPitch);
}

bool TVoiceSettings::selectAgain()
{
    if (m_engineIndex < 0 || !m_speech.SelectEngine(m_engineIndex))
        return false;
    readLimits();
    return true;
}

void TVoiceSettings::readLimits()
{
    // Cleared first, so without a voice every limit is 0, and pitch limits stay 0 for a family
    // other than SAPI 4.
    m_limits = Limits();
    if (m_engineIndex < 0)
        return;
    // After a failed selection the component names no family and still reports the limits of
    // the voice it had before; they are taken as they stand.
    m_limits.family = m_speech.CurEngineVer();
    m_limits.minSpeed = m_speech.MinSpeed();
    m_limits.maxSpeed = m_speech.MaxSpeed();
    m_limits.defSpeed = m_speech.DefSpeed();
    if (m_limits.family == sapi4) {
        m_limits.minPitch = m_speech.MinPitch();
        m_limits.maxPitch = m_speech.MaxPitch();
        m_limits.defPitch = m_speech.DefPitch();
    }
}

int TVoiceSettings::storedValue(const QString &section, int min, int max, int def) const
{
    const QString id = voiceId();
    // Without a voice ID the default is used; either way the result is clamped, e.g. a stored 15
    // with limits 0 to 10 gives 10.
    return ClampInt(id.isEmpty() ? def : m_config.GetInt(id, def, section), min, max);
}

void TVoiceSettings::store(int &value, int wanted, int min, int max, const QString &section)
{
    const int clamped = ClampInt(wanted, min, max);
    // A clamped value equal to the current one writes nothing: setSpeed(500) with maximum 300 and
    // speed already 300 stores nothing.
    if (clamped == value)
        return;
    value = clamped;
    if (const QString id = voiceId(); !id.isEmpty())
        m_config.SetInt(id, value, section);
}

bool IsCtrlAltShortcut(QStringView ShortCut)
{
    // The class library writes the modifiers first and always in this order.
    bool ctrl = false;
    bool alt = false;
    // "Shift+Ctrl+Alt+Z" loses Shift, then Ctrl, then Alt, and is true; "Alt+Ctrl+Z" is false,
    // since Ctrl is looked for only before Alt.
    if (ShortCut.startsWith(u"Shift+"))
        ShortCut = ShortCut.sliced(6);
    if (ShortCut.startsWith(u"Ctrl+")) {
        ctrl = true;
        ShortCut = ShortCut.sliced(5);
    }
    if (ShortCut.startsWith(u"Alt+")) {
        alt = true;
        ShortCut = ShortCut.sliced(4);
    }
    return ctrl && alt;
}

bool IsCtrlAltShortcut(QKeyCombination ShortCut)
{
    // Only these two modifier flags are tested; Shift and the key are ignored.
    const Qt::KeyboardModifiers mods = ShortCut.keyboardModifiers();
    return mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::AltModifier);
}
