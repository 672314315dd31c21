#pragma once

#include <QtGlobal>

namespace orv::audio {

// Interleaved little-endian integer PCM as the engines hand it over: 8-bit samples are
// unsigned, 16-bit samples signed.
struct PcmFormat
{
    int sampleRate = 22050;
    int channels = 1;
    int bitsPerSample = 16;

    [[nodiscard]] int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    [[nodiscard]] bool isValid() const;
    [[nodiscard]] qint64 framesToUs(qint64 frames) const;
    [[nodiscard]] qint64 usToFrames(qint64 us) const;

    bool operator==(const PcmFormat &) const = default;
};

// The program's "wave-out volume": 0 silent .. 65535 full, per channel.
struct WaveOutVolume
{
    quint16 left = 0xFFFF;
    quint16 right = 0xFFFF;

    bool operator==(const WaveOutVolume &) const = default;
};

} // namespace orv::audio
