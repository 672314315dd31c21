#pragma once

#include <QFile>
#include <QString>

#include <sndfile.h>

// A WAVE file's header as libsndfile reads it: format 0 when the file does not open as audio.
struct WaveHeader
{
    int format = 0; // SF_FORMAT_* container and subtype
    int sampleRate = 0;
    int channels = 0;
    qint64 frames = 0;

    // A plain RIFF WAVE file: what files under 4 GB are.
    [[nodiscard]] bool isRiffWave() const { return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV; }

    [[nodiscard]] double seconds() const
    {
        return sampleRate > 0 ? double(frames) / sampleRate : 0;
    }
};

[[nodiscard]] inline WaveHeader readWaveHeader(const QString &path)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    sf_close(file);
    return { info.format, info.samplerate, info.channels, qint64(info.frames) };
}
