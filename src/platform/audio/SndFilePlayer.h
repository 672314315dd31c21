#pragma once

#include "SoundFilePlayer.h"

#include <atomic>
#include <mutex>
#include <thread>

struct sf_private_tag;

namespace orv::audio {

// Reads the file with libsndfile as 16-bit samples at its own rate and channel count, on a
// worker thread of its own that writes them to a new stream and closes it once all was heard.
class SndFilePlayer final : public SoundFilePlayer
{
public:
    explicit SndFilePlayer(AudioDeviceFactory Device);
    ~SndFilePlayer() override;
    Q_DISABLE_COPY_MOVE(SndFilePlayer)

    [[nodiscard]] bool play(const QString &fileName) override;
    void stop() override;
    [[nodiscard]] bool isPlaying() const override;
    [[nodiscard]] QString errorString() const override;

private:
    void run(sf_private_tag *file, AudioDevice *device);
    void setError(const QString &error);

    AudioDeviceFactory m_factory;
    std::unique_ptr<AudioDevice> m_device;
    std::thread m_worker;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_playing = false;
    // Guards the stream's closing by the worker against stop() waking it.
    std::mutex m_closeMutex;
    bool m_closed = false;
    mutable std::mutex m_mutex;
    QString m_error;
};

} // namespace orv::audio
