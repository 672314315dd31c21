/*
 * Builds SelectedVoice objects the way the component does. It creates a destination, opens an
 * enumerator, selects the mode by its ID, queries the attributes, and registers the recording
 * sink. If any step fails the partly built voice is dropped and null is returned. modeIdOf and
 * readWave support the tests, and readWave also measures the peak of a written file.
 */
#include "Sapi4TestSupport.h"

#include <algorithm>
#include <cmath>
#include <sndfile.h>
#include <vector>

using namespace orv::sapi4;

// Only the TTSDATAFLAG_TAGGED flag differs between tagged and untagged text.
HRESULT SelectedVoice::speak(const QString &text, bool tagged)
{
    return central->TextData(CHARSET_TEXT, tagged ? TTSDATAFLAG_TAGGED : 0, text, sink,
                             IID_ITTSBufNotifySink);
}

// Opens a new enumerator on every call and searches it for an exact name match. It returns a null
// QUuid when no mode matches or when the enumerator cannot be made.
QUuid modeIdOf(const QString &modeName)
{
    std::shared_ptr<ITTSEnumW> modes;
    if (FAILED(CreateTTSEnum(&modes)))
        return {};
    TTSMODEINFOW mode;
    quint32 fetched = 0;
    while (modes->Next(1, &mode, &fetched) == S_OK && fetched == 1) {
        if (mode.szModeName == modeName)
            return mode.gModeID;
    }
    return {};
}

namespace {
// Takes ownership of v and gives it back only if every step succeeds. The sink is registered under
// IID_ITTSNotifySink2W, which RecordingSink implements. The key is not kept, so nothing here
// unregisters the sink.
std::unique_ptr<SelectedVoice> select(std::unique_ptr<SelectedVoice> v, const QString &modeName,
                                      const std::shared_ptr<IAudio> &destination)
{
    if (FAILED(CreateTTSEnum(&v->modes))
        || FAILED(v->modes->Select(modeIdOf(modeName), &v->central, destination))
        || FAILED(QueryInterface<ITTSAttributesW>(v->central, &v->attributes)))
        return nullptr;
    quint32 key = 0;
    if (FAILED(v->central->Register(v->sink, IID_ITTSNotifySink2W, &key)))
        return nullptr;
    return v;
}
} // namespace

std::unique_ptr<SelectedVoice> selectForFile(const QString &modeName)
{
    auto v = std::make_unique<SelectedVoice>();
    if (FAILED(CreateAudioFile(&v->file)))
        return nullptr;
    // The destination is copied out before v is moved. Reading v->file inside the call, next to
    // std::move(v), would depend on the unspecified order in which arguments are evaluated.
    const std::shared_ptr<IAudio> destination = v->file;
    return select(std::move(v), modeName, destination);
}

std::unique_ptr<SelectedVoice> selectForDevice(const QString &modeName, AudioDeviceFactory factory)
{
    auto v = std::make_unique<SelectedVoice>();
    if (FAILED(CreateAudioMultiMediaDevice(&v->device, std::move(factory))))
        return nullptr;
    const std::shared_ptr<IAudio> destination = v->device;
    return select(std::move(v), modeName, destination);
}

// Returns a default WaveInfo, with format 0, when the file does not open. Otherwise it reads every
// frame as floats, which libsndfile scales to -1..1, and peak is the largest absolute sample.
WaveInfo readWave(const QString &path)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return {};
    WaveInfo wave { info.format, info.samplerate, info.channels, info.frames };
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_read_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    for (const float f : samples)
        wave.peak = std::max(wave.peak, double(std::abs(f)));
    return wave;
}
