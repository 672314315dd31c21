/*
 * Validates PCM formats and converts between frames and microseconds, truncating; for example
 * 11025 frames at 22050 Hz give 500000 us.
 */
#include "AudioFormat.h"

namespace orv::audio {

bool PcmFormat::isValid() const
{
    return sampleRate >= 1000 && sampleRate <= 384000 && channels >= 1 && channels <= 8
        && (bitsPerSample == 8 || bitsPerSample == 16);
}

qint64 PcmFormat::framesToUs(qint64 frames) const
{
    return sampleRate > 0 ? frames * 1000000 / sampleRate : 0;
}

qint64 PcmFormat::usToFrames(qint64 us) const
{
    return us * sampleRate / 1000000;
}

} // namespace orv::audio
