#pragma once

#include "AudioDevice.h"

#include <QElapsedTimer>

#include <atomic>
#include <mutex>

// A sound card that takes every sample at once and counts it as played, and notes when the
// first audio was handed to it.
class InstantDevice final : public orv::audio::AudioDevice
{
public:
    // `clock` is started by the caller at the moment it asks for speech; `firstAudioNs` gets
    // its reading when the first audio arrives, if it is still -1.
    InstantDevice(const QElapsedTimer &clock, std::atomic<qint64> &firstAudioNs);

    [[nodiscard]] bool open(const orv::audio::PcmFormat &format) override;
    void close() override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] orv::audio::PcmFormat format() const override;
    qint64 writeSome(const char *data, qint64 size) override;
    void waitForProgress(qint64 playedFrame, bool orWritable) override;
    void startPlaying() override;
    [[nodiscard]] qint64 writtenFrames() const override;
    [[nodiscard]] qint64 playedFrames() const override;
    void pause() override;
    void resume() override;
    [[nodiscard]] bool isPaused() const override;
    void reset() override;
    [[nodiscard]] orv::audio::WaveOutVolume volume() const override;
    void setVolume(const orv::audio::WaveOutVolume &volume) override;
    [[nodiscard]] QString errorString() const override;

private:
    const QElapsedTimer &m_clock;
    mutable std::mutex m_mutex;
    orv::audio::PcmFormat m_format;
    bool m_open = false;
    bool m_paused = false;
    qint64 m_written = 0;
    orv::audio::WaveOutVolume m_volume;
    std::atomic<qint64> &m_firstAudioNs;
};
