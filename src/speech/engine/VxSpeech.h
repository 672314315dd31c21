#pragma once

#include "EngineInfo.h"
#include "Sapi4Types.h"
#include "SpObjectToken.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class TVxSpeechSapi4;

namespace orv::audio {
class AudioDevice;
} // namespace orv::audio

namespace orv::sapi5 {
class SpVoice;
class SpFileStream;
} // namespace orv::sapi5

// The one speech component: every "SAPI 4" mode first, then every "SAPI 5" voice, behind one
// engine list and one set of operations. Used from the thread that created it only; the engine
// layers deliver every notification to that thread.
class TVxSpeech final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVxSpeech)

public:
    // Makes the playback streams of sound-card output; empty for the program's PulseAudio
    // stream. Tests and benchmarks pass paced or recording devices.
    using TSoundCardFactory = std::function<std::unique_ptr<orv::audio::AudioDevice>()>;

    explicit TVxSpeech(QObject *AOwner = nullptr, TSoundCardFactory SoundCard = {});
    // Stops any speech and joins the engines' workers before anything is freed.
    ~TVxSpeech() override;

    // Lets the engines start on worker threads of their own while the program builds its
    // windows, so that the component made afterwards finds them ready. Returns at once.
    static void prepareEngines();

    [[nodiscard]] bool SelectEngine(int EngineIndex);
    [[nodiscard]] TSAPIVersion GetSAPIVersion(int EngineIndex) const;

    const TEngineInfoList &Engines() const { return m_engines; }
    int EngineCount() const { return int(m_engines.size()); }
    int VocIdx() const { return m_vocIdx; }
    TSAPIVersion CurEngineVer() const { return GetSAPIVersion(m_vocIdx); }

    int MaxPitch() const { return m_maxPitch; }
    int MinPitch() const { return m_minPitch; }
    int DefPitch() const { return m_defPitch; }
    int MaxRealTime() const { return m_maxRealTime; }
    int MinRealTime() const { return m_minRealTime; }
    int MaxSpeed() const { return m_maxSpeed; }
    int MinSpeed() const { return m_minSpeed; }
    int DefSpeed() const { return m_defSpeed; }
    int MaxVolume() const { return m_maxVolume; }
    int MinVolume() const { return m_minVolume; }

    bool Paused() const { return m_paused; }
    bool Stopped() const { return m_stopped; }
    quint32 Position() const { return m_pos; }

    // The lines Speak() speaks, each followed by CR LF. Callers fill it directly.
    QStringList &Text() { return m_text; }
    // Copies Lines; an empty text becomes " "; the whole text is lower-cased.
    void SetText(const QStringList &Lines);

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &FileName) { m_fileName = FileName; }
    // Reaches a "SAPI 4" engine only through the next SelectEngine.
    TSpeechOutput Output() const { return m_output; }
    void SetOutput(TSpeechOutput Output) { m_output = Output; }
    // The SpeechAudioFormatType of written WAVE files (default 22: 22 kHz 16-bit mono).
    int OutputFormat() const { return m_outputFormat; }
    void SetOutputFormat(int OutputFormat) { m_outputFormat = OutputFormat; }
    bool SAPI4TagsEnabled() const { return m_sapi4TagsEnabled; }
    void SetSAPI4TagsEnabled(bool Enabled) { m_sapi4TagsEnabled = Enabled; }
    bool SAPI5TagsEnabled() const { return m_sapi5TagsEnabled; }
    void SetSAPI5TagsEnabled(bool Enabled) { m_sapi5TagsEnabled = Enabled; }

    quint32 Speed() const;
    void SetSpeed(quint32 Value);
    quint16 Pitch() const;
    void SetPitch(quint16 Value);
    quint32 Volume() const;
    void SetVolume(quint32 Value);
    quint32 RealTime() const;
    void SetRealTime(quint32 Value);

    void Speak();
    void Speak(const QString &strText);
    void Stop();
    void Pause();
    void Resume();
    void Forward(int SentenceCount);
    void Backward(int SentenceCount);
    // Opens a dialog of the engine chosen by the latest "SAPI 4" selection, whatever engine is
    // current; false when there is none or the engine refuses.
    bool ShowDialog(TSpeechDialog DialogType, quintptr ParentWnd, const QString &Title);

Q_SIGNALS:
    // Sender is this component.
    void OnStart(QObject *Sender);
    void OnStop(QObject *Sender);
    // The word at Position (a character index into the text given to Speak) is being heard.
    void OnWord(QObject *Sender, quint32 Position);
    void OnAttribChanged(QObject *Sender, quint32 Attribute);
    // Failed requests (after their OnStop), a failed selection, engine errors and errors
    // of a running speech. The receiver shows Message to the user.
    void OnError(QObject *Sender, qint32 Code, const QString &Message);
    void OnWarning(QObject *Sender, qint32 Code, const QString &Message);
    // Mouth is valid during the emission only.
    void OnVisual(QObject *Sender, quint32 Hints, const orv::sapi4::TTSMOUTH *Mouth);

private:
    friend class TVxSpeechSapi4;

    void EnumSAPI5Engines();
    void LogEngines() const;
    [[nodiscard]] bool SelectSAPI5(int TokenIndex);
    void SetSAPI5Limits();
    void SpeakSAPI5(const QString &strText);
    void SpeakSAPI5File(const QString &strText);
    [[nodiscard]] int SpeakSAPI5Stream(const QString &strText);
    // Purges the running "SAPI 5" stream without its stop.
    void AbandonSAPI5();
    void DoSAPI5StartStream(int StreamNumber, qint64 StreamPosition);
    void DoSAPI5EndStream(int StreamNumber, qint64 StreamPosition);
    void DoSAPI5Word(int StreamNumber, qint64 StreamPosition, int CharacterPosition, int Length);
    void DoSAPI5StreamError(int StreamNumber, const QString &Message);

    // Pause (Hold) or resume the current engine's audio.
    void HoldAudio(bool Hold);
    void RaiseStart();
    void RaiseWord(quint32 Position);
    void RaiseStop();
    void RaiseError(qint32 Code, const QString &Message);
    // A request that failed: its one stop, then the error.
    void FailRequest(qint32 Code, const QString &Message);

    std::unique_ptr<TVxSpeechSapi4> m_sapi4;
    std::unique_ptr<orv::sapi5::SpVoice> m_voice5;
    orv::sapi5::SpObjectTokens m_tokens5;
    // The sound-card stream whose events are this component's; 0 for none.
    int m_stream5 = 0;
    TEngineInfoList m_engines;
    int m_engineCount4 = 0;
    int m_vocIdx = -1;

    QStringList m_text;
    QString m_fileName;
    TSpeechOutput m_output = soGeneral;
    int m_outputFormat = 22;
    bool m_sapi4TagsEnabled = true;
    bool m_sapi5TagsEnabled = true;

    bool m_paused = false;
    bool m_stopped = true;
    quint32 m_pos = 0;

    int m_maxPitch = 0;
    int m_minPitch = 0;
    int m_defPitch = 0;
    int m_maxRealTime = 0;
    int m_minRealTime = 0;
    int m_maxSpeed = 0;
    int m_minSpeed = 0;
    int m_defSpeed = 0;
    int m_maxVolume = 0;
    int m_minVolume = 0;
};

// The process-wide speech object, created and freed explicitly by the program's start-up.
extern TVxSpeech *msMain;
