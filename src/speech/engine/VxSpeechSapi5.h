#pragma once

#include "SpObjectToken.h"
#include "VxSpeechFamily.h"

#include <functional>
#include <memory>

namespace orv::audio {
class AudioDevice;
} // namespace orv::audio

namespace orv::sapi5 {
class SpFileStream;
class SpVoice;
} // namespace orv::sapi5

// The "SAPI 5" family over espeak-ng: one voice object for the whole run, one voice token per
// installed voice. Every request runs on the voice's worker, also one to a WAVE file: Speak
// returns at once, and the file is completed when its stream ends, stopped or not.
class TVxSpeechSapi5 final : public TVxSpeechFamily
{
public:
    // Writes the tokens of the installed voices, then repairs the tokens' languages. SoundCard
    // replaces the program's PulseAudio stream when given.
    TVxSpeechSapi5(TVxSpeechObserver &Observer, const TSpeechSettings &Settings,
                   std::unique_ptr<orv::audio::AudioDevice> SoundCard);
    // Purges the speech and joins the voice's worker, then completes a file it was writing.
    ~TVxSpeechSapi5() override;
    Q_DISABLE_COPY_MOVE(TVxSpeechSapi5)

    [[nodiscard]] TSAPIVersion Version() const override { return sapi5; }
    void Enumerate(TEngineInfoList &List) override;
    [[nodiscard]] bool Select(int Index, QString *Error) override;

    [[nodiscard]] quint32 Speed() const override;
    void SetSpeed(quint32 Value) override;
    // The voices have no pitch or real-time factor of their own.
    [[nodiscard]] quint16 Pitch() const override { return 0; }
    void SetPitch(quint16) override { }
    [[nodiscard]] quint32 Volume() const override;
    void SetVolume(quint32 Value) override;
    [[nodiscard]] quint32 RealTime() const override { return 0; }
    void SetRealTime(quint32) override { }

    void Speak(const QString &strText) override;
    void SpeakRuns(std::shared_ptr<orv::system::SpokenRuns> Runs) override;
    [[nodiscard]] bool IsSpeaking() const override { return m_stream != 0; }
    void Abandon() override;
    [[nodiscard]] bool Stop() override;
    [[nodiscard]] bool Hold(bool Held) override;
    void Skip(int SentenceCount) override;
    [[nodiscard]] bool ShowDialog(TSpeechDialog, quintptr, const QString &) override
    {
        return false;
    }

private:
    // Queue hands the request's text to the voice and returns its stream (0: refused).
    void SpeakQueued(const std::function<int()> &Queue);
    void SpeakSAPI5(const std::function<int()> &Queue);
    void SpeakSAPI5File(const std::function<int()> &Queue);
    [[nodiscard]] int SpeakSAPI5Stream(const QString &strText);
    // Closes the file of the stream that wrote it. When the request is still the component's
    // (Report), it ends with its stop, or fails with the file's error.
    void FinishFile(bool Report);
    void DoSAPI5StartStream(int StreamNumber);
    void DoSAPI5EndStream(int StreamNumber);
    void DoSAPI5Word(int StreamNumber, int CharacterPosition);
    void DoSAPI5StreamError(int StreamNumber, const QString &Message);

    std::unique_ptr<orv::sapi5::SpVoice> m_voice;
    orv::sapi5::SpObjectTokens m_tokens;
    // The stream whose events are the component's; 0 for none.
    int m_stream = 0;
    // The WAVE file a request writes into, and that request's stream: the file lives until
    // the stream ends, also when the request was replaced meanwhile.
    std::unique_ptr<orv::sapi5::SpFileStream> m_file;
    int m_fileStream = 0;
};
