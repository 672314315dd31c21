/*
 * Maps SpeechAudioFormatType numbers to WAVE formats and writes the voice's audio into a WAVE file
 * through a WaveFileWriter. Open checks the mode and format and creates the file with an empty
 * source format. The first write that brings a different PCM format from the engine opens a new
 * writer with it, and later writes go straight through. Errors collect in m_error, which Close
 * reports.
 */
#include "SpFileStream.h"

#include <QCoreApplication>

#include <array>

using namespace Qt::StringLiterals;
using orv::audio::WaveEncoding;
using orv::audio::WaveFormat;

namespace orv::sapi5 {

namespace {

// Rates of the PCM types 4..39, each rate covering four consecutive types: 8 bits mono and stereo,
// then 16 bits mono and stereo.
constexpr std::array<int, 9> PcmRates {
    8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000
};
constexpr std::array<int, 4> CodecRates { 8000, 11025, 22050, 44100 };

// Types 41..64 come in groups of eight per codec: rates 8, 11, 22, 44 kHz, mono then stereo.
WaveFormat codecFormat(WaveEncoding encoding, int index)
{
    // Example: µ-law type 52 gives index 3, so CodecRates[1] = 11025 Hz, 8 bits and 3 % 2 + 1 = 2
    // channels; MS ADPCM instead has 4 bits a sample.
    return WaveFormat { encoding, CodecRates.at(index / 2),
                        encoding == WaveEncoding::MsAdpcm ? 4 : 8, index % 2 + 1 };
}

} // namespace

std::optional<WaveFormat> waveFormatOfType(int type, QString *error)
{
    if (type >= SAFT8kHz8BitMono && type <= SAFT48kHz16BitStereo) {
        // Example: type 22 gives index 18, so PcmRates[18 / 4] = 22050 Hz, 18 % 4 = 2 means 16
        // bits, and 18 % 2 = 0 means mono.
        const int index = type - SAFT8kHz8BitMono;
        return WaveFormat { WaveEncoding::Pcm, PcmRates.at(index / 4), index % 4 < 2 ? 8 : 16,
                            index % 2 + 1 };
    }
    if (type >= SAFTCCITT_ALaw_8kHzMono && type < SAFTCCITT_uLaw_8kHzMono)
        return codecFormat(WaveEncoding::ALaw, type - SAFTCCITT_ALaw_8kHzMono);
    if (type >= SAFTCCITT_uLaw_8kHzMono && type < SAFTADPCM_8kHzMono)
        return codecFormat(WaveEncoding::MuLaw, type - SAFTCCITT_uLaw_8kHzMono);
    if (type >= SAFTADPCM_8kHzMono && type < SAFTGSM610_8kHzMono)
        return codecFormat(WaveEncoding::MsAdpcm, type - SAFTADPCM_8kHzMono);
    // GSM 6.10 has four mono types, one for each codec rate, with bits given as 0.
    if (type >= SAFTGSM610_8kHzMono && type <= SAFTGSM610_44kHzMono)
        return WaveFormat { WaveEncoding::Gsm610, CodecRates.at(type - SAFTGSM610_8kHzMono), 0, 1 };
    if (error) {
        *error = type == SAFTTrueSpeech_8kHz1BitMono
            ? u"The audio format TrueSpeech (type 40) cannot be written here."_s
            : u"The audio format type %1 is not a format a WAVE file can be written in."_s.arg(
                type);
    }
    return std::nullopt;
}

SpFileStream::SpFileStream() = default;
SpFileStream::~SpFileStream() = default;

bool SpFileStream::Open(const QString &fileName, int mode, bool doEvents)
{
    Q_UNUSED(doEvents);
    m_fileName = fileName;
    // Every setting is reset first, so a failed Open leaves no writer and isOpen() false.
    m_error.clear();
    m_opened = false;
    m_writer.reset();
    if (mode != SSFMCreateForWrite) {
        m_error = u"Only writing a new file is supported (mode %1 asked)."_s.arg(mode);
        return false;
    }
    const std::optional<WaveFormat> format = waveFormatOfType(m_formatType, &m_error);
    if (!format)
        return false;
    // The file is created now, so an unwritable folder fails here and not in mid-speech.
    m_writer = std::make_unique<orv::audio::WaveFileWriter>();
    m_source = {};
    if (!m_writer->open(fileName, *format, m_source)) {
        m_error = m_writer->errorString();
        m_writer.reset();
        return false;
    }
    m_opened = true;
    return true;
}

bool SpFileStream::write(const orv::audio::PcmFormat &source, const char *pcm, qint64 size)
{
    if (!m_writer) {
        m_error = u"The file stream is not open."_s;
        return false;
    }
    if (!(source == m_source)) {
        // The engine's rate is known only once a voice speaks; the header is still unwritten.
        const std::optional<WaveFormat> format = waveFormatOfType(m_formatType);
        m_writer = std::make_unique<orv::audio::WaveFileWriter>();
        m_source = source;
        // m_opened stays true when this fails, so Close still runs and returns false with the
        // recorded error.
        if (!format || !m_writer->open(m_fileName, *format, m_source)) {
            m_error = m_writer->errorString();
            m_writer.reset();
            return false;
        }
    }
    if (!m_writer->write(pcm, size)) {
        m_error = m_writer->errorString();
        return false;
    }
    return true;
}

void SpFileStream::sync()
{
    if (m_writer)
        m_writer->sync();
}

bool SpFileStream::Close()
{
    // A stream that was never opened, or is already closed, reports only whether an error was
    // recorded, so after a failed Open, Close is false too.
    if (!m_opened)
        return m_error.isEmpty();
    m_opened = false;
    bool ok = m_error.isEmpty();
    if (m_writer) {
        if (!m_writer->close()) {
            // An error set earlier, such as a speech failure given through setError, is kept in
            // place of the writer's own.
            if (m_error.isEmpty())
                m_error = m_writer->errorString();
            ok = false;
        }
        m_writer.reset();
    }
    return ok;
}

bool SpFileStream::isOpen() const
{
    return m_opened;
}

} // namespace orv::sapi5
