#pragma once

#include "EngineInfo.h"
#include "Sapi4Types.h"
#include "SpokenRuns.h"

#include <QString>

#include <memory>

// Result code of a failed request without a code of the engine's own.
inline constexpr qint32 E_FAIL_CODE = qint32(0x80004005u);

// What the component's caller chose; the families read it when they need it, so a change
// counts from the next request (and, for a "SAPI 4" engine's destination, the next selection).
struct TSpeechSettings
{
    TSpeechOutput Output = soGeneral;
    QString FileName;
    // The SpeechAudioFormatType of written WAVE files (22: 22 kHz 16-bit mono).
    int OutputFormat = 22;
    bool SAPI4TagsEnabled = true;
    bool SAPI5TagsEnabled = true;
};

// The ranges of the selected voice, with the pitch and speed it started at; all 0 before the
// first selection.
struct TSpeechLimits
{
    int MaxPitch = 0;
    int MinPitch = 0;
    int DefPitch = 0;
    int MaxRealTime = 0;
    int MinRealTime = 0;
    int MaxSpeed = 0;
    int MinSpeed = 0;
    int DefSpeed = 0;
    int MaxVolume = 0;
    int MinVolume = 0;
};

// Receives what an engine family reports, on the thread that made the family.
class TVxSpeechObserver
{
public:
    virtual ~TVxSpeechObserver() = default;

    virtual void DoStart() = 0;
    // Position: a character index into the text given to Speak.
    virtual void DoWord(quint32 Position) = 0;
    virtual void DoStop() = 0;
    virtual void DoError(qint32 Code, const QString &Message) = 0;
    virtual void DoWarning(qint32 Code, const QString &Message) = 0;
    virtual void DoAttribChanged(quint32 Attribute) = 0;
    // Mouth is valid during the call only.
    virtual void DoVisual(quint32 Hints, const orv::sapi4::TTSMOUTH *Mouth) = 0;
};

// One engine family behind the speech component: its voices, the selected voice with its
// attributes, and the requests it speaks. Each request the family accepts ends in exactly one
// DoStop, unless a newer request of the component replaces it first.
class TVxSpeechFamily
{
public:
    TVxSpeechFamily(TVxSpeechObserver &Observer, const TSpeechSettings &Settings);
    // Stops the family's speech and joins its workers; nothing is reported afterwards.
    virtual ~TVxSpeechFamily() = default;
    Q_DISABLE_COPY_MOVE(TVxSpeechFamily)

    [[nodiscard]] virtual TSAPIVersion Version() const = 0;
    // Appends one entry per voice and logs them, or logs why there are none.
    virtual void Enumerate(TEngineInfoList &List) = 0;
    // Makes the family's voice Index (0 for its first) current and reads its limits. False
    // with the reason in *Error.
    [[nodiscard]] virtual bool Select(int Index, QString *Error) = 0;
    // What the latest successful selection read.
    [[nodiscard]] const TSpeechLimits &Limits() const { return m_limits; }

    [[nodiscard]] virtual quint32 Speed() const = 0;
    virtual void SetSpeed(quint32 Value) = 0;
    [[nodiscard]] virtual quint16 Pitch() const = 0;
    virtual void SetPitch(quint16 Value) = 0;
    [[nodiscard]] virtual quint32 Volume() const = 0;
    virtual void SetVolume(quint32 Value) = 0;
    [[nodiscard]] virtual quint32 RealTime() const = 0;
    virtual void SetRealTime(quint32 Value) = 0;

    // Replaces the family's running request with Text, to the output the settings name.
    virtual void Speak(const QString &Text) = 0;
    // The same for a text taken a run at a time as it is read, positions reported in the runs'
    // source; a family that cannot fails the request.
    virtual void SpeakRuns(std::shared_ptr<orv::system::SpokenRuns> Runs);
    // Whether a request is still to end with its stop.
    [[nodiscard]] virtual bool IsSpeaking() const = 0;
    // Drops the running request without its stop: the other family's speech replaces it.
    virtual void Abandon() = 0;
    // Ends the running request; its stop follows.
    [[nodiscard]] virtual bool Stop() = 0;
    // Holds the audio where it is, or lets it go on.
    [[nodiscard]] virtual bool Hold(bool Held) = 0;
    // Moves SentenceCount sentences on (negative: back), where the family can.
    virtual void Skip(int SentenceCount) = 0;
    // False when the family has no such dialog or it failed.
    [[nodiscard]] virtual bool ShowDialog(TSpeechDialog DialogType, quintptr ParentWnd,
                                          const QString &Title)
        = 0;

protected:
    // A request that failed: its one stop, then the error.
    void FailRequest(qint32 Code, const QString &Message);

    TVxSpeechObserver &m_observer;
    const TSpeechSettings &m_settings;
    TSpeechLimits m_limits;
};
