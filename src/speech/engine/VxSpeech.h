#pragma once

#include "EngineInfo.h"
#include "Sapi4Types.h"
#include "SpeechLineBreaks.h"
#include "VxSpeechFamily.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orv::audio {
class AudioDevice;
} // namespace orv::audio

// The one speech component: every "SAPI 4" mode first, then every "SAPI 5" voice, behind one
// engine list and one set of operations. Used from the thread that created it only; the engine
// layers deliver every notification to that thread.
class TVxSpeech final : public QObject, private TVxSpeechObserver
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

    // The limits of the latest successful selection.
    int MaxPitch() const { return m_limits.MaxPitch; }
    int MinPitch() const { return m_limits.MinPitch; }
    int DefPitch() const { return m_limits.DefPitch; }
    int MaxRealTime() const { return m_limits.MaxRealTime; }
    int MinRealTime() const { return m_limits.MinRealTime; }
    int MaxSpeed() const { return m_limits.MaxSpeed; }
    int MinSpeed() const { return m_limits.MinSpeed; }
    int DefSpeed() const { return m_limits.DefSpeed; }
    int MaxVolume() const { return m_limits.MaxVolume; }
    int MinVolume() const { return m_limits.MinVolume; }

    bool Paused() const { return m_paused; }
    bool Stopped() const { return m_stopped; }
    quint32 Position() const { return m_pos; }

    // The lines Speak() speaks, each followed by CR LF. Callers fill it directly. A text given
    // as its one line may hold line breaks of its own (CR LF, CR or LF): it then reaches the
    // engine as it is, without a copy, while Position still counts each break as CR LF.
    QStringList &Text() { return m_text; }
    // Copies Lines; an empty text becomes " "; the whole text is lower-cased.
    void SetText(const QStringList &Lines);

    QString FileName() const { return m_settings.FileName; }
    void SetFileName(const QString &FileName) { m_settings.FileName = FileName; }
    // Reaches a "SAPI 4" engine only through the next SelectEngine.
    TSpeechOutput Output() const { return m_settings.Output; }
    void SetOutput(TSpeechOutput Output) { m_settings.Output = Output; }
    // The SpeechAudioFormatType of written WAVE files (default 22: 22 kHz 16-bit mono).
    int OutputFormat() const { return m_settings.OutputFormat; }
    void SetOutputFormat(int OutputFormat) { m_settings.OutputFormat = OutputFormat; }
    bool SAPI4TagsEnabled() const { return m_settings.SAPI4TagsEnabled; }
    void SetSAPI4TagsEnabled(bool Enabled) { m_settings.SAPI4TagsEnabled = Enabled; }
    bool SAPI5TagsEnabled() const { return m_settings.SAPI5TagsEnabled; }
    void SetSAPI5TagsEnabled(bool Enabled) { m_settings.SAPI5TagsEnabled = Enabled; }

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
    // Speaks the runs' text as it is read; Text() becomes their source, which the positions
    // reported count in. Only a "SAPI 5" voice reads runs; another fails the request.
    void Speak(std::shared_ptr<orv::system::SpokenRuns> Runs);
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
    // One family and the run of the engine list its voices fill.
    struct TFamilySlot
    {
        std::unique_ptr<TVxSpeechFamily> Family;
        int First = 0;
        int Count = 0;
    };

    void LogEngines() const;
    // The family an engine index belongs to, with the index among its own voices; nullptr
    // outside the list.
    [[nodiscard]] TVxSpeechFamily *FamilyOf(int EngineIndex, int *Index = nullptr) const;
    // The current family and any other still speaking a request made before the voice
    // changed: what stopping and holding the speech reach.
    [[nodiscard]] std::vector<TVxSpeechFamily *> ActiveFamilies() const;
    void SpeakText(const QString &strText);
    // Replaces whatever speaks with the request Start makes of the current family.
    void StartRequest(const std::function<void(TVxSpeechFamily &)> &Start);
    // Pause (Hold) or resume the speech.
    void HoldAudio(bool Hold);

    void DoStart() override;
    void DoWord(quint32 Position) override;
    void DoStop() override;
    void DoError(qint32 Code, const QString &Message) override;
    void DoWarning(qint32 Code, const QString &Message) override;
    void DoAttribChanged(quint32 Attribute) override;
    void DoVisual(quint32 Hints, const orv::sapi4::TTSMOUTH *Mouth) override;

    // Read by the families, so it lives as long as they do.
    TSpeechSettings m_settings;
    // "SAPI 4" modes first, then "SAPI 5" voices, as the engine list holds them.
    std::vector<TFamilySlot> m_families;
    // The family of VocIdx; nullptr for none.
    TVxSpeechFamily *m_current = nullptr;
    TEngineInfoList m_engines;
    int m_vocIdx = -1;
    TSpeechLimits m_limits;

    QStringList m_text;
    // The text Speak() gave the engine, to count the positions it reports in the CR LF form;
    // empty when Speak was given its text directly.
    TSpeechLineBreaks m_breaks;
    bool m_paused = false;
    bool m_stopped = true;
    quint32 m_pos = 0;
};
