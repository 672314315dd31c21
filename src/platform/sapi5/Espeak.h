#pragma once

#include "AudioFormat.h"

#include <QString>

#include <functional>
#include <mutex>
#include <vector>

namespace orv::sapi5 {

struct EspeakVoice
{
    QString identifier; // "gmw/en-GB-x-rp"
    QString name; // "English (Received Pronunciation)"
    QString language; // "en-gb-x-rp"
    int gender = 0; // 0 none, 1 male, 2 female
    int age = 0;
};

struct EspeakWord
{
    qint64 sample = 0; // from the start of the synthesis
    int position = 0; // 1-based code point of the input
    int length = 0; // code points
};

// espeak-ng keeps its state per process and is not re-entrant: every use goes through
// here, one at a time, and it is initialised once.
class Espeak
{
public:
    // The length of the pieces of audio espeak-ng hands over, in ms.
    static constexpr int BufferMs = 100;

    // Receives each piece of audio with the words that start in it; returns false to stop.
    using Sink = std::function<bool(const short *samples, int count,
                                    const std::vector<EspeakWord> &words)>;

    // False with `error` when espeak-ng or its voice data cannot be loaded.
    [[nodiscard]] static bool initialise(QString *error);
    [[nodiscard]] static orv::audio::PcmFormat format();
    [[nodiscard]] static std::vector<EspeakVoice> voices();
    // The words per minute espeak-ng speaks a voice's rate -10..10 at.
    [[nodiscard]] static int wordsPerMinute(int rate);

    // Speaks SSML with the given voice, rate (words per minute) and volume (0..100) into
    // `sink`. Blocks until done or stopped by the sink; false with `error` on failure.
    [[nodiscard]] static bool synthesize(const QByteArray &ssml, const QString &voice,
                                         int wordsPerMinute, int volume, const Sink &sink,
                                         QString *error);
};

} // namespace orv::sapi5
