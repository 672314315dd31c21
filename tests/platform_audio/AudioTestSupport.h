#pragma once

#include "AudioFormat.h"

#include <QByteArray>
#include <QString>

// A sine tone as the engines deliver audio: interleaved 16-bit signed samples.
QByteArray sineTone(const orv::audio::PcmFormat &format, int ms, double hz = 440.0);

// Root mean square of a WAVE file's samples (0..1) and its frame count, read with libsndfile.
struct WaveSummary
{
    bool ok = false;
    int sampleRate = 0;
    int channels = 0;
    int format = 0;
    qint64 frames = 0;
    double rms = 0;
    // Frames where some channel is louder than -26 dB.
    qint64 loudFrames = 0;
};
WaveSummary readWave(const QString &path);
