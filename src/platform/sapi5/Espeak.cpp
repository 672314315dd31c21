#include "Espeak.h"

#include <algorithm>
#include <cmath>
#include <espeak-ng/speak_lib.h>

using namespace Qt::StringLiterals;

namespace orv::sapi5 {

namespace {

// Held while espeak-ng synthesises, which on the sound card lasts as long as the speech is
// heard; what is known after start-up (rate, voices) is read without it, so the GUI thread
// never waits for a speech to end.
std::mutex g_mutex;
std::once_flag g_started;
int g_sampleRate = 0;
QString g_initError;
std::vector<EspeakVoice> g_voices;
QString g_voice;
const Espeak::Sink *g_sink = nullptr;

int synthCallback(short *wav, int count, espeak_EVENT *events)
{
    std::vector<EspeakWord> words;
    for (espeak_EVENT *event = events; event && event->type != espeakEVENT_LIST_TERMINATED;
         ++event) {
        // SSML input ends with a word event at position 0 of length 0: no word.
        if (event->type == espeakEVENT_WORD && event->text_position > 0 && event->length > 0)
            words.push_back({ qint64(event->sample), event->text_position, event->length });
    }
    const bool go = !g_sink || (*g_sink)(wav, wav ? count : 0, words);
    return go ? 0 : 1;
}

void listVoices()
{
    for (const espeak_VOICE **voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        EspeakVoice entry;
        entry.identifier = QString::fromUtf8((*voice)->identifier);
        entry.name = QString::fromUtf8((*voice)->name);
        // languages: a priority byte, then a zero-terminated name, repeated; the first counts.
        if ((*voice)->languages && (*voice)->languages[0])
            entry.language = QString::fromUtf8((*voice)->languages + 1);
        entry.gender = (*voice)->gender;
        entry.age = (*voice)->age;
        if (!entry.identifier.isEmpty())
            g_voices.push_back(entry);
    }
}

// Once per process: espeak-ng cannot be started twice.
bool start()
{
    std::call_once(g_started, [] {
        std::lock_guard lock(g_mutex);
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, Espeak::BufferMs, nullptr, 0);
        if (rate <= 0) {
            g_initError = u"espeak-ng could not be started (is espeak-ng-data installed?)."_s;
            return;
        }
        g_sampleRate = rate;
        espeak_SetSynthCallback(&synthCallback);
        listVoices();
    });
    return g_sampleRate > 0;
}

} // namespace

bool Espeak::initialise(QString *error)
{
    const bool ok = start();
    if (error)
        *error = g_initError;
    return ok;
}

orv::audio::PcmFormat Espeak::format()
{
    start();
    return { g_sampleRate, 1, 16 };
}

std::vector<EspeakVoice> Espeak::voices()
{
    start();
    return g_voices;
}

int Espeak::wordsPerMinute(int rate)
{
    // -10..10 spans a third to three times espeak-ng's normal 175 words per minute, within
    // the 80..450 it accepts.
    return std::clamp(int(std::lround(175.0 * std::pow(3.0, rate / 10.0))), 80, 450);
}

bool Espeak::synthesize(const QByteArray &ssml, const QString &voice, int wordsPerMinute,
                        int volume, const Sink &sink, QString *error)
{
    if (!initialise(error))
        return false;
    std::lock_guard lock(g_mutex);
    if (voice != g_voice) {
        if (espeak_SetVoiceByName(voice.toUtf8().constData()) != EE_OK) {
            g_voice.clear();
            *error = u"espeak-ng has no voice \"%1\"."_s.arg(voice);
            return false;
        }
        g_voice = voice;
    }
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    espeak_SetParameter(espeakVOLUME, volume, 0);
    g_sink = &sink;
    unsigned int id = 0;
    const espeak_ERROR result
        = espeak_Synth(ssml.constData(), size_t(ssml.size()) + 1, 0, POS_CHARACTER, 0,
                       espeakCHARS_UTF8 | espeakSSML, &id, nullptr);
    g_sink = nullptr;
    if (result != EE_OK) {
        *error = u"espeak-ng could not speak the text (error %1)."_s.arg(int(result));
        return false;
    }
    return true;
}

} // namespace orv::sapi5
