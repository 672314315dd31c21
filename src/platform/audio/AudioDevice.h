#pragma once

#include "AudioFormat.h"

#include <QString>

#include <memory>

namespace orv::audio {

// A playback stream. Every member may be called from any thread; writing is meant for one
// worker thread, while pause/resume/reset typically come from another.
class AudioDevice
{
public:
    virtual ~AudioDevice() = default;

    // False with errorString() set when no output is available (no sound server...).
    [[nodiscard]] virtual bool open(const PcmFormat &format) = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    [[nodiscard]] virtual PcmFormat format() const = 0;

    // Takes as many whole frames of `data` as fit into the stream's buffer without waiting;
    // returns the number of bytes taken, or -1 when the stream broke (see errorString()).
    virtual qint64 writeSome(const char *data, qint64 size) = 0;
    // Blocks until the played position reaches `playedFrame`, the stream may take more (when
    // `orWritable`), or the stream changed state (pause, resume, reset, close). May return
    // early.
    virtual void waitForProgress(qint64 playedFrame, bool orWritable) = 0;
    // Starts playing what was written even below the stream's start threshold; used at the
    // end of a speech so a short tail is heard.
    virtual void startPlaying() = 0;

    // Frames written and frames heard since open() or the last reset().
    [[nodiscard]] virtual qint64 writtenFrames() const = 0;
    [[nodiscard]] virtual qint64 playedFrames() const = 0;

    // Pause holds the stream where it is (cork); resume continues from there.
    virtual void pause() = 0;
    virtual void resume() = 0;
    [[nodiscard]] virtual bool isPaused() const = 0;
    // Drops everything not yet played; positions start again from 0; wakes a waiting writer.
    virtual void reset() = 0;

    [[nodiscard]] virtual WaveOutVolume volume() const = 0;
    virtual void setVolume(const WaveOutVolume &volume) = 0;

    [[nodiscard]] virtual QString errorString() const = 0;
};

// The sound card: a PulseAudio stream of the program's own. open() fails with a clear
// message when no sound server answers.
[[nodiscard]] std::unique_ptr<AudioDevice> createSoundCardDevice();

// The process-wide wave-out volume: every sound-card stream opened afterwards plays at it,
// and streams already open follow changes at once.
[[nodiscard]] WaveOutVolume waveOutVolume();
void setWaveOutVolume(const WaveOutVolume &volume);

} // namespace orv::audio
