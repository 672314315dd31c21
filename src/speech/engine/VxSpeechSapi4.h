#pragma once

#include "Sapi4Engine.h"
#include "TTSInterfaces.h"
#include "VxSpeechFamily.h"

#include <functional>
#include <memory>
#include <optional>

class TTSNotifySink;
class TTSBufNotifySink;

// The "SAPI 4" family over flite: the mode enumerator, the selected engine with its
// attributes, dialogs, audio destination and notification sinks. The engine speaks into the
// destination of the output chosen when it was selected.
class TVxSpeechSapi4 final : public TVxSpeechFamily
{
public:
    TVxSpeechSapi4(TVxSpeechObserver &Observer, const TSpeechSettings &Settings,
                   std::function<std::unique_ptr<orv::audio::AudioDevice>()> SoundCard);
    // Resets the engine, unregisters the sink and releases the engine, which joins its worker.
    ~TVxSpeechSapi4() override;
    Q_DISABLE_COPY_MOVE(TVxSpeechSapi4)

    [[nodiscard]] TSAPIVersion Version() const override { return sapi4; }
    void Enumerate(TEngineInfoList &List) override;
    [[nodiscard]] bool Select(int Index, QString *Error) override;

    [[nodiscard]] quint32 Speed() const override;
    void SetSpeed(quint32 Value) override;
    [[nodiscard]] quint16 Pitch() const override;
    void SetPitch(quint16 Value) override;
    [[nodiscard]] quint32 Volume() const override;
    void SetVolume(quint32 Value) override;
    [[nodiscard]] quint32 RealTime() const override;
    void SetRealTime(quint32 Value) override;

    void Speak(const QString &strText) override;
    [[nodiscard]] bool IsSpeaking() const override;
    void Abandon() override;
    [[nodiscard]] bool Stop() override;
    [[nodiscard]] bool Hold(bool Held) override;
    // Sentence skipping is not in this family's interface.
    void Skip(int) override { }
    // The dialogs of the latest selection, also after a voice of the other family was chosen.
    [[nodiscard]] bool ShowDialog(TSpeechDialog DialogType, quintptr ParentWnd,
                                  const QString &Title) override;

    // From the sinks.
    void AttribChanged(quint32 Attribute);
    void AudioStart();
    void AudioStop();
    void Visual(quint32 Hints, const orv::sapi4::TTSMOUTH *Mouth);
    void Error(const std::shared_ptr<orv::sapi4::ITTSErrorW> &ErrorObject, bool Warning);
    void WordPosition(quint32 ByteOffset);

private:
    // Appends one entry per mode and logs the modes. False when enumerating failed; the
    // entries appended until then are valid modes.
    bool EnumSAPI4Engines(TEngineInfoList &List);
    void CreateSAPI4AudioAndSinks(TSpeechOutput Output);
    [[nodiscard]] std::shared_ptr<orv::sapi4::IAudio> GetSAPI4AudioDest(TSpeechOutput Output) const;
    void InitSAPI4Interfaces();
    void ReadSAPI4Limits();
    void FlushSAPI4AudioFile();
    void Inject(const QString &Tag);
    [[nodiscard]] bool PrepareFile(QString *Error);
    void ReleaseEngine();
    // Ends a speech of the current engine before the engine or its sink goes.
    void EndSpeech();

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
