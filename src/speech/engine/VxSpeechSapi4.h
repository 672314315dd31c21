#pragma once

#include "EngineInfo.h"
#include "Sapi4Engine.h"
#include "TTSInterfaces.h"

#include <functional>
#include <memory>
#include <optional>

class TVxSpeech;
class TTSNotifySink;
class TTSBufNotifySink;

// The component's "SAPI 4" side: the mode enumerator, the selected engine with its attributes,
// dialogs, audio destination and notification sinks.
class TVxSpeechSapi4 final
{
public:
    TVxSpeechSapi4(TVxSpeech &Owner,
                   std::function<std::unique_ptr<orv::audio::AudioDevice>()> SoundCard);
    // Resets the engine, unregisters the sink and releases the engine, which joins its worker.
    ~TVxSpeechSapi4();
    Q_DISABLE_COPY_MOVE(TVxSpeechSapi4)

    // Appends one entry per mode and logs the modes. False when enumerating failed; the
    // entries appended until then are valid modes.
    bool EnumSAPI4Engines(TEngineInfoList &List);
    // Makes mode ModeIndex current, speaking to Output. False with the reason in *Error.
    [[nodiscard]] bool Select(int ModeIndex, TSpeechOutput Output, QString *Error);
    void ReadSAPI4Limits();

    void Speak(const QString &strText);
    // Whether a request of this component is still to end with its stop.
    [[nodiscard]] bool IsSpeaking() const;
    // Drops the running request without its stop: speech of the other family replaces it.
    void Abandon();
    [[nodiscard]] bool Stop();
    [[nodiscard]] bool Pause();
    [[nodiscard]] bool Resume();
    [[nodiscard]] bool ShowDialog(TSpeechDialog DialogType, quintptr ParentWnd,
                                  const QString &Title);

    quint32 Speed() const;
    void SetSpeed(quint32 Value);
    quint16 Pitch() const;
    void SetPitch(quint16 Value);
    quint32 Volume() const;
    void SetVolume(quint32 Value);
    quint32 RealTime() const;
    void SetRealTime(quint32 Value);

    // From the sinks.
    void AttribChanged(quint32 Attribute);
    void AudioStart();
    void AudioStop();
    void Visual(quint32 Hints, const orv::sapi4::TTSMOUTH *Mouth);
    void Error(const std::shared_ptr<orv::sapi4::ITTSErrorW> &ErrorObject, bool Warning);
    void WordPosition(quint32 ByteOffset);

private:
    void CreateSAPI4AudioAndSinks(TSpeechOutput Output);
    [[nodiscard]] std::shared_ptr<orv::sapi4::IAudio> GetSAPI4AudioDest() const;
    void InitSAPI4Interfaces();
    void FlushSAPI4AudioFile();
    void Inject(const QString &Tag);
    [[nodiscard]] bool PrepareFile(QString *Error);
    void ReleaseEngine();
    // Ends a speech of the current engine before the engine or its sink goes.
    void EndSpeech();

    TVxSpeech &m_owner;
    std::function<std::unique_ptr<orv::audio::AudioDevice>()> m_soundCard;
    quint32 FKey = 0;
    std::shared_ptr<orv::sapi4::IAudioFile> FIAF;
    std::shared_ptr<orv::sapi4::IAudioMultiMediaDevice> FIAMD;
    std::shared_ptr<orv::sapi4::ITTSAttributesW> FITTSAttributes;
    std::shared_ptr<orv::sapi4::ITTSCentralW> FITTSCentral;
    std::shared_ptr<orv::sapi4::ITTSDialogsW> FITTSDialogs;
    std::shared_ptr<orv::sapi4::ITTSEnumW> FITTSEnum;
    std::shared_ptr<TTSNotifySink> FTTSNotifySink;
    std::shared_ptr<TTSBufNotifySink> FTTSBufNotifySink;
    std::optional<orv::sapi4::TTSMODEINFOW> PModeInfo;
    // The destination the current engine speaks into.
    TSpeechOutput m_boundOutput = soGeneral;
    // Requests handed to the engine whose AudioStop has not arrived; only the newest one's
    // start, words and stop are the component's.
    int m_pending = 0;
    // The newest request is still the component's (not abandoned, its stop not raised).
    bool m_live = false;
    bool m_enginePaused = false;
};
