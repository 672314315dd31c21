#pragma once

#include "VxSpeech.h"

#include <QString>

// A hold on the process's one speech object of the band, msMain: the first hold creates it,
// the last one frees it, so a window that goes never frees what another window still uses.
// Every holder hears the object's events; a holder acts on them only while it is the speaker,
// the holder whose request the object serves. Used from the GUI thread only.
class TSharedSpeech final
{
    Q_DISABLE_COPY_MOVE(TSharedSpeech)

public:
    TSharedSpeech();
    // A speaker's running speech ends first: nobody is left to handle its end.
    ~TSharedSpeech();

    [[nodiscard]] TVxSpeech &operator*() const;
    [[nodiscard]] TVxSpeech *operator->() const;

    // Makes this holder the speaker. Another holder's running speech is stopped first and its
    // end left to that holder (waited for, with a bound for a voice that never answers), so no
    // holder ever takes another's end for its own.
    void claim();
    [[nodiscard]] bool isSpeaker() const;
};

// The band's speech object while a band window holds it; null otherwise.
[[nodiscard]] TVxSpeech *msMain();

// Speaks Text unchanged (no ignore characters, no corrections, no change of voice or output)
// when it is not empty and msMain exists and speaks to the sound card; otherwise does nothing.
void SpeakIfGeneral(const QString &Text);
