#pragma once

#include "AudioDevice.h"

#include <QString>

#include <functional>
#include <memory>

namespace orv::audio {

// Plays a sound file in the background, as the alarm clock's sounds are played.
class SoundFilePlayer
{
public:
    virtual ~SoundFilePlayer() = default;

    // Starts playing the file from its start in place of any sound still playing, and returns
    // at once. False with errorString() set when the file cannot be read as sound or no output
    // is available.
    [[nodiscard]] virtual bool play(const QString &fileName) = 0;
    // Ends the sound at once; nothing when none plays.
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isPlaying() const = 0;
    [[nodiscard]] virtual QString errorString() const = 0;
};

// Opens a fresh playback stream for each sound.
using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

// A player that reads every format libsndfile knows (WAVE in its PCM, A-law, u-law, ADPCM and
// GSM forms among them) and plays it on a stream of Device's, by default the sound card.
[[nodiscard]] std::unique_ptr<SoundFilePlayer> createSoundFilePlayer(AudioDeviceFactory Device
                                                                     = createSoundCardDevice);

} // namespace orv::audio
