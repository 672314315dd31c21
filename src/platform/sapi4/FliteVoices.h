#pragma once

#include "Sapi4Types.h"

#include <QStringList>

#include <mutex>
#include <vector>

struct cst_voice_struct;

namespace orv::sapi4 {

// One flite voice linked into the program, with what the mode and the attributes report.
struct FliteVoice
{
    TTSMODEINFOW mode;
    cst_voice_struct *voice = nullptr;
    int sampleRate = 16000;
    // The voice's own duration stretch, the speed it gives in words per minute at that
    // stretch, and its base pitch in Hz.
    float defaultStretch = 1.0f;
    quint32 defaultSpeed = 200;
    quint16 defaultPitch = 100;
    // Whether flite moves this voice's pitch at all; when not, the pitch range is one value.
    bool pitchAdjustable = true;
};

// Every voice flite1-dev ships, registered with flite once per process, in a fixed order.
// The voices are flite's process-wide objects: nothing here changes their features.
[[nodiscard]] const std::vector<FliteVoice> &fliteVoices();

// flite is not re-entrant across threads: hold this around every call into it.
[[nodiscard]] std::mutex &fliteMutex();

// "flite 2.2 (current, Sep 2018)".
[[nodiscard]] QString fliteVersion();

// The phones `voice` says for `word` (its lexicon first, then its letter-to-sound rules).
[[nodiscard]] QStringList flitePronounce(const FliteVoice &voice, const QString &word);
// The words flite's text normaliser makes of `text`.
[[nodiscard]] QStringList fliteTranslate(const FliteVoice &voice, const QString &text);
[[nodiscard]] QString fliteLexiconName(const FliteVoice &voice);

} // namespace orv::sapi4
