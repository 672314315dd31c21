#pragma once

// The wave-out volume is the level of the program's own sound-card stream, 0 (silent) to
// 65535 (full); it is kept by the audio layer, so it can be set before any speech starts and
// holds for every stream opened later.

// The right channel's level; 65535 until the program sets another.
[[nodiscard]] int GetWaveOutVolume();
// Sets both channels to Value; a Value outside 0..65535 changes nothing.
void SetWaveOutVolume(int Value);
