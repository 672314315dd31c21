#pragma once

#include "TTSInterfaces.h"

#include <QString>

#include <AudioDevice.h>
#include <MarkedStream.h>
#include <memory>
#include <optional>

namespace orv::sapi4 {

// The file destination. Set names the file of the next request; TextData takes it.
class AudioFileDest final : public IAudioFile
{
public:
    HRESULT WaveFormatSet(const orv::audio::WaveFormat &format) override;
    HRESULT Set(const QString &pszFile, quint32 dwFlags) override;
    HRESULT Flush() override;
    HRESULT RealTimeGet(quint32 *pdwFactor) override;
    HRESULT RealTimeSet(quint32 dwFactor) override;
    [[nodiscard]] QString errorString() const override;

    // The file named by the last successful Set and its format, once; an empty name when none
    // is pending; no format means the voice's own.
    [[nodiscard]] QString takeFile(std::optional<orv::audio::WaveFormat> *format);

private:
    QString m_pending;
    std::optional<orv::audio::WaveFormat> m_format;
    std::optional<orv::audio::WaveFormat> m_pendingFormat;
    QString m_error;
    quint32 m_realTime = 0x100;
};

// The sound-card destination: one playback device and the marked stream over it.
class MultiMediaDest final : public IAudioMultiMediaDevice
{
public:
    explicit MultiMediaDest(std::unique_ptr<orv::audio::AudioDevice> device);
    ~MultiMediaDest() override;
    Q_DISABLE_COPY_MOVE(MultiMediaDest)

    [[nodiscard]] orv::audio::AudioDevice &device() { return *m_device; }
    [[nodiscard]] orv::audio::MarkedStream &stream() { return *m_stream; }

private:
    std::unique_ptr<orv::audio::AudioDevice> m_device;
    std::unique_ptr<orv::audio::MarkedStream> m_stream;
};

} // namespace orv::sapi4
