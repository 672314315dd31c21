#include "FliteSynth.h"

#include "ControlTags.h"
#include "Visemes.h"

#include <algorithm>
#include <cmath>
#include <flite/flite.h>

using namespace Qt::StringLiterals;

namespace orv::sapi4 {

namespace {

// A text run is handed to flite in chunks of about this many UTF-16 units, cut after a
// sentence where possible, so memory and the time to the first audio stay small.
constexpr qsizetype SoftChunk = 2000;
constexpr qsizetype HardChunk = 8000;
// flite's own limit of tokens per utterance when no sentence ends. flite cannot be interrupted
// while it synthesises an utterance, and its time and memory grow faster than the text (some
// 5 ms for each word it says, and a digit or a spelled letter is a word): an utterance also ends
// before it holds more than MaxUtteranceBytes of text, after a clause where it can, and a token
// longer than MaxTokenBytes (thousands of digits say) is handed over in pieces, so Stop is
// heard within a second whatever the text.
constexpr int MaxUtteranceTokens = 500;
constexpr qsizetype MaxUtteranceBytes = 150;
constexpr qsizetype MaxTokenBytes = 40;
// The longest pause a tag asks for that is made; a longer one is this long.
constexpr quint32 MaxPauseMs = 60 * 1000;
// Whispering is rendered as speaking at a third of the level; an emphasised word is said
// slower and louder.
constexpr double WhisperGain = 0.35;
constexpr double EmphasisGain = 1.6;
constexpr float EmphasisStretch = 1.3f;

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u';' || c == u':';
}

// Where to cut [from, to) of `text`: after the first sentence end followed by a blank, else
// after a line break, else after a blank, else at `to` (never inside a surrogate pair).
qsizetype findCut(const QString &text, qsizetype from, qsizetype to)
{
    qsizetype newline = -1;
    qsizetype blank = -1;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (!c.isSpace())
            continue;
        if (i > 0 && isSentenceEnd(text.at(i - 1)))
            return i + 1;
        if (c == u'\n' && newline < 0)
            newline = i + 1;
        if (blank < 0)
            blank = i + 1;
    }
    if (newline > 0)
        return newline;
    if (blank > 0)
        return blank;
    if (to > from && to < text.size() && text.at(to).isLowSurrogate())
        return to - 1 > from ? to - 1 : to + 1;
    return to;
}

// Maps byte offsets of a chunk's UTF-8 text back to UTF-16 indexes of the text given; offsets
// must not decrease between calls.
class OffsetMap
{
public:
    OffsetMap(const QString &text, const std::vector<qsizetype> &pieceBegins,
              const std::vector<qsizetype> &pieceEnds, const std::vector<qsizetype> &utf8Starts)
        : m_text(text)
        , m_begins(pieceBegins)
        , m_ends(pieceEnds)
        , m_utf8Starts(utf8Starts)
        , m_utf16(pieceBegins.empty() ? 0 : pieceBegins.front())
    { }

    qsizetype map(qsizetype utf8Offset)
    {
        while (m_piece + 1 < m_begins.size() && m_utf8Starts[m_piece + 1] <= utf8Offset) {
            ++m_piece;
            m_utf8 = m_utf8Starts[m_piece];
            m_utf16 = m_begins[m_piece];
        }
        const qsizetype end = m_piece < m_ends.size() ? m_ends[m_piece] : m_utf16;
        while (m_utf8 < utf8Offset && m_utf16 < end) {
            const char16_t c = m_text.at(m_utf16).unicode();
            qsizetype bytes = 3;
            qsizetype units = 1;
            if (QChar::isHighSurrogate(c) && m_utf16 + 1 < end
                && m_text.at(m_utf16 + 1).isLowSurrogate()) {
                bytes = 4;
                units = 2;
            } else if (c < 0x80) {
                bytes = 1;
            } else if (c < 0x800) {
                bytes = 2;
            }
            if (m_utf8 + bytes > utf8Offset)
                break;
            m_utf8 += bytes;
            m_utf16 += units;
        }
        return m_utf16;
    }

private:
    const QString &m_text;
    const std::vector<qsizetype> &m_begins;
    const std::vector<qsizetype> &m_ends;
    const std::vector<qsizetype> &m_utf8Starts;
    size_t m_piece = 0;
    qsizetype m_utf8 = 0;
    qsizetype m_utf16 = 0;
};

// flite's utterance break rules match regular expressions, which are not re-entrant.
bool breakAt(cst_breakfunc breakfunc, cst_tokenstream *ts, const char *token, cst_relation *tokens)
{
    std::lock_guard lock(fliteMutex());
    return breakfunc(ts, token, tokens) != 0;
}

quint32 parseNumber(const QString &value, bool *ok)
{
    const qulonglong n = value.trimmed().toULongLong(ok);
    if (!*ok)
        return 0;
    return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : quint32(n);
}

} // namespace

quint32 clampSpeed(quint64 wpm)
{
    return quint32(std::clamp<quint64>(wpm, MinSpeed, MaxSpeed));
}

quint16 minPitch(const FliteVoice &voice)
{
    return voice.pitchAdjustable ? quint16(std::max(40, voice.defaultPitch / 2))
                                 : voice.defaultPitch;
}

quint16 maxPitch(const FliteVoice &voice)
{
    return voice.pitchAdjustable ? quint16(std::min(400, voice.defaultPitch * 2))
                                 : voice.defaultPitch;
}

quint16 clampPitch(const FliteVoice &voice, quint64 hz)
{
    return quint16(std::clamp<quint64>(hz, minPitch(voice), maxPitch(voice)));
}

FliteSynth::FliteSynth(const FliteVoice &voice, const Prosody &base, bool phonemes)
    : m_voice(voice)
    , m_base(base)
    , m_phonemes(phonemes)
    , m_prosody(base)
{ }

bool FliteSynth::speak(const QString &text, bool tagged, const SynthOutput &output)
{
    m_text = &text;
    m_output = &output;
    m_prosody = m_base;
    m_pieces.clear();
    m_bookmarks.clear();
    m_chunkLength = 0;
    m_emphasisFrom = -1;
    ControlTagScanner scanner(text, tagged);
    TextItem item;
    while (scanner.next(&item)) {
        if (item.kind == TextItem::Text) {
            if (!addText(item.begin, item.end))
                return false;
            continue;
        }
        if (item.name.compare(u"Mrk"_s, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const quint32 number = parseNumber(item.value, &ok);
            if (ok)
                m_bookmarks.push_back({ item.end, number });
            continue;
        }
        if (item.name.compare(u"Emp"_s, Qt::CaseInsensitive) == 0) {
            m_emphasisFrom = item.end;
            continue;
        }
        static const QStringList prosodyTags { u"Spd"_s, u"RSpd"_s, u"Pit"_s, u"RPit"_s,
                                               u"Vol"_s, u"Chr"_s,  u"Rst"_s, u"Pau"_s };
        if (!prosodyTags.contains(item.name, Qt::CaseInsensitive))
            continue; // comments and tags flite has no means for: never spoken, no effect
        if (!flush())
            return false;
        if (item.name.compare(u"Pau"_s, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const quint32 ms = std::min(parseNumber(item.value, &ok), MaxPauseMs);
            if (ok && !silence(ms))
                return false;
            continue;
        }
        applyTag(item.name, item.value);
    }
    return flush() && flushBookmarks();
}

void FliteSynth::applyTag(const QString &name, const QString &value)
{
    const auto is = [&name](const char16_t *tag) {
        return name.compare(QStringView(tag), Qt::CaseInsensitive) == 0;
    };
    if (is(u"Rst")) {
        m_prosody = m_base;
        return;
    }
    if (is(u"Chr")) {
        const QString c = value.trimmed().toLower();
        if (c == u"whisper"_s) {
            m_prosody.whisper = true;
        } else if (c == u"monotone"_s) {
            m_prosody.monotone = true;
        } else if (c == u"normal"_s) {
            m_prosody.whisper = false;
            m_prosody.monotone = false;
        }
        return;
    }
    bool ok = false;
    const quint32 n = parseNumber(value, &ok);
    if (!ok)
        return;
    if (is(u"Spd"))
        m_prosody.speed = clampSpeed(n);
    else if (is(u"RSpd"))
        m_prosody.speed = clampSpeed(quint64(m_base.speed) * n / 100);
    else if (is(u"Pit"))
        m_prosody.pitch = clampPitch(m_voice, n);
    else if (is(u"RPit"))
        m_prosody.pitch = clampPitch(m_voice, quint64(m_base.pitch) * n / 100);
    else if (is(u"Vol"))
        m_prosody.volume = quint16(n & 0xFFFFu); // the left level of "left + right x 65536"
}

bool FliteSynth::addText(qsizetype begin, qsizetype end)
{
    while (begin < end) {
        if (m_chunkLength + (end - begin) <= HardChunk) {
            m_pieces.push_back({ begin, end });
            m_chunkLength += end - begin;
            return true;
        }
        const qsizetype from = begin + std::max<qsizetype>(0, SoftChunk - m_chunkLength);
        const qsizetype to = std::min(end, begin + HardChunk - m_chunkLength);
        const qsizetype cut = std::min(end, findCut(*m_text, std::min(from, to), to));
        if (cut > begin)
            m_pieces.push_back({ begin, cut });
        m_chunkLength += cut - begin;
        if (!flush())
            return false;
        begin = cut;
    }
    return true;
}

bool FliteSynth::silence(qint64 ms)
{
    const qint64 total = ms * m_voice.sampleRate / 1000;
    const std::vector<qint16> zeros(size_t(std::min<qint64>(total, 4096)), 0);
    for (qint64 done = 0; done < total;) {
        const qint64 n = std::min<qint64>(total - done, qint64(zeros.size()));
        if (!(*m_output)(std::span(zeros.data(), size_t(n)), {}))
            return false;
        done += n;
    }
    return true;
}

bool FliteSynth::flushBookmarks()
{
    // Bookmarks with no text after them are heard where the audio stands now.
    std::vector<SynthMark> marks;
    for (const PendingMark &m : m_bookmarks)
        marks.push_back({ 0, MarkKind::BookMark, m.number });
    m_bookmarks.clear();
    return marks.empty() || (*m_output)({}, marks);
}

bool FliteSynth::flush()
{
    if (m_pieces.empty())
        return flushBookmarks();
    QByteArray utf8;
    std::vector<qsizetype> utf8Starts;
    utf8.reserve(m_chunkLength + 16);
    for (const Piece &p : m_pieces) {
        utf8Starts.push_back(utf8.size());
        utf8 += QStringView(*m_text).mid(p.begin, p.end - p.begin).toUtf8();
    }
    // flite reads up to the first zero byte: a NUL in the text must not end it early.
    utf8.replace('\0', ' ');
    const bool ok = synthChunk(utf8, utf8Starts);
    m_pieces.clear();
    m_chunkLength = 0;
    return ok;
}

bool FliteSynth::synthChunk(const QByteArray &utf8, const std::vector<qsizetype> &utf8Starts)
{
    std::vector<qsizetype> begins;
    std::vector<qsizetype> ends;
    for (const Piece &p : m_pieces) {
        begins.push_back(p.begin);
        ends.push_back(p.end);
    }
    OffsetMap offsets(*m_text, begins, ends, utf8Starts);
    cst_voice *voice = m_voice.voice;
    const cst_features *vf = voice->features;

    cst_tokenstream *ts = nullptr;
    cst_breakfunc breakfunc = default_utt_break;
    {
        std::lock_guard lock(fliteMutex());
        ts = ts_open_string(utf8.constData(), get_param_string(vf, "text_whitespace", nullptr),
                            get_param_string(vf, "text_singlecharsymbols", nullptr),
                            get_param_string(vf, "text_prepunctuation", nullptr),
                            get_param_string(vf, "text_postpunctuation", nullptr));
        if (feat_present(vf, "utt_break"))
            breakfunc = val_breakfunc(feat_val(vf, "utt_break"));
    }
    if (!ts) {
        m_error = u"flite could not read the text"_s;
        return false;
    }

    std::vector<qsizetype> tokenPositions;
    std::vector<SynthMark> marks;
    qsizetype searchFrom = 0;
    cst_utterance *utt = nullptr;
    cst_relation *tokens = nullptr;
    int tokenCount = 0;
    qsizetype utteranceBytes = 0;
    // Whether the last token ended in punctuation (a comma, say).
    bool afterClause = false;
    bool ok = true;

    // Synthesises the tokens gathered so far and hands the audio on.
    const auto speakUtterance = [&]() -> bool {
        cst_utterance *u = utt;
        utt = nullptr;
        const double stretch
            = double(m_voice.defaultStretch) * m_voice.defaultSpeed / m_prosody.speed;
        flite_feat_set_float(u->features, "duration_stretch", float(stretch));
        if (m_voice.pitchAdjustable && m_prosody.pitch != m_voice.defaultPitch)
            flite_feat_set_float(u->features, "int_f0_target_mean", float(m_prosody.pitch));
        if (m_prosody.monotone)
            flite_feat_set_float(u->features, "int_f0_target_stddev", 0.0f);
        {
            std::lock_guard lock(fliteMutex());
            u = flite_do_synth(u, voice, utt_synth_tokens);
        }
        if (!u) {
            m_error = u"flite failed to synthesise the text"_s;
            return false;
        }
        cst_wave *wave = utt_wave(u);
        const qint64 samples = wave ? wave->num_samples : 0;
        const int rate = wave ? wave->sample_rate : m_voice.sampleRate;
        marks.clear();
        qint64 lastFrame = 0;
        int lastToken = -1;
        // The emphasised word's samples: from its start to the start of the next word.
        qint64 stressFrom = -1;
        qint64 stressTo = -1;
        for (const cst_item *w = relation_head(utt_relation(u, "Word")); w; w = item_next(w)) {
            const cst_item *tok = item_parent(item_as(w, "Token"));
            const int index = tok ? item_feat_int(tok, "orv_token") : -1;
            if (index < 0 || index == lastToken)
                continue;
            lastToken = index;
            if (item_as(w, "SylStructure")) {
                const float start
                    = flite_ffeature_float(w, "R:SylStructure.daughter1.daughter1.R:Segment.p.end");
                lastFrame = std::clamp<qint64>(qint64(std::llround(double(start) * rate)),
                                               lastFrame, samples);
            }
            if (stressFrom >= 0 && stressTo < 0)
                stressTo = lastFrame;
            if (item_feat_present(tok, "orv_stressed"))
                stressFrom = lastFrame;
            const qsizetype pos = tokenPositions[size_t(index)];
            while (!m_bookmarks.empty() && m_bookmarks.front().at <= pos) {
                marks.push_back({ lastFrame, MarkKind::BookMark, m_bookmarks.front().number });
                m_bookmarks.erase(m_bookmarks.begin());
            }
            marks.push_back({ lastFrame, MarkKind::Word, quint32(pos) });
        }
        if (stressFrom >= 0 && stressTo < 0)
            stressTo = samples;
        if (m_phonemes) {
            qint64 segmentStart = 0;
            for (const cst_item *seg = relation_head(utt_relation(u, "Segment")); seg;
                 seg = item_next(seg)) {
                const int phone = phoneIndex(item_feat_string(seg, "name"));
                if (phone >= 0)
                    marks.push_back({ segmentStart, MarkKind::Phoneme, quint32(phone) });
                const double end = double(item_feat_float(seg, "end")) * rate;
                segmentStart = std::clamp<qint64>(qint64(std::llround(end)), segmentStart, samples);
            }
        }
        const double gain = m_prosody.volume / 65535.0 * (m_prosody.whisper ? WhisperGain : 1.0);
        if (wave && (gain < 1.0 || stressFrom >= 0)) {
            for (qint64 i = 0; i < samples; ++i) {
                const double g = i >= stressFrom && i < stressTo ? gain * EmphasisGain : gain;
                wave->samples[i]
                    = qint16(std::clamp(std::lround(wave->samples[i] * g), -32768L, 32767L));
            }
        }
        const bool go = (*m_output)(
            std::span<const qint16>(wave ? wave->samples : nullptr, size_t(samples)), marks);
        delete_utterance(u);
        return go;
    };

    // Ends the utterance gathered so far, speaking it when it holds tokens.
    const auto endUtterance = [&]() -> bool {
        const bool spoken = !utt || tokenCount == 0 || speakUtterance();
        if (utt)
            delete_utterance(utt);
        utt = nullptr;
        tokens = nullptr;
        tokenCount = 0;
        utteranceBytes = 0;
        return spoken;
    };

    for (;;) {
        const char *token = ts_eof(ts) ? "" : ts_get(ts);
        const bool end = *token == 0 && ts_eof(ts);
        if (*token == 0 && !end)
            continue;
        if (end || (tokens && relation_head(tokens) && breakAt(breakfunc, ts, token, tokens))) {
            if (!endUtterance()) {
                ok = false;
                break;
            }
            if (end)
                break;
        }
        // The token's place: found after the previous one, past its leading punctuation.
        const QByteArray pre(ts->prepunctuation);
        const qsizetype tokenLength = qsizetype(qstrlen(token));
        const QByteArray needle = pre + QByteArray::fromRawData(token, tokenLength);
        qsizetype at = utf8.indexOf(needle, searchFrom);
        if (at < 0)
            at = searchFrom;
        else
            at += pre.size();
        searchFrom = std::min<qsizetype>(at + tokenLength, utf8.size());

        // A token longer than any word goes to flite in pieces, each a token of its own.
        for (qsizetype from = 0; from < tokenLength && ok;) {
            qsizetype to = std::min(tokenLength, from + MaxTokenBytes);
            while (to < tokenLength && to > from + 1 && (uchar(token[to]) & 0xC0) == 0x80)
                --to;
            const bool full = tokenCount > MaxUtteranceTokens
                || utteranceBytes + (to - from) > MaxUtteranceBytes
                || (afterClause && utteranceBytes > MaxUtteranceBytes / 2);
            if (utt && full && !endUtterance()) {
                ok = false;
                break;
            }
            if (!utt) {
                utt = new_utterance();
                tokens = utt_relation_create(utt, "Token");
            }
            tokenPositions.push_back(offsets.map(at + from));
            cst_item *t = relation_append(tokens, nullptr);
            item_set_string(t, "name", QByteArray(token + from, to - from).constData());
            item_set_string(t, "whitespace", from == 0 ? ts->whitespace : "");
            item_set_string(t, "prepunctuation", from == 0 ? ts->prepunctuation : "");
            item_set_string(t, "punc", to == tokenLength ? ts->postpunctuation : "");
            item_set_int(t, "orv_token", int(tokenPositions.size() - 1));
            if (m_emphasisFrom >= 0 && tokenPositions.back() >= m_emphasisFrom) {
                item_set_float(t, "local_duration_stretch", EmphasisStretch);
                item_set_int(t, "orv_stressed", 1);
                m_emphasisFrom = -1;
            }
            ++tokenCount;
            utteranceBytes += to - from;
            afterClause = to == tokenLength && *ts->postpunctuation != 0;
            from = to;
        }
        if (!ok)
            break;
    }
    if (utt)
        delete_utterance(utt);
    {
        std::lock_guard lock(fliteMutex());
        ts_close(ts);
    }
    if (ok && !m_bookmarks.empty()) {
        // Bookmarks after the chunk's last word.
        std::vector<SynthMark> tail;
        const qsizetype chunkEnd = m_pieces.back().end;
        while (!m_bookmarks.empty() && m_bookmarks.front().at <= chunkEnd) {
            tail.push_back({ 0, MarkKind::BookMark, m_bookmarks.front().number });
            m_bookmarks.erase(m_bookmarks.begin());
        }
        ok = tail.empty() || (*m_output)({}, tail);
    }
    return ok;
}

} // namespace orv::sapi4
