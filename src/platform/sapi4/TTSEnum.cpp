/*
 * Lists the flite voices from fliteVoices() as engine modes and creates a FliteEngine for a chosen
 * mode. TTSEnum's Next, Skip and Reset share one cursor, m_index, into that list. Select ignores
 * the cursor and searches the whole list by mode ID. CreateTTSEnum hands out a new enumerator
 * positioned at the first voice.
 */
#include "AudioDestinations.h"
#include "FliteEngine.h"
#include "FliteVoices.h"
#include "Sapi4Engine.h"

namespace orv::sapi4 {

namespace {

class TTSEnum final : public ITTSEnumW
{
public:
    HRESULT Next(quint32 celt, TTSMODEINFOW *rgelt, quint32 *pceltFetched) override
    {
        if (!rgelt && celt > 0)
            return E_POINTER;
        const std::vector<FliteVoice> &voices = fliteVoices();
        quint32 fetched = 0;
        // Stops at whichever comes first, celt copied or the end of the list. Example: 3 voices,
        // cursor at 2, celt 2 copies one mode, reports 1 and returns S_FALSE.
        while (fetched < celt && m_index < voices.size())
            rgelt[fetched++] = voices[m_index++].mode;
        if (pceltFetched)
            *pceltFetched = fetched;
        return fetched == celt ? S_OK : S_FALSE;
    }

    HRESULT Skip(quint32 celt) override
    {
        const size_t count = fliteVoices().size();
        // The voices left are count minus the cursor, with the cursor capped so the unsigned
        // subtraction cannot wrap. Example: 3 voices, cursor 1, celt 5 leaves 2, so all is false
        // and the cursor stops at 3.
        const bool all = celt <= count - std::min(m_index, count);
        m_index = std::min(count, m_index + celt);
        return all ? S_OK : S_FALSE;
    }

    HRESULT Reset() override
    {
        m_index = 0;
        return S_OK;
    }

    HRESULT Select(const QUuid &gModeID, std::shared_ptr<ITTSCentralW> *ppiTTSCentral,
                   const std::shared_ptr<IAudio> &pIAudio) override
    {
        if (!ppiTTSCentral || !pIAudio)
            return E_POINTER;
        // Cleared before any check, so every failure below leaves the caller's pointer empty.
        ppiTTSCentral->reset();
        // Only these two destination classes are accepted; any other IAudio gets E_NOINTERFACE
        // even when the mode exists.
        if (!dynamic_cast<AudioFileDest *>(pIAudio.get())
            && !dynamic_cast<MultiMediaDest *>(pIAudio.get()))
            return E_NOINTERFACE;
        for (const FliteVoice &voice : fliteVoices()) {
            if (voice.mode.gModeID == gModeID) {
                *ppiTTSCentral = std::make_shared<FliteEngine>(voice, pIAudio);
                return S_OK;
            }
        }
        return E_INVALIDARG;
    }

private:
    size_t m_index = 0;
};

} // namespace

HRESULT CreateTTSEnum(std::shared_ptr<ITTSEnumW> *ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = std::make_shared<TTSEnum>();
    return S_OK;
}

} // namespace orv::sapi4
