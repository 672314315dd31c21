/*
 * Writes a WAVE file in a chosen encoding from PCM delivered in another format. open() checks the
 * target format, opens a replacement file beside the destination and gives its descriptor to
 * libsndfile. When the rates differ, open() also creates a libsamplerate converter. write() either
 * passes 16-bit samples straight through or converts them to floats, remaps the channels and
 * resamples them. close() flushes the converter, closes the encoder and, for RF64 output that came
 * back as plain WAVE, rewrites the header. Only then does it put the file in place; any error
 * before that cancels the file instead.
 */
#include "WaveFileWriter.h"

#include <OutputFile.h>
#include <algorithm>
#include <cstring>
#include <samplerate.h>
#include <sndfile.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace orv::audio {

namespace {

// Reads a little-endian 16-bit value; le32 and the put helpers do the same for 32-bit values and
// for writing.
quint16 le16(const unsigned char *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 le32(const unsigned char *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

void put16(unsigned char *p, quint32 value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char *p, quint32 value)
{
    put16(p, value);
    put16(p + 2, value >> 16);
}

// An RF64 file that stayed under 4 GB comes back from libsndfile as RIFF WAVE, but with the
// JUNK chunk it kept room in and the extensible format header, which older tools refuse. The
// same 80 bytes then hold the plain format header and a JUNK chunk, so the audio stays where
// it is and the file reads as any WAVE file of ours always did.
bool MakePlainWaveHeader(int fd)
{
    // 92 bytes: the 12-byte RIFF header, a JUNK chunk of 8 + 24 bytes, and a fmt chunk of 8 + 40
    // bytes.
    constexpr int Region = 12 + 8 + 24 + 8 + 40;
    unsigned char head[Region];
    if (pread(fd, head, Region, 0) != Region)
        return false;
    const unsigned char *fmt = head + 12 + 8 + 24;
    // Any other layout needs no change, so this counts as success; false only means a short read
    // or a failed write.
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVEJUNK", 8) != 0
        || le32(head + 16) != 24 || std::memcmp(fmt, "fmt ", 4) != 0 || le32(fmt + 4) != 40
        || le16(fmt + 8) != 0xFFFE)
        return true;
    // In the extensible header the sub-format GUID starts 24 bytes into the fmt body, and its
    // first two bytes hold the plain format tag.
    const quint16 tag = le16(fmt + 8 + 24);
    // PCM needs 16 bytes; the laws carry an empty extension size as well.
    const quint32 fmtSize = tag == 1 ? 16 : 18;
    unsigned char plain[Region - 12] = {};
    std::memcpy(plain, "fmt ", 4);
    put32(plain + 4, fmtSize);
    put16(plain + 8, tag);
    // Copies the 14 bytes of channels, rate, byte rate, block align and bits per sample unchanged.
    std::memcpy(plain + 10, fmt + 10, 14);
    // For PCM the JUNK chunk starts at offset 24 with a size of 80 - 8 - 16 - 8 = 48; for the laws
    // it starts at 26 with a size of 46. Bytes 24 and 25 stay zero as the empty extension size.
    std::memcpy(plain + 8 + fmtSize, "JUNK", 4);
    put32(plain + 8 + fmtSize + 4, sizeof(plain) - 8 - fmtSize - 8);
    // Writes after the RIFF header, which stays as it is, since the region keeps its total length.
    return pwrite(fd, plain, sizeof(plain), 12) == qint64(sizeof(plain));
}

} // namespace

struct WaveFileWriter::Private
{
    // Written beside the old file and put in its place when complete; nothing but a regular
    // file is ever replaced, and nothing is written through a link, pipe or device.
    orv::system::ReplacingFile file;
    SNDFILE *sndfile = nullptr;
    SRC_STATE *resampler = nullptr;
    WaveFormat target;
    PcmFormat source;
    QString error;
    std::vector<float> input;
    std::vector<float> output;
    std::vector<short> shorts;

    ~Private() { release(); }

    void release()
    {
        if (sndfile)
            sf_close(sndfile);
        sndfile = nullptr;
        if (resampler)
            src_delete(resampler);
        resampler = nullptr;
    }

    [[nodiscard]] bool commit()
    {
        QString why;
        if (file.commit(&why))
            return true;
        error = u"Can not write file %1: %2"_s.arg(file.fileName(), why);
        return false;
    }

    // True when nothing needs converting: the rates match, the source is 16-bit and the channel
    // counts agree. libsndfile then encodes the samples to the target width itself.
    [[nodiscard]] bool direct() const
    {
        return !resampler && source.bitsPerSample == 16 && source.channels == target.channels;
    }

    bool writeFloats(const float *data, qint64 frames)
    {
        if (frames > 0 && sf_writef_float(sndfile, data, frames) != frames) {
            error = u"Writing the WAVE file %1 failed: %2"_s.arg(
                file.fileName(), QString::fromUtf8(sf_strerror(sndfile)));
            return false;
        }
        return true;
    }

    bool resample(qint64 frames, bool last)
    {
        // Without a converter the rates already match, so the floats go straight to the encoder.
        if (!resampler)
            return writeFloats(input.data(), frames);
        SRC_DATA data {};
        data.data_in = input.data();
        data.input_frames = long(frames);
        data.src_ratio = double(target.sampleRate) / double(source.sampleRate);
        data.end_of_input = last ? 1 : 0;
        // Room for the expected output plus 64 frames; for example, 1000 frames from 22050 Hz to
        // 44100 Hz give a ratio of 2 and room for 2064 frames.
        output.resize(size_t(double(frames) * data.src_ratio + 64) * size_t(target.channels));
        for (;;) {
            data.data_out = output.data();
            data.output_frames = long(output.size() / size_t(target.channels));
            if (const int rc = src_process(resampler, &data); rc != 0) {
                error = u"Converting the audio rate failed: %1"_s.arg(
                    QString::fromUtf8(src_strerror(rc)));
                return false;
            }
            if (!writeFloats(output.data(), data.output_frames_gen))
                return false;
            // Moves past the input the converter has consumed; the loop runs again until all of it
            // is consumed.
            data.data_in += data.input_frames_used * target.channels;
            data.input_frames -= data.input_frames_used;
            // On the last call, the loop keeps draining the converter until it produces no more
            // output, so its buffered tail is written.
            if (data.input_frames <= 0 && (!last || data.output_frames_gen == 0))
                return true;
        }
    }
};

WaveFileWriter::WaveFileWriter()
    : d(std::make_unique<Private>())
{ }

WaveFileWriter::~WaveFileWriter() = default;

namespace {

int subtypeOf(const WaveFormat &format)
{
    switch (format.encoding) {
    case WaveEncoding::Pcm:
        switch (format.bitsPerSample) {
        case 8:
            return SF_FORMAT_PCM_U8;
        case 16:
            return SF_FORMAT_PCM_16;
        case 24:
            return SF_FORMAT_PCM_24;
        case 32:
            return SF_FORMAT_PCM_32;
        default:
            return 0;
        }
    case WaveEncoding::ALaw:
        return SF_FORMAT_ALAW;
    case WaveEncoding::MuLaw:
        return SF_FORMAT_ULAW;
    case WaveEncoding::ImaAdpcm:
        return SF_FORMAT_IMA_ADPCM;
    case WaveEncoding::MsAdpcm:
        return SF_FORMAT_MS_ADPCM;
    case WaveEncoding::Gsm610:
        return SF_FORMAT_GSM610;
    }
    return 0;
}

// PCM, A-law and u-law go into RF64, which libsndfile turns back into plain WAVE on closing
// unless the audio passed the 4 GB a WAVE header can count. The block codecs have no RF64
// form here; at their few bits per sample 4 GB holds days of speech.
int containerOf(const WaveFormat &format)
{
    switch (format.encoding) {
    case WaveEncoding::Pcm:
    case WaveEncoding::ALaw:
    case WaveEncoding::MuLaw:
        return SF_FORMAT_RF64;
    case WaveEncoding::ImaAdpcm:
    case WaveEncoding::MsAdpcm:
    case WaveEncoding::Gsm610:
        return SF_FORMAT_WAV;
    }
    return SF_FORMAT_WAV;
}

QString describe(const WaveFormat &format)
{
    static const char *const names[]
        = { "PCM", "A-law", "u-law", "IMA ADPCM", "MS ADPCM", "GSM 6.10" };
    QString text = u"%1 %2 Hz, %3 channel(s)"_s.arg(QLatin1StringView(names[int(format.encoding)]))
                       .arg(format.sampleRate)
                       .arg(format.channels);
    if (format.encoding == WaveEncoding::Pcm)
        text += u", %1 bits"_s.arg(format.bitsPerSample);
    return text;
}

} // namespace

bool WaveFileWriter::isSupported(const WaveFormat &format, QString *error)
{
    SF_INFO info {};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = containerOf(format) | subtypeOf(format);
    // Rates from 1000 to 384000 Hz and 1 to 8 channels; libsndfile must also accept the container
    // and subtype pair.
    const bool ok = subtypeOf(format) != 0 && format.sampleRate >= 1000
        && format.sampleRate <= 384000 && format.channels >= 1 && format.channels <= 8
        && sf_format_check(&info) != 0;
    if (!ok && error)
        *error = u"No encoder here writes WAVE files as %1."_s.arg(describe(format));
    return ok;
}

bool WaveFileWriter::open(const QString &path, const WaveFormat &target, const PcmFormat &source)
{
    // Drops any earlier encoder, converter and unfinished file, so a second open never commits the
    // first.
    d->release();
    d->file.cancel();
    d->error.clear();
    if (!source.isValid()) {
        d->error = u"The speech engine delivered audio in a format that cannot be converted."_s;
        return false;
    }
    if (!isSupported(target, &d->error))
        return false;
    d->target = target;
    d->source = source;
    if (QString why; !d->file.open(path, &why)) {
        d->error = u"Can not write file %1: %2"_s.arg(path, why);
        return false;
    }
    SF_INFO sfInfo {};
    sfInfo.samplerate = target.sampleRate;
    sfInfo.channels = target.channels;
    sfInfo.format = containerOf(target) | subtypeOf(target);
    // The last argument 0 leaves the descriptor open after sf_close, which close() needs to
    // rewrite the header through it.
    d->sndfile = sf_open_fd(d->file.handle(), SFM_WRITE, &sfInfo, 0);
    if (!d->sndfile) {
        d->error
            = u"Can not write file %1: %2"_s.arg(path, QString::fromUtf8(sf_strerror(nullptr)));
        d->file.cancel();
        return false;
    }
    // Float samples beyond ±1 are clipped instead of wrapping around when encoded to integers.
    sf_command(d->sndfile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (containerOf(target) == SF_FORMAT_RF64)
        sf_command(d->sndfile, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    if (source.sampleRate != target.sampleRate) {
        int rc = 0;
        // The converter gets the target channel count, because write() remaps the channels before
        // resampling.
        d->resampler = src_new(SRC_SINC_FASTEST, target.channels, &rc);
        if (!d->resampler) {
            d->error = u"Converting the audio rate failed: %1"_s.arg(
                QString::fromUtf8(src_strerror(rc)));
            d->release();
            d->file.cancel();
            return false;
        }
    }
    return true;
}

bool WaveFileWriter::write(const char *pcm, qint64 size)
{
    if (!d->sndfile) {
        if (d->error.isEmpty())
            d->error = u"The WAVE file is not open."_s;
        return false;
    }
    const int frameBytes = d->source.bytesPerFrame();
    // A trailing partial frame is ignored; for example, 1001 bytes of 16-bit stereo give 250
    // frames.
    const qint64 frames = size / frameBytes;
    if (frames <= 0)
        return true;
    if (d->direct()) {
        // The engine's own 16-bit samples go straight to the encoder.
        d->shorts.resize(size_t(frames * d->source.channels));
        // Copies into a short buffer rather than casting, since the incoming bytes may not be
        // aligned for short.
        std::memcpy(d->shorts.data(), pcm, d->shorts.size() * sizeof(short));
        if (sf_writef_short(d->sndfile, d->shorts.data(), frames) != frames) {
            d->error = u"Writing the WAVE file %1 failed: %2"_s.arg(
                d->file.fileName(), QString::fromUtf8(sf_strerror(d->sndfile)));
            return false;
        }
        return true;
    }
    const int inChannels = d->source.channels;
    const int outChannels = d->target.channels;
    d->input.resize(size_t(frames * outChannels));
    const auto *bytes = reinterpret_cast<const unsigned char *>(pcm);
    const auto sampleAt = [&](qint64 index) {
        if (d->source.bitsPerSample == 8)
            return (float(bytes[index]) - 128.0F) / 128.0F;
        qint16 sample = 0;
        std::memcpy(&sample, pcm + index * 2, 2);
        return float(sample) / 32768.0F;
    };
    for (qint64 frame = 0; frame < frames; ++frame) {
        float *out = d->input.data() + frame * outChannels;
        const qint64 in = frame * inChannels;
        if (inChannels == outChannels) {
            for (int channel = 0; channel < outChannels; ++channel)
                out[channel] = sampleAt(in + channel);
            continue;
        }
        // Mono spreads to every channel; more channels fold down to their mean.
        float value = 0;
        for (int channel = 0; channel < inChannels; ++channel)
            value += sampleAt(in + channel);
        // Every output channel gets the mean of all input channels; for example, a stereo frame of
        // 0.5 and -0.5 becomes 0.0.
        std::fill(out, out + outChannels, value / float(inChannels));
    }
    return d->resample(frames, false);
}

void WaveFileWriter::sync()
{
    if (d->sndfile)
        sf_write_sync(d->sndfile);
}

bool WaveFileWriter::close()
{
    // When not open, this still cancels any pending file, and returns false.
    if (!d->sndfile) {
        d->file.cancel();
        return false;
    }
    // An earlier error skips the flush and leads to cancelling instead of committing.
    bool ok = d->error.isEmpty() && (!d->resampler || d->resample(0, true));
    sf_write_sync(d->sndfile);
    if (sf_close(d->sndfile) != 0 && ok) {
        d->error = u"Writing the WAVE file %1 failed."_s.arg(d->file.fileName());
        ok = false;
    }
    d->sndfile = nullptr;
    d->release();
    // The header rewrite reads and writes through the same still-open descriptor, after libsndfile
    // has finished with it.
    if (ok && containerOf(d->target) == SF_FORMAT_RF64 && !MakePlainWaveHeader(d->file.handle())) {
        d->error = u"Writing the WAVE file %1 failed."_s.arg(d->file.fileName());
        ok = false;
    }
    if (!ok) {
        d->file.cancel();
        return false;
    }
    return d->commit();
}

bool WaveFileWriter::isOpen() const
{
    return d->sndfile != nullptr;
}

QString WaveFileWriter::errorString() const
{
    return d->error;
}

} // namespace orv::audio
