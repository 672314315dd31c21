#pragma once

#include <QString>

// The control tags the editor inserts for the flite voices, numbered as the Tools menu lists
// them: 0 short pause, 1 long pause, 2 whisper, 3 monotone, 4 normal, 5 emphasis, 6 volume,
// 7 speed, 8 pitch. Pauses, volume, speed and pitch take the values the options give now;
// another number gives an empty text.
[[nodiscard]] QString CtrlTagText(int nTag);
