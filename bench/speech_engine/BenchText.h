#pragma once

#include <QString>

// Plain English-looking text: sentences of eight to sixteen common words.
[[nodiscard]] QString MakeWords(int words);
// The same kind of text, cut to `chars` characters.
[[nodiscard]] QString MakeText(qsizetype chars);
// The name espeak-ng's -v takes for the voice the component lists as `engineName`.
[[nodiscard]] QString EspeakVoiceName(const QString &engineName);
// The sample rate of what the flite program writes with `voice`.
[[nodiscard]] int WaveRate(const QString &dir, const QString &voice);
// The SpeechAudioFormatType for 16-bit mono at `rate`.
[[nodiscard]] int OutputFormatOf(int rate);
// The length of a WAVE file in seconds; 0 when it cannot be read.
[[nodiscard]] double WaveSeconds(const QString &file);
