/*
 * Plays a sound file on a worker thread: play() opens the file with libsndfile, opens an output
 * stream from the factory in the file's own rate and channel count, and hands both to run(). run()
 * decodes 4096-frame chunks to 16-bit samples and pushes them into the stream, waiting whenever it
 * is full, then waits until everything written has been heard and closes the stream. stop() sets
 * the stop flag before it resets the stream, so a worker woken by the reset leaves its loops. The
 * worker's close and stop()'s reset share m_closeMutex, so a reset never reaches a stream that is
 * already closed.
 */
#include "SndFilePlayer.h"

#include <QFile>

#include <sndfile.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace orv::audio {

std::unique_ptr<SoundFilePlayer> createSoundFilePlayer(AudioDeviceFactory Device)
{
    return std::make_unique<SndFilePlayer>(std::move(Device));
}

SndFilePlayer::SndFilePlayer(AudioDeviceFactory Device)
    : m_factory(std::move(Device))
{ }

SndFilePlayer::~SndFilePlayer()
{
    stop();
}

bool SndFilePlayer::play(const QString &fileName)
{
    // Ends any running sound and joins its worker first, so a new sound always replaces the old
    // one and m_device and m_worker are free to reuse.
    stop();
    setError(QString());
    SF_INFO info {};
    // An empty name never reaches sf_open; it fails with its own message instead.
    SNDFILE *file = fileName.isEmpty()
        ? nullptr
        : sf_open(QFile::encodeName(fileName).constData(), SFM_READ, &info);
    if (!file) {
        setError(u"Cannot play \"%1\": %2"_s.arg(
            fileName,
            fileName.isEmpty() ? u"no file is named"_s
                               : QString::fromLocal8Bit(sf_strerror(nullptr))));
        return false;
    }
    PcmFormat format;
    format.sampleRate = info.samplerate;
    format.channels = info.channels;
    // Sixteen bits because run() reads every file through sf_readf_short, whatever its encoding.
    format.bitsPerSample = 16;
    // With no factory there is no device, and the error reads "no sound output".
    std::unique_ptr<AudioDevice> device = m_factory ? m_factory() : nullptr;
    if (!format.isValid() || !device || !device->open(format)) {
        setError(u"Cannot play \"%1\": %2"_s.arg(
            fileName,
            !format.isValid() ? u"the file's sample rate or channels are not supported"_s
                : device      ? device->errorString()
                              : u"no sound output"_s));
        sf_close(file);
        return false;
    }
    // Kept as a member so stop() can reset it; the worker's raw pointer stays valid until stop()
    // joins and only then destroys it.
    m_device = std::move(device);
    m_stop = false;
    m_closed = false;
    m_playing = true;
    // From here the worker owns the SNDFILE handle and is the one that closes it.
    m_worker = std::thread(&SndFilePlayer::run, this, file, m_device.get());
    return true;
}

void SndFilePlayer::run(SNDFILE *file, AudioDevice *device)
{
    const int channels = device->format().channels;
    const int frameBytes = device->format().bytesPerFrame();
    constexpr sf_count_t ChunkFrames = 4096;
    std::vector<short> samples(size_t(ChunkFrames * channels));
    bool broken = false;
    while (!m_stop && !broken) {
        // Returns the number of frames decoded; zero at the end of the file or on a read error
        // ends the loop.
        const sf_count_t frames = sf_readf_short(file, samples.data(), ChunkFrames);
        if (frames <= 0)
            break;
        const char *data = reinterpret_cast<const char *>(samples.data());
        // For example, 4096 stereo frames at 4 bytes each make 16384 bytes.
        const qint64 size = qint64(frames) * frameBytes;
        qint64 offset = 0;
        while (offset < size && !m_stop) {
            const qint64 taken = device->writeSome(data + offset, size - offset);
            if (taken < 0) {
                setError(device->errorString());
                broken = true;
                break;
            }
            offset += taken;
            // A full stream takes nothing; the wait ends after one more frame is played or room
            // frees up.
            if (taken == 0)
                device->waitForProgress(device->playedFrames() + 1, true);
        }
    }
    sf_close(file);
    // A short sound stays below the stream's start threshold unless started.
    device->startPlaying();
    // Stays open until the played position reaches everything written, so the end of the sound is
    // heard.
    while (!m_stop && !broken && device->isOpen()
           && device->playedFrames() < device->writtenFrames())
        device->waitForProgress(device->writtenFrames(), false);
    {
        // Never while stop() wakes the stream: closing frees what a reset would be using.
        const std::lock_guard lock(m_closeMutex);
        device->close();
        m_closed = true;
    }
    // Cleared only after the close, so isPlaying() stays true until the stream is gone.
    m_playing = false;
}

void SndFilePlayer::stop()
{
    // Without a worker there is nothing to stop, so the destructor and play() can always call
    // this.
    if (!m_worker.joinable())
        return;
    m_stop = true;
    {
        // Wakes a writer waiting for room or for the end of what was written.
        const std::lock_guard lock(m_closeMutex);
        if (!m_closed)
            m_device->reset();
    }
    // Once the worker has returned it no longer uses the device, so destroying the device next is
    // in order.
    m_worker.join();
    m_device.reset();
}

bool SndFilePlayer::isPlaying() const
{
    return m_playing;
}

QString SndFilePlayer::errorString() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

void SndFilePlayer::setError(const QString &error)
{
    const std::lock_guard lock(m_mutex);
    m_error = error;
}

} // namespace orv::audio
