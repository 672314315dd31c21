#pragma once

#include "VxSpeech.h"

#include <QString>

// The engine index of the SAPI 5 voice the speech component lists as Name; -1 when the machine
// has none of that name.
inline int VoiceByName(const QString &Name)
{
    const TVxSpeech speech;
    for (int i = 0; i < speech.EngineCount(); ++i)
        if (speech.GetSAPIVersion(i) == sapi5 && speech.Engines()[i].Name == Name)
            return i;
    return -1;
}
