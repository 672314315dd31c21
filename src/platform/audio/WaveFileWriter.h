#pragma once

#include "AudioFormat.h"

#include <QString>

#include <memory>

namespace orv::audio {

enum class WaveEncoding { Pcm, ALaw, MuLaw, ImaAdpcm, MsAdpcm, Gsm610 };

// The format of a WAVE file to write. bitsPerSample matters for PCM only (8, 16, 24, 32).
struct WaveFormat
{
    WaveEncoding encoding = WaveEncoding::Pcm;
    int sampleRate = 22050;
    int bitsPerSample = 16;
    int channels = 1;

    bool operator==(const WaveFormat &) const = default;
};

// Writes a WAVE file through libsndfile, converting the engine's rate and channel count to
// the file's format as the audio arrives. PCM, A-law and u-law audio past 4 GB makes an RF64
// file (WAVE with 64-bit sizes); shorter files stay plain WAVE.
class WaveFileWriter final
{
public:
    WaveFileWriter();
    ~WaveFileWriter();
    Q_DISABLE_COPY_MOVE(WaveFileWriter)

    // Checks that something here encodes `format`; false with a reason in `error` otherwise.
    [[nodiscard]] static bool isSupported(const WaveFormat &format, QString *error = nullptr);

    // Creates `path` for audio arriving as `source`, written as `target`. False with
    // errorString() set when the format cannot be encoded or the file cannot be created.
    [[nodiscard]] bool open(const QString &path, const WaveFormat &target, const PcmFormat &source);
    [[nodiscard]] bool write(const char *pcm, qint64 size);
    // Puts what was written so far on the disk; a failure shows at close.
    void sync();
    // Finishes the file; false when the last data or the header could not be written.
    [[nodiscard]] bool close();
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orv::audio
