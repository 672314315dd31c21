#pragma once

#include "RecordingSink.h"

#include <QString>
#include <QUuid>

#include <Sapi4Engine.h>
#include <memory>

// A voice selected the way the speech component selects one, with a recording sink registered.
struct SelectedVoice
{
    std::shared_ptr<orv::sapi4::ITTSEnumW> modes;
    std::shared_ptr<orv::sapi4::IAudioFile> file;
    std::shared_ptr<orv::sapi4::IAudioMultiMediaDevice> device;
    std::shared_ptr<orv::sapi4::ITTSCentralW> central;
    std::shared_ptr<orv::sapi4::ITTSAttributesW> attributes;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();

    // Hands `text` to the engine with the recording sink as its buffer sink.
    [[nodiscard]] orv::sapi4::HRESULT speak(const QString &text, bool tagged = true);
};

// The mode ID of the voice whose mode name is `modeName`; null when there is none.
[[nodiscard]] QUuid modeIdOf(const QString &modeName);

// Selects `modeName` speaking into a new file destination.
[[nodiscard]] std::unique_ptr<SelectedVoice> selectForFile(const QString &modeName);
// Selects `modeName` speaking into a new sound-card destination made by `factory`.
[[nodiscard]] std::unique_ptr<SelectedVoice>
selectForDevice(const QString &modeName, orv::sapi4::AudioDeviceFactory factory);

struct WaveInfo
{
    int format = 0;
    int sampleRate = 0;
    int channels = 0;
    qint64 frames = 0;
    // The largest sample, 0..1.
    double peak = 0;
    [[nodiscard]] double seconds() const { return sampleRate ? double(frames) / sampleRate : 0; }
};
// The header of a WAVE file as libsndfile reads it; format 0 when it does not open.
[[nodiscard]] WaveInfo readWave(const QString &path);
