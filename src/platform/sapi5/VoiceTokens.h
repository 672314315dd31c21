#pragma once

#include "SpObjectToken.h"

namespace orv::sapi5 {

// The tokens of the installed espeak-ng voices in espeak-ng's order, read from the registry
// as it is now; a voice whose token is missing (registry not writable) gets one in memory.
[[nodiscard]] SpObjectTokens installedVoiceTokens();

} // namespace orv::sapi5
