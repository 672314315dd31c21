#pragma once

#include "EngineInfo.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>

class TVxConfig;
class TVxSpeech;

// Section of config.ini that holds the user's voice list: one key per engine ID in the
// user's order, each value "flag;name" ("0" disabled, anything else enabled).
inline constexpr QStringView VoicesSection = u"Voices";

// Receives one voice: whether it is offered for speaking, its display name, the engine's
// gender and vendor, and its index in the engine list.
using TEnumVoicesProc = std::function<void(
    bool bEnabled, const QString &sName, const QString &sGender, const QString &sVendor, int nIdx)>;

// The index of the engine whose ID equals ID exactly (with letter case); -1 when none does.
[[nodiscard]] int FindEngineIndex(const TEngineInfoList &Engines, const QString &ID);

// The one voice order of the system: first the configured voices of section "Voices" in
// their stored order (keys of engines that are not installed are skipped), then every
// installed engine not configured yet, enabled and under its own name, in engine order.
// A key that differs from an engine's ID only in letter case counts as that engine's.
void EnumVoiceSettings(const TEngineInfoList &Engines, const TVxConfig &Config,
                       const TEnumVoicesProc &Proc);

// The voices offered for speaking and the selected one's speed and pitch, as every window that
// shows them sees them. The configuration holds it all: section "Voices" the list,
// "Numbers/VocIdx" the selected voice's engine index, "Speed" and "Pitch" one value per voice
// ID. Selecting a voice selects it in the speech component too; a request takes speed and pitch
// with applyToSpeech. Only the user's choices are stored: showing the stored voice, or the first
// one in place of a voice no longer listed, stores nothing, so another program's choice written
// meanwhile is not overwritten. Used from the speech component's thread only.
class TVoiceSettings final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVoiceSettings)

public:
    struct Voice
    {
        int engineIndex = -1;
        QString name;
        QString gender;
        QString vendor;

        friend bool operator==(const Voice &, const Voice &) = default;
    };

    // Lists the voices and selects the stored one. speech and config must outlive this object.
    TVoiceSettings(TVxSpeech &speech, TVxConfig &config, QObject *parent = nullptr);

    // The enabled voices, in the order of EnumVoiceSettings.
    [[nodiscard]] const QList<Voice> &voices() const { return m_voices; }
    // Reads the list again after section "Voices" changed. The selected voice stays selected
    // while it is listed; otherwise the first listed voice is selected.
    void reload();

    // The selected voice's engine index; -1 when no voice is listed.
    [[nodiscard]] int voiceIndex() const { return m_engineIndex; }
    // The selected voice's position in voices(); -1 when no voice is listed.
    [[nodiscard]] int indexInList() const;
    // The user's choice: selects the listed voice with this engine index, or the first listed
    // voice when none has it, and stores it where the configuration names another. The engine
    // is selected even when the voice is selected already (a selection that failed may work
    // now), and speed and pitch are read from the configuration again.
    void setVoiceIndex(int engineIndex);
    // The same by position in voices(); a position outside it selects the first listed voice.
    void selectByIndexInList(int listIndex);
    // The selected voice's ID and display name; empty when no voice is listed.
    [[nodiscard]] QString voiceId() const;
    [[nodiscard]] QString voiceName() const;

    // Speed and pitch stay within the selected voice's limits, as its selection reported them.
    // The setters store a new value under the voice's ID.
    [[nodiscard]] int speed() const { return m_speed; }
    void setSpeed(int speed);
    [[nodiscard]] int minSpeed() const { return m_limits.minSpeed; }
    [[nodiscard]] int maxSpeed() const { return m_limits.maxSpeed; }
    [[nodiscard]] int defSpeed() const { return m_limits.defSpeed; }
    // Pitch, and its limits, are 0 for a voice without pitch.
    [[nodiscard]] int pitch() const { return m_pitch; }
    void setPitch(int pitch);
    [[nodiscard]] int minPitch() const { return m_limits.minPitch; }
    [[nodiscard]] int maxPitch() const { return m_limits.maxPitch; }
    [[nodiscard]] int defPitch() const { return m_limits.defPitch; }
    // Whether the voice has a pitch to set (the "SAPI 4" family).
    [[nodiscard]] bool hasPitch() const { return m_limits.family == sapi4; }
    // Whether speed is a rate around 0 rather than words per minute (the "SAPI 5" family).
    [[nodiscard]] bool isRate() const { return m_limits.family == sapi5; }
    // Whether a running speech takes a new speed at once (the "SAPI 5" family); other voices
    // take it with their next request.
    [[nodiscard]] bool appliesSpeedAtOnce() const { return m_limits.family == sapi5; }

    // Reads the selected voice's speed and pitch from the configuration again, where another
    // window may have stored them since.
    void rereadStored();
    // Gives the speech component the selected voice's speed, and its pitch where it has one, as
    // a request starts.
    void applyToSpeech() const;

    // Back to the voice's default. A "SAPI 4" voice is selected again first, which resets
    // its engine and reads the default anew; nothing changes when that selection fails.
    void resetSpeed();
    // Selects the voice again, then sets its default pitch; nothing changes when that
    // selection fails.
    void resetPitch();

Q_SIGNALS:
    // Each signal is emitted once per change, after the whole change is made, in this order.
    void voicesChanged();
    // The selected voice, its display name or its limits changed.
    void voiceChanged();
    void speedChanged(int speed);
    void pitchChanged(int pitch);

private:
    struct Limits
    {
        TSAPIVersion family = sapiError;
        int minSpeed = 0;
        int maxSpeed = 0;
        int defSpeed = 0;
        int minPitch = 0;
        int maxPitch = 0;
        int defPitch = 0;

        friend bool operator==(const Limits &, const Limits &) = default;
    };

    // What the signals report on, taken before a change.
    struct State
    {
        QList<Voice> voices;
        Voice voice;
        Limits limits;
        int speed = 0;
        int pitch = 0;
    };

    [[nodiscard]] QList<Voice> readVoices() const;
    [[nodiscard]] State state() const;
    // Emits a signal for each part that differs from before.
    void notify(const State &before);
    void select(int engineIndex);
    [[nodiscard]] bool selectAgain();
    void readLimits();
    void readStored();
    [[nodiscard]] int storedValue(const QString &section, int min, int max, int def) const;
    void store(int &value, int wanted, int min, int max, const QString &section);

    TVxSpeech &m_speech;
    TVxConfig &m_config;
    QList<Voice> m_voices;
    int m_engineIndex = -1;
    Limits m_limits;
    int m_speed = 0;
    int m_pitch = 0;
};

// Whether a shortcut, as the class library writes it ("Shift+Ctrl+Alt+Z"), holds both Ctrl
// and Alt, with or without Shift.
[[nodiscard]] bool IsCtrlAltShortcut(QStringView ShortCut);
[[nodiscard]] bool IsCtrlAltShortcut(QKeyCombination ShortCut);
