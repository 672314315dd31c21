/*
 * Reads the right channel's level; sets both channels alike, ignoring values outside 16 bits.
 */
#include "WaveOutVolume.h"

#include "AudioDevice.h"

int GetWaveOutVolume()
{
    return orv::audio::waveOutVolume().right;
}

void SetWaveOutVolume(int Value)
{
    if (Value < 0 || Value > 0xFFFF)
        return;
    const quint16 level = quint16(Value);
    orv::audio::setWaveOutVolume(orv::audio::WaveOutVolume { level, level });
}
