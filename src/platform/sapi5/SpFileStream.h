#pragma once

#include "WaveFileWriter.h"

#include <QString>

#include <memory>
#include <optional>

namespace orv::sapi5 {

// SpeechAudioFormatType values that name audio formats (4..68); others are not audio.
enum SpeechAudioFormatType : int {
    SAFTDefault = -1,
    SAFTNoAssignedFormat = 0,
    SAFTText = 1,
    SAFTNonStandardFormat = 2,
    SAFTExtendedAudioFormat = 3,
    SAFT8kHz8BitMono = 4,
    SAFT22kHz16BitMono = 22,
    SAFT48kHz16BitStereo = 39,
    SAFTTrueSpeech_8kHz1BitMono = 40,
    SAFTCCITT_ALaw_8kHzMono = 41,
    SAFTCCITT_uLaw_8kHzMono = 49,
    SAFTADPCM_8kHzMono = 57,
    SAFTGSM610_8kHzMono = 65,
    SAFTGSM610_44kHzMono = 68,
};

inline constexpr int SSFMOpenForRead = 0;
inline constexpr int SSFMCreateForWrite = 3;

// The WAVE format a SpeechAudioFormatType stands for; nothing for types that are no audio
// format or that nothing here can encode (TrueSpeech), with the reason in `error`.
[[nodiscard]] std::optional<orv::audio::WaveFormat> waveFormatOfType(int type,
                                                                     QString *error = nullptr);

// A WAVE file the voice speaks into.
class SpFileStream final
{
public:
    SpFileStream();
    ~SpFileStream();
    Q_DISABLE_COPY_MOVE(SpFileStream)

    // The SpeechAudioFormatType of the file; set before Open.
    [[nodiscard]] int FormatType() const { return m_formatType; }
    void setFormatType(int type) { m_formatType = type; }

    // Only SSFMCreateForWrite is supported. False with errorString() when the format cannot be
    // encoded or the file cannot be created.
    [[nodiscard]] bool Open(const QString &fileName, int mode = SSFMCreateForWrite,
                            bool doEvents = false);
    // Finishes the file; false when it could not be completed.
    [[nodiscard]] bool Close();
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] QString fileName() const { return m_fileName; }
    [[nodiscard]] QString errorString() const { return m_error; }

    // The voice's worker writes through this; the format is the engine's.
    [[nodiscard]] bool write(const orv::audio::PcmFormat &source, const char *pcm, qint64 size);
    // Puts what was written on the disk, so that Close has little left to do.
    void sync();
    // Sets the error of a failed speech so Close reports it.
    void setError(const QString &error) { m_error = error; }

private:
    int m_formatType = SAFT22kHz16BitMono;
    QString m_fileName;
    QString m_error;
    bool m_opened = false;
    orv::audio::PcmFormat m_source;
    std::unique_ptr<orv::audio::WaveFileWriter> m_writer;
};

} // namespace orv::sapi5
