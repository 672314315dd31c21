#pragma once

#include "TTSInterfaces.h"

#include <AudioDevice.h>
#include <functional>
#include <memory>

// Creation of the "SAPI 4" family's objects (CoCreateInstance of the enumerator and of the two
// audio destinations). Every creation succeeds when flite is linked in; the sound card is
// opened only when a request plays, so a missing sound server shows as an Error notification
// followed by the request's AudioStop.
namespace orv::sapi4 {

[[nodiscard]] HRESULT CreateTTSEnum(std::shared_ptr<ITTSEnumW> *ppEnum);
[[nodiscard]] HRESULT CreateAudioFile(std::shared_ptr<IAudioFile> *ppAudioFile);
[[nodiscard]] HRESULT
CreateAudioMultiMediaDevice(std::shared_ptr<IAudioMultiMediaDevice> *ppDevice);

// For tests: the destination plays through devices made by `factory` (a NullAudioDevice on a
// manual clock, say) instead of the sound card.
using AudioDeviceFactory = std::function<std::unique_ptr<orv::audio::AudioDevice>()>;
[[nodiscard]] HRESULT CreateAudioMultiMediaDevice(std::shared_ptr<IAudioMultiMediaDevice> *ppDevice,
                                                  AudioDeviceFactory factory);

} // namespace orv::sapi4
