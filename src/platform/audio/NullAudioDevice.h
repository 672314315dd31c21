#pragma once

#include "AudioClock.h"
#include "AudioDevice.h"

namespace orv::audio {

// Plays into nothing at real-time pace on `clock`: the played position advances with the
// clock while not paused, and writes wait when the buffer holds `bufferMs` of audio.
class NullAudioDevice final : public AudioDevice
{
public:
    explicit NullAudioDevice(AudioClock &clock, int bufferMs = 200);
    ~NullAudioDevice() override;
    Q_DISABLE_COPY_MOVE(NullAudioDevice)

    [[nodiscard]] bool open(const PcmFormat &format) override;
    void close() override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] PcmFormat format() const override;
    qint64 writeSome(const char *data, qint64 size) override;
    void waitForProgress(qint64 playedFrame, bool orWritable) override;
    void startPlaying() override;
    [[nodiscard]] qint64 writtenFrames() const override;
    [[nodiscard]] qint64 playedFrames() const override;
    void pause() override;
    void resume() override;
    [[nodiscard]] bool isPaused() const override;
    void reset() override;
    [[nodiscard]] WaveOutVolume volume() const override;
    void setVolume(const WaveOutVolume &volume) override;
    [[nodiscard]] QString errorString() const override;

private:
    [[nodiscard]] qint64 playedLocked(qint64 nowUs) const;
    void anchorLocked(qint64 nowUs);

    AudioClock &m_clock;
    int m_bufferMs = 200;
    mutable std::mutex m_mutex;
    PcmFormat m_format;
    bool m_open = false;
    bool m_paused = false;
    qint64 m_written = 0;
    qint64 m_anchorPlayed = 0;
    qint64 m_anchorUs = 0;
    WaveOutVolume m_volume;
};

} // namespace orv::audio
