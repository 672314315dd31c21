/*
 * Registers the flite voices linked into the program and describes each one as a SAPI 4 mode, then
 * answers lexicon, pronunciation and text-normalisation questions about a voice. registerVoices
 * walks Specs in table order under fliteMutex, calls flite_init, builds each FliteVoice with
 * makeVoice and drops any voice whose register function returned null. fliteVoices keeps the
 * result in a function-local static, so registration runs once, on the first call. Engine and mode
 * IDs are name-based UUIDs, so a voice key gets the same mode ID on every run. flitePronounce and
 * fliteTranslate hold fliteMutex around their flite calls.
 */
#include "FliteVoices.h"

#include <flite/flite.h>
#include <flite/flite_version.h>
extern "C" {
#include <flite/cst_cg.h>
}

using namespace Qt::StringLiterals;

extern "C" {
cst_voice *register_cmu_us_kal(const char *voxdir);
cst_voice *register_cmu_us_kal16(const char *voxdir);
cst_voice *register_cmu_us_awb(const char *voxdir);
cst_voice *register_cmu_us_rms(const char *voxdir);
cst_voice *register_cmu_us_slt(const char *voxdir);
cst_voice *register_cmu_time_awb(const char *voxdir);
}

namespace orv::sapi4 {

namespace {

// One table row per voice: its register function, the key hashed into the mode ID, the strings
// copied into the mode, and the speed and pitch flag copied into the FliteVoice.
struct VoiceSpec
{
    cst_voice *(*reg)(const char *);
    const char *key;
    const char16_t *modeName;
    const char16_t *speaker;
    const char16_t *dialect;
    const char16_t *style;
    quint16 gender;
    quint32 defaultSpeed;
    bool pitchAdjustable;
};

// The general voices first, best sounding first, so the first voice is a good default; the
// 8 kHz voice and the one that only tells the time last. The speeds are what the voices speak
// at their own duration stretch over ordinary prose.
constexpr VoiceSpec Specs[] = {
    { register_cmu_us_slt, "cmu_us_slt", u"Flite SLT", u"SLT", u"American", u"Clustergen",
      GENDER_FEMALE, 200, true },
    { register_cmu_us_kal16, "cmu_us_kal16", u"Flite Kal", u"Kal", u"American", u"Diphone",
      GENDER_MALE, 200, true },
    { register_cmu_us_awb, "cmu_us_awb", u"Flite AWB", u"AWB", u"Scottish", u"Clustergen",
      GENDER_MALE, 200, true },
    { register_cmu_us_rms, "cmu_us_rms", u"Flite RMS", u"RMS", u"American", u"Clustergen",
      GENDER_MALE, 180, false },
    { register_cmu_us_kal, "cmu_us_kal", u"Flite Kal (8 kHz)", u"Kal", u"American", u"Diphone",
      GENDER_MALE, 200, true },
    { register_cmu_time_awb, "cmu_time_awb", u"Flite AWB Time", u"AWB", u"Scottish",
      u"Time of day only", GENDER_MALE, 180, false },
};

// Measured base pitch of the voices that report none (the limited-domain unit voice).
constexpr quint16 FallbackPitch = 120;

// A version 5 UUID from a fixed namespace and name, built once; it is the engine ID and also the
// namespace for every mode ID.
const QUuid &engineId()
{
    static const QUuid id = QUuid::createUuidV5(QUuid(u"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}"),
                                                QByteArrayLiteral("cmuflite.org/flite"));
    return id;
}

FliteVoice makeVoice(const VoiceSpec &spec)
{
    FliteVoice v;
    // Registers with no voice directory; a null result still gets its mode fields filled, and
    // registerVoices then drops it.
    v.voice = spec.reg(nullptr);
    TTSMODEINFOW &m = v.mode;
    m.gEngineID = engineId();
    m.szMfgName = u"Carnegie Mellon University"_s;
    m.szProductName = u"Flite " FLITE_PROJECT_VERSION ""_s;
    m.gModeID = QUuid::createUuidV5(engineId(), QByteArray(spec.key));
    m.szModeName = QString::fromUtf16(spec.modeName);
    m.Language.LanguageID = 0x0409;
    m.Language.szDialect = QString::fromUtf16(spec.dialect);
    m.szSpeaker = QString::fromUtf16(spec.speaker);
    m.szStyle = QString::fromUtf16(spec.style);
    m.wGender = spec.gender;
    m.wAge = TTSAGE_ADULT;
    // TTSFEATURE_PITCH is advertised only when the spec says the voice's pitch can be moved.
    m.dwFeatures = TTSFEATURE_ANYWORD | TTSFEATURE_VOLUME | TTSFEATURE_SPEED
        | (spec.pitchAdjustable ? TTSFEATURE_PITCH : 0) | TTSFEATURE_TAGGED
        | TTSFEATURE_WORDPOSITION | TTSFEATURE_PCOPTIMIZED | TTSFEATURE_THREADSAFE;
    m.dwInterfaces = TTSI_ITTSATTRIBUTES | TTSI_ITTSCENTRAL | TTSI_ITTSDIALOGS;
    v.defaultSpeed = spec.defaultSpeed;
    v.pitchAdjustable = spec.pitchAdjustable;
    if (!v.voice)
        return v;
    // Each of these reads falls back to its default (16000, 1.0, 0) when the voice has no such
    // feature.
    v.sampleRate = flite_get_param_int(v.voice->features, "sample_rate", 16000);
    v.defaultStretch = flite_get_param_float(v.voice->features, "duration_stretch", 1.0f);
    float pitch = flite_get_param_float(v.voice->features, "int_f0_target_mean", 0.0f);
    // A voice with a cg_db feature has its database's sample rate and mean f0 override the values
    // read above.
    if (const cst_val *cg = feat_val(v.voice->features, "cg_db")) {
        const cst_cg_db *db = val_cg_db(cg);
        v.sampleRate = db->sample_rate;
        pitch = db->f0_mean;
    }
    // Rounds to the nearest Hz, so 170.6 gives 171; a mean below 1 Hz, including the 0 default,
    // gives FallbackPitch.
    v.defaultPitch = pitch >= 1.0f ? quint16(pitch + 0.5f) : FallbackPitch;
    return v;
}

std::vector<FliteVoice> registerVoices()
{
    // The lock covers flite_init and every registration.
    std::lock_guard lock(fliteMutex());
    flite_init();
    std::vector<FliteVoice> voices;
    for (const VoiceSpec &spec : Specs) {
        FliteVoice v = makeVoice(spec);
        if (v.voice)
            voices.push_back(std::move(v));
    }
    return voices;
}

QByteArray lexiconWord(const QString &word)
{
    // The lexicon key is trimmed, lowercased and in UTF-8, so " Hello " becomes "hello".
    return word.trimmed().toLower().toUtf8();
}

} // namespace

// There is one mutex per process, shared by registration and every lookup.
std::mutex &fliteMutex()
{
    static std::mutex mutex;
    return mutex;
}

const std::vector<FliteVoice> &fliteVoices()
{
    // The first caller registers the voices; other threads that call at the same time wait for
    // that static initialisation to finish.
    static const std::vector<FliteVoice> voices = registerVoices();
    return voices;
}

QString fliteVersion()
{
    return u"flite " FLITE_PROJECT_VERSION " (" FLITE_PROJECT_STATE ", " FLITE_PROJECT_DATE ")"_s;
}

QString fliteLexiconName(const FliteVoice &voice)
{
    // This does not take fliteMutex, and it returns an empty string when the voice has no lexicon
    // feature.
    const cst_val *lex = feat_val(voice.voice->features, "lexicon");
    if (!lex)
        return {};
    const cst_lexicon *l = val_lexicon(lex);
    return u"%1 (%2 entries)"_s.arg(QString::fromUtf8(l->name)).arg(l->num_entries);
}

QStringList flitePronounce(const FliteVoice &voice, const QString &word)
{
    const QByteArray w = lexiconWord(word);
    QStringList phones;
    // Input that is empty after trimming returns no phones and does not lock.
    if (w.isEmpty())
        return phones;
    std::lock_guard lock(fliteMutex());
    const cst_val *lex = feat_val(voice.voice->features, "lexicon");
    if (!lex)
        return phones;
    // The returned list is walked to copy each phone name, then freed with delete_val.
    cst_val *list = lex_lookup(val_lexicon(lex), w.constData(), nullptr, voice.voice->features);
    for (const cst_val *p = list; p; p = val_cdr(p))
        phones << QString::fromUtf8(val_string(val_car(p)));
    delete_val(list);
    return phones;
}

QStringList fliteTranslate(const FliteVoice &voice, const QString &text)
{
    QStringList words;
    const QByteArray utf8 = text.toUtf8();
    std::lock_guard lock(fliteMutex());
    cst_utterance *utt = new_utterance();
    utt_set_input_text(utt, utf8.constData());
    // Runs flite's full synthesis on the text only to read the Word relation's names afterwards; a
    // null utterance gives an empty list.
    utt = flite_do_synth(utt, voice.voice, utt_synth);
    if (!utt)
        return words;
    for (const cst_item *w = relation_head(utt_relation(utt, "Word")); w; w = item_next(w))
        words << QString::fromUtf8(item_feat_string(w, "name"));
    delete_utterance(utt);
    return words;
}

} // namespace orv::sapi4
