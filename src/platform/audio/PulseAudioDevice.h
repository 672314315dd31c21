#pragma once

#include "AudioDevice.h"

#include <condition_variable>
#include <mutex>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace orv::audio {

// A playback stream of the program's own on the PulseAudio server (threaded main loop). The
// played position comes from the server's timing of the stream (what it took, less what the
// sink still holds), so it follows what is heard, pauses with a cork, and waits while the
// stream waits for data.
class PulseAudioDevice final : public AudioDevice
{
public:
    PulseAudioDevice();
    ~PulseAudioDevice() override;
    Q_DISABLE_COPY_MOVE(PulseAudioDevice)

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
    static void contextStateCallback(pa_context *context, void *self);
    static void streamNotifyCallback(pa_stream *stream, void *self);
    static void streamRequestCallback(pa_stream *stream, size_t bytes, void *self);
    static void streamStartedCallback(pa_stream *stream, void *self);
    static void streamUnderflowCallback(pa_stream *stream, void *self);
    static void drainCallback(pa_stream *stream, int success, void *self);

    [[nodiscard]] bool connectContextLocked();
    [[nodiscard]] bool createStreamLocked();
    void dropStreamLocked();
    void cancelDrainLocked();
    void disconnectLocked();
    [[nodiscard]] bool streamReadyLocked() const;
    [[nodiscard]] bool streamConnectingLocked() const;
    [[nodiscard]] qint64 playedLocked() const;
    void applyVolumeLocked();
    void notifyProgress();
    void setError(const QString &error);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    PcmFormat m_format;
    qint64 m_written = 0;
    mutable qint64 m_played = 0;
    pa_operation *m_drain = nullptr;
    bool m_drained = false;
    bool m_paused = false;
    // From the server's start of playback to an underrun: only then does the sound run on
    // past what the server has taken from the stream.
    bool m_flowing = false;
    WaveOutVolume m_volume;

    // Guards the fields below only; never held while taking the main loop's lock.
    mutable std::mutex m_mutex;
    std::condition_variable m_progress;
    quint64 m_progressCount = 0;
    QString m_error;
};

} // namespace orv::audio
