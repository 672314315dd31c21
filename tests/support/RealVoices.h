#pragma once

#include "AudioClock.h"
#include "NullAudioDevice.h"
#include "VxSpeech.h"

#include <QStringView>

#include <memory>

// The engine index of the first voice of the family ("SAPI 4" or "SAPI 5"), English where
// there is a choice; -1 when the machine has none.
inline int FirstVoiceOf(const TVxSpeech &Speech, TSAPIVersion Version)
{
    int found = -1;
    for (int i = 0; i < Speech.EngineCount(); ++i) {
        if (Speech.GetSAPIVersion(i) != Version)
            continue;
        if (found < 0)
            found = i;
        if (Version == sapi5 && Speech.Engines().at(i).Name.startsWith(QStringView(u"English")))
            return i;
    }
    return found;
}

// A sound card that plays into nothing at real-time pace, so speech runs as long as it would
// be heard without a sound server.
inline TVxSpeech::TSoundCardFactory PacedNullSoundCard()
{
    static orv::audio::SteadyAudioClock clock;
    return [] { return std::make_unique<orv::audio::NullAudioDevice>(clock); };
}
