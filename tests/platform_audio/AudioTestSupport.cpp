/*
 * Builds test audio and measures recordings. sineTone makes raw interleaved PCM in a given format,
 * and readWave sums up a sound file read with libsndfile.
 */
#include "AudioTestSupport.h"

#include <QFile>

#include <cmath>
#include <numbers>
#include <sndfile.h>
#include <vector>

QByteArray sineTone(const orv::audio::PcmFormat &format, int ms, double hz)
{
    // Truncating division: at 22050 Hz, 1000 ms gives 22050 frames.
    const qint64 frames = qint64(format.sampleRate) * ms / 1000;
    QByteArray pcm(frames * format.bytesPerFrame(), Qt::Uninitialized);
    for (qint64 frame = 0; frame < frames; ++frame) {
        const double value
            = 0.5 * std::sin(2 * std::numbers::pi * hz * double(frame) / format.sampleRate);
        for (int channel = 0; channel < format.channels; ++channel) {
            const qint64 index = frame * format.channels + channel;
            if (format.bitsPerSample == 8) {
                // The tone peaks at half of full scale. 8-bit samples are unsigned around 128, so
                // a peak of 0.5 gives 128 + 64 = 192.
                pcm[index] = char(quint8(128 + std::lround(value * 127)));
            } else {
                const auto sample = qint16(std::lround(value * 32767));
                std::memcpy(pcm.data() + index * 2, &sample, 2);
            }
        }
    }
    return pcm;
}

WaveSummary readWave(const QString &path)
{
    WaveSummary summary;
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    // If the file cannot be opened, the summary stays all zero with ok false.
    if (!file)
        return summary;
    summary.ok = true;
    summary.sampleRate = info.samplerate;
    summary.channels = info.channels;
    summary.format = info.format;
    summary.frames = info.frames;
    std::vector<double> samples(size_t(info.frames * info.channels));
    // libsndfile scales double reads to about -1..1, so the 0.05 threshold and rms use that range.
    // rms covers every sample of every channel that was read.
    const sf_count_t read = sf_read_double(file, samples.data(), sf_count_t(samples.size()));
    double sum = 0;
    for (sf_count_t i = 0; i < read; ++i)
        sum += samples[size_t(i)] * samples[size_t(i)];
    for (sf_count_t frame = 0; frame < read / info.channels; ++frame) {
        bool loud = false;
        for (int channel = 0; channel < info.channels; ++channel)
            loud = loud || std::abs(samples[size_t(frame * info.channels + channel)]) > 0.05;
        summary.loudFrames += loud ? 1 : 0;
    }
    summary.rms = read > 0 ? std::sqrt(sum / double(read)) : 0;
    sf_close(file);
    return summary;
}
