#include "Pronunciation.h"

#include "TextScan.h"
#include "VxAssert.h"
#include "VxConfig.h"
#include "VxNumbers.h"
#include "VxText.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstdint>
#include <vector>

using namespace Qt::StringLiterals;

std::unique_ptr<QStringList> mssPron;

int RecurrenceFromName(const QString &Name)
{
    const auto it = std::find(RecurrenceNames.begin(), RecurrenceNames.end(), Name);
    return it == RecurrenceNames.end() ? 0 : int(it - RecurrenceNames.begin());
}

QString RecurrenceName(int Index)
{
    const bool inRange = IsInRange(Index, 0, int(RecurrenceNames.size()) - 1);
    BandAssert(inRange, u"IsInRange(Index, 0, 5)");
    return RecurrenceNames[inRange ? size_t(Index) : 0].toString();
}

TPronRecord ParsePronRecord(const QString &Record)
{
    const QStringList fields = Record.split(u';');
    TPronRecord r;
    r.enabled = fields.value(0) == "1"_L1;
    r.word = fields.value(1);
    r.pronunciation = fields.value(2);
    r.ignoreCase = fields.value(3) == "0"_L1;
    r.wholeWord = fields.value(4) == "1"_L1;
    return r;
}

QString FormatPronRecord(const TPronRecord &Record)
{
    return u"%1;%2;%3;%4;%5"_s.arg(Record.enabled ? u"1"_s : u"0"_s, Record.word,
                                   Record.pronunciation, Record.ignoreCase ? u"0"_s : u"1"_s,
                                   Record.wholeWord ? u"1"_s : u"0"_s);
}

TPronunciationMap::TPronunciationMap(qsizetype Length)
    : m_outLength(Length)
    , m_origLength(Length)
{ }

TPronunciationMap::TPronunciationMap(std::vector<TReplacement> Replacements, qsizetype OutLength,
                                     qsizetype OrigLength)
    : m_replacements(std::move(Replacements))
    , m_outLength(OutLength)
    , m_origLength(OrigLength)
{ }

qsizetype TPronunciationMap::original(qsizetype Pos, bool After) const
{
    // The character judged is the one at Pos, or for the end of a span the one before it.
    const qsizetype at = After ? Pos - 1 : Pos;
    const auto it = std::upper_bound(
        m_replacements.begin(), m_replacements.end(), at,
        [](qsizetype p, const TReplacement &r) { return p < qsizetype(r.outStart); });
    if (it == m_replacements.begin())
        return Pos;
    const TReplacement &r = *(it - 1);
    const qsizetype outEnd = qsizetype(r.outStart) + r.outLen;
    if (at < outEnd)
        return After ? qsizetype(r.origStart) + r.origLen : qsizetype(r.origStart);
    return qsizetype(r.origStart) + r.origLen + (Pos - outEnd);
}

qsizetype TPronunciationMap::originalPosition(qsizetype Pos) const
{
    if (Pos >= m_outLength)
        return m_origLength;
    return original(std::max<qsizetype>(Pos, 0), false);
}

qsizetype TPronunciationMap::originalEnd(qsizetype Pos) const
{
    if (Pos >= m_outLength)
        return m_origLength;
    return Pos <= 0 ? 0 : original(Pos, true);
}

namespace {

// A run of corrected text while it is being made. A verbatim run is original text, character
// for character; any other run is a pronunciation that stands for the original span it
// replaced.
struct TSegment
{
    qsizetype outStart = 0;
    qsizetype outLen = 0;
    qsizetype origStart = 0;
    qsizetype origLen = 0;
    bool verbatim = true;
};

using TReplacement = TPronunciationMap::TReplacement;

// The segment holding Pos; Pos must lie inside the text the segments cover.
const TSegment &segmentAt(const std::vector<TSegment> &Segments, qsizetype Pos)
{
    const auto it = std::upper_bound(Segments.begin(), Segments.end(), Pos,
                                     [](qsizetype p, const TSegment &s) { return p < s.outStart; });
    return *(it - 1);
}

qsizetype origStartAt(const std::vector<TSegment> &Segments, qsizetype Pos)
{
    const TSegment &s = segmentAt(Segments, Pos);
    return s.verbatim ? s.origStart + (Pos - s.outStart) : s.origStart;
}

// Where a span ending at Pos ends in the original, judged by its last character.
qsizetype origEndAt(const std::vector<TSegment> &Segments, qsizetype Pos)
{
    const TSegment &s = segmentAt(Segments, Pos - 1);
    return s.verbatim ? s.origStart + (Pos - s.outStart) : s.origStart + s.origLen;
}

// Keeps of Segments, placed at Base in the whole corrected text, what the map needs: every
// pronunciation, and where original text does not go on from the original text before it.
// Next is where the original goes on after what was kept before.
void keepReplacements(const std::vector<TSegment> &Segments, qsizetype Base,
                      std::vector<TReplacement> &Kept, qsizetype &Next)
{
    for (const TSegment &seg : Segments) {
        if (!seg.verbatim || seg.origStart != Next)
            Kept.push_back(
                TReplacement { qint32(Base + seg.outStart), seg.verbatim ? 0 : qint32(seg.outLen),
                               qint32(seg.origStart), seg.verbatim ? 0 : qint32(seg.origLen) });
        Next = seg.origStart + seg.origLen;
    }
}

// The segments of the whole corrected text that Map describes.
std::vector<TSegment> segmentsOf(const TPronunciationMap &Map)
{
    std::vector<TSegment> segments;
    qsizetype out = 0;
    qsizetype orig = 0;
    const auto verbatimTo = [&](qsizetype end) {
        if (end > out)
            segments.push_back(TSegment { out, end - out, orig, end - out, true });
        orig += end - out;
        out = end;
    };
    for (const TReplacement &r : Map.replacements()) {
        verbatimTo(r.outStart);
        if (r.outLen > 0)
            segments.push_back(TSegment { r.outStart, r.outLen, r.origStart, r.origLen, false });
        out = qsizetype(r.outStart) + r.outLen;
        orig = qsizetype(r.origStart) + r.origLen;
    }
    verbatimTo(Map.outLength());
    return segments;
}

// Upper case, one character for one character, so positions in the folded copy are
// positions in the text. A character whose upper case would change length stays as it is.
QString foldCase(QStringView Text)
{
    QString out(Text.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c.unicode() < 128) {
            dst[i] = (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
        } else if (c.isHighSurrogate() && i + 1 < n && Text[i + 1].isLowSurrogate()) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, Text[i + 1]));
            const bool pair = QChar::requiresSurrogates(upper);
            dst[i] = pair ? QChar(QChar::highSurrogate(upper)) : c;
            dst[i + 1] = pair ? QChar(QChar::lowSurrogate(upper)) : Text[i + 1];
            ++i;
        } else {
            dst[i] = c.toUpper();
        }
    }
    return out;
}

struct TPreparedRecord
{
    QString word;
    QString foldedWord;
    QString pronunciation;
    QString foldedPronunciation;
    bool ignoreCase = false;
    bool wholeWord = false;
};

// A stretch of the working text with its folded copy and its part of the position map.
// Segment outStart values are relative to the stretch; origStart values are absolute.
struct TStretch
{
    QString text;
    QString folded; // empty when nobody needs it
    std::vector<TSegment> segments;
};

// Start positions of the record's matches in Stretch, left to right. A match rejected by the
// whole-word rule is skipped whole, as accepted ones are, and the characters around a match
// are always those of the text, so "cat" is no whole word in "catcat" anywhere.
void findMatches(const TStretch &Stretch, const TPreparedRecord &Rec,
                 std::vector<qsizetype> &Starts)
{
    Starts.clear();
    const QStringView text(Stretch.text);
    const QStringView haystack = Rec.ignoreCase ? QStringView(Stretch.folded) : text;
    const QStringView needle = Rec.ignoreCase ? QStringView(Rec.foldedWord) : QStringView(Rec.word);
    const qsizetype m = needle.size();
    const qsizetype n = text.size();
    qsizetype from = 0;
    while (from + m <= n) {
        const qsizetype p = haystack.indexOf(needle, from);
        if (p < 0)
            break;
        const bool rejected = Rec.wholeWord
            && ((p > 0 && IsWordChar(text[p - 1])) || (p + m < n && IsWordChar(text[p + m])));
        if (!rejected)
            Starts.push_back(p);
        from = p + m;
    }
}

// Replaces the matches at Starts by the record's pronunciation: text, folded copy (when the
// stretch keeps one) and map together. Inserted receives where the pronunciations now stand.
void replaceMatches(TStretch &Stretch, const TPreparedRecord &Rec,
                    const std::vector<qsizetype> &Starts, std::vector<qsizetype> *Inserted)
{
    const QString &text = Stretch.text;
    const std::vector<TSegment> &segs = Stretch.segments;
    const bool keepFolded = !Stretch.folded.isEmpty();
    const qsizetype m = Rec.word.size();
    const qsizetype pronLen = Rec.pronunciation.size();
    const qsizetype newSize = text.size() + qsizetype(Starts.size()) * (pronLen - m);
    QString out;
    out.reserve(newSize);
    QString outFolded;
    if (keepFolded)
        outFolded.reserve(newSize);
    std::vector<TSegment> outSegs;
    outSegs.reserve(segs.size() + 2 * Starts.size());
    size_t segIdx = 0;
    // A surrogate pair cut or made at a seam folds differently from its halves.
    bool refold = pronLen > 0
        && (Rec.pronunciation.front().isSurrogate() || Rec.pronunciation.back().isSurrogate());

    const auto copyRange = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        const qsizetype base = out.size();
        out.append(QStringView(text).sliced(from, to - from));
        if (keepFolded)
            outFolded.append(QStringView(Stretch.folded).sliced(from, to - from));
        while (segs[segIdx].outStart + segs[segIdx].outLen <= from)
            ++segIdx;
        for (size_t k = segIdx; k < segs.size() && segs[k].outStart < to; ++k) {
            const TSegment &s = segs[k];
            const qsizetype a = std::max(from, s.outStart);
            const qsizetype b = std::min(to, s.outStart + s.outLen);
            TSegment piece = s;
            piece.outStart = base + (a - from);
            piece.outLen = b - a;
            if (s.verbatim) {
                piece.origStart = s.origStart + (a - s.outStart);
                piece.origLen = b - a;
            }
            outSegs.push_back(piece);
        }
    };

    qsizetype pos = 0;
    for (const qsizetype start : Starts) {
        copyRange(pos, start);
        const qsizetype end = start + m;
        refold = refold || (start > 0 && text[start - 1].isSurrogate())
            || (end < text.size() && text[end].isSurrogate());
        const qsizetype origA = origStartAt(segs, start);
        const qsizetype origB = origEndAt(segs, end);
        if (Inserted)
            Inserted->push_back(out.size());
        if (pronLen > 0) {
            outSegs.push_back(TSegment { out.size(), pronLen, origA, origB - origA, false });
            out.append(Rec.pronunciation);
            if (keepFolded)
                outFolded.append(Rec.foldedPronunciation);
        }
        pos = end;
    }
    copyRange(pos, text.size());
    Stretch.text = std::move(out);
    Stretch.segments = std::move(outSegs);
    if (keepFolded)
        Stretch.folded = refold ? foldCase(Stretch.text) : std::move(outFolded);
}

bool prepareRecord(const QString &Record, TPreparedRecord &Rec)
{
    const TPronRecord r = ParsePronRecord(Record);
    if (!r.enabled || r.word.isEmpty())
        return false;
    Rec.word = r.word;
    Rec.foldedWord = foldCase(r.word);
    Rec.pronunciation = r.pronunciation;
    Rec.foldedPronunciation = foldCase(r.pronunciation);
    Rec.ignoreCase = r.ignoreCase;
    Rec.wholeWord = r.wholeWord;
    return true;
}

// What each stretch may hold: hashed pieces of its folded text, namely every three-character
// piece and every whole word. A record that needs a piece a stretch lacks cannot match there.
// Bits are only ever added, so after a replacement a stretch's bits still cover its new text
// and may keep pieces that are gone. Each 64-bit word holds one piece for 64 neighbouring
// stretches, so a record is checked against all of them with a few ANDs.
class TPieceIndex
{
public:
    explicit TPieceIndex(size_t Stretches)
        : m_blocks((Stretches + 63) / 64)
        , m_bits(Slots * m_blocks, 0)
    { }

    void clear() { std::fill(m_bits.begin(), m_bits.end(), uint64_t(0)); }

    // Adds the pieces of Stretch that overlap [From, To) and the words that touch it.
    void add(size_t Index, const TStretch &Stretch, qsizetype From, qsizetype To)
    {
        const QStringView text(Stretch.text);
        const QStringView folded(Stretch.folded);
        const qsizetype n = text.size();
        for (qsizetype i = std::max<qsizetype>(From - 2, 0); i < To && i + 3 <= n; ++i)
            set(slot(pieceKey(folded, i, 3)), Index);
        qsizetype left = std::min(From, n);
        while (left > 0 && IsWordChar(text[left - 1]))
            --left;
        qsizetype right = std::min(To, n);
        while (right < n && IsWordChar(text[right]))
            ++right;
        for (qsizetype i = left; i < right;) {
            if (!IsWordChar(text[i])) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < n && IsWordChar(text[j]))
                ++j;
            const uint64_t key = wordKey(folded.sliced(i, j - i));
            set(slot(key), Index);
            set(slot(~key), Index);
            i = j;
        }
    }

    // One bit per stretch that may hold every piece of Needed; every stretch for none.
    void candidates(const std::vector<size_t> &Needed, std::vector<uint64_t> &Mask) const
    {
        Mask.assign(m_blocks, ~uint64_t(0));
        for (size_t b = 0; b < m_blocks; ++b) {
            const uint64_t *block = &m_bits[b * Slots];
            for (const size_t s : Needed)
                Mask[b] &= block[s];
        }
    }

    // What a record needs: a whole-word record made of word characters needs itself as a
    // word; others need their three-character pieces. Shorter ones can match anywhere.
    static std::vector<size_t> slotsOf(const TPreparedRecord &Rec)
    {
        const QStringView word(Rec.foldedWord);
        if (Rec.wholeWord && std::all_of(word.begin(), word.end(), IsWordChar)) {
            const uint64_t key = wordKey(word);
            return { slot(key), slot(~key) };
        }
        const qsizetype n = word.size();
        std::vector<size_t> needed;
        for (qsizetype i = 0; i + 3 <= n; ++i)
            needed.push_back(slot(pieceKey(word, i, 3)));
        return needed;
    }

private:
    static constexpr size_t Slots = size_t(1) << 14;

    void set(size_t Slot, size_t Index)
    {
        m_bits[(Index / 64) * Slots + Slot] |= uint64_t(1) << (Index % 64);
    }
    static uint64_t pieceKey(QStringView S, qsizetype I, qsizetype Len)
    {
        uint64_t k = uint64_t(Len) << 48;
        for (qsizetype j = 0; j < Len; ++j)
            k |= uint64_t(S[I + j].unicode()) << (16 * j);
        return k;
    }
    static uint64_t wordKey(QStringView Word)
    {
        uint64_t h = 0xcbf29ce484222325ULL;
        for (const QChar c : Word)
            h = (h ^ c.unicode()) * 0x100000001b3ULL;
        return h | (uint64_t(1) << 63);
    }
    static size_t slot(uint64_t Key)
    {
        Key ^= Key >> 33;
        Key *= 0xff51afd7ed558ccdULL;
        Key ^= Key >> 33;
        return size_t(Key & (Slots - 1));
    }

    size_t m_blocks = 0;
    std::vector<uint64_t> m_bits;
};

// Stretches end after a character no match can hold and the whole-word rule treats like
// the end of the text: a non-word character that no enabled word contains. So each stretch
// is corrected on its own, and the text a piece at a time.
constexpr qsizetype StretchTarget = 512;
// Stretches corrected together: one bit each in the piece index's words.
constexpr size_t BatchStretches = 64;

class TStretchSplitter
{
public:
    TStretchSplitter(const QString &Text, const std::vector<TPreparedRecord> &Recs)
        : m_text(Text)
    {
        for (const TPreparedRecord &r : Recs) {
            for (const QChar c : r.foldedWord) {
                if (c.unicode() < 128)
                    m_inWords.set(c.unicode());
            }
        }
    }

    [[nodiscard]] bool atEnd() const { return m_start >= m_text.size(); }
    void skipAll() { m_start = m_text.size(); }

    TStretch next()
    {
        const qsizetype n = m_text.size();
        qsizetype end = n;
        for (qsizetype i = m_start + StretchTarget - 1; i < n; ++i) {
            const char16_t c = m_text[i].unicode();
            // Non-word ASCII characters have no letter case, so c is its own folded form.
            if (c < 128 && !IsWordChar(QChar(c)) && !m_inWords.test(c)) {
                end = i + 1;
                break;
            }
        }
        TStretch s;
        s.text = m_text.sliced(m_start, end - m_start);
        s.folded = foldCase(s.text);
        s.segments.push_back(TSegment { 0, end - m_start, m_start, end - m_start, true });
        m_start = end;
        return s;
    }

private:
    const QString &m_text;
    std::bitset<128> m_inWords;
    qsizetype m_start = 0;
};

// Whether Text holds a character that XML takes as markup.
bool ContainsMarkup(QStringView Text)
{
    return orv::system::FindInBlocks(Text, 0, orv::system::IsMarkupChar) < Text.size();
}

// A list this short is tried on every stretch: finding what each stretch holds would cost more.
constexpr size_t IndexedRecords = 16;

// Applies every record, in order, to each stretch of Batch that may hold its word.
void correctBatch(std::vector<TStretch> &Batch, const std::vector<TPreparedRecord> &Recs,
                  const std::vector<std::vector<size_t>> &Needed, TPieceIndex &Index)
{
    const bool indexed = Recs.size() > IndexedRecords;
    if (indexed) {
        Index.clear();
        for (size_t i = 0; i < Batch.size(); ++i)
            Index.add(i, Batch[i], 0, Batch[i].text.size());
    }
    const uint64_t all = Batch.size() >= 64 ? ~uint64_t(0) : (uint64_t(1) << Batch.size()) - 1;
    std::vector<uint64_t> mask { all };
    std::vector<qsizetype> starts;
    std::vector<qsizetype> inserted;
    for (size_t r = 0; r < Recs.size(); ++r) {
        const TPreparedRecord &rec = Recs[r];
        if (indexed)
            Index.candidates(Needed[r], mask);
        for (uint64_t bits = mask.front() & all; bits != 0; bits &= bits - 1) {
            const size_t i = size_t(std::countr_zero(bits));
            TStretch &s = Batch[i];
            findMatches(s, rec, starts);
            if (starts.empty())
                continue;
            inserted.clear();
            replaceMatches(s, rec, starts, &inserted);
            for (const qsizetype at : inserted) {
                if (indexed)
                    Index.add(i, s, at, at + rec.pronunciation.size());
            }
        }
    }
}

// Appends the runs of Stretch: its original text as it stands, each stretch of it merged with
// the one before when it goes on from there, and its pronunciations.
void appendRuns(const TStretch &Stretch, std::vector<orv::system::SpokenRuns::Run> &Runs)
{
    for (const TSegment &seg : Stretch.segments) {
        if (!seg.verbatim) {
            Runs.push_back({ seg.origStart, seg.origLen,
                             Stretch.text.sliced(seg.outStart, seg.outLen), true });
            continue;
        }
        if (!Runs.empty() && !Runs.back().replaced
            && Runs.back().start + Runs.back().length == seg.origStart) {
            Runs.back().length += seg.outLen;
            continue;
        }
        Runs.push_back({ seg.origStart, seg.outLen, QString(), false });
    }
}

} // namespace

void ApplyPronunciationRecord(TPronunciationResult &Result, const QString &Record)
{
    TPreparedRecord rec;
    if (!prepareRecord(Record, rec) || Result.text.isEmpty())
        return;
    TStretch all;
    all.text = Result.text;
    all.segments = segmentsOf(Result.map);
    if (rec.ignoreCase)
        all.folded = foldCase(all.text);
    std::vector<qsizetype> starts;
    findMatches(all, rec, starts);
    if (starts.empty())
        return;
    all.folded.clear();
    replaceMatches(all, rec, starts, nullptr);
    std::vector<TReplacement> kept;
    qsizetype next = 0;
    keepReplacements(all.segments, 0, kept, next);
    Result.map = TPronunciationMap(std::move(kept), all.text.size(), Result.map.origLength());
    Result.text = std::move(all.text);
}

struct TPronunciationRuns::TState
{
    TState(const QString &Text, std::vector<TPreparedRecord> Records)
        : text(Text)
        , recs(std::move(Records))
        , splitter(text, recs)
        , index(BatchStretches)
    {
        needed.reserve(recs.size());
        for (const TPreparedRecord &rec : recs)
            needed.push_back(TPieceIndex::slotsOf(rec));
    }

    const QString text;
    const std::vector<TPreparedRecord> recs;
    std::vector<std::vector<size_t>> needed;
    TStretchSplitter splitter;
    TPieceIndex index;
    std::vector<TStretch> batch;
};

TPronunciationRuns::TPronunciationRuns(const QString &Text, const QStringList &Records)
{
    std::vector<TPreparedRecord> recs;
    recs.reserve(size_t(Records.size()));
    for (const QString &record : Records) {
        TPreparedRecord rec;
        if (prepareRecord(record, rec)) {
            m_markup = m_markup || ContainsMarkup(rec.pronunciation);
            recs.push_back(std::move(rec));
        }
    }
    m_state = std::make_unique<TState>(Text, std::move(recs));
}

TPronunciationRuns::~TPronunciationRuns() = default;

const QString &TPronunciationRuns::source() const
{
    return m_state->text;
}

bool TPronunciationRuns::MayHoldMarkup() const
{
    return m_markup || ContainsMarkup(m_state->text);
}

bool TPronunciationRuns::next(std::vector<Run> &Runs)
{
    TState &s = *m_state;
    if (s.splitter.atEnd())
        return false;
    if (s.recs.empty()) {
        // Nothing to correct: the text is one run.
        s.splitter.skipAll();
        Runs.push_back({ 0, s.text.size(), QString(), false });
        return true;
    }
    s.batch.clear();
    while (s.batch.size() < BatchStretches && !s.splitter.atEnd())
        s.batch.push_back(s.splitter.next());
    correctBatch(s.batch, s.recs, s.needed, s.index);
    for (const TStretch &stretch : s.batch)
        appendRuns(stretch, Runs);
    return true;
}

TPronunciationResult ApplyPronunciations(const QString &Text, const QStringList &Records,
                                         const std::atomic<bool> *Cancel)
{
    TPronunciationRuns source(Text, Records);
    TPronunciationResult result;
    // Room for a little growth, so most corrections never move the text.
    result.text.reserve(Text.size() + Text.size() / 8);
    std::vector<TReplacement> kept;
    // Where the original goes on after what was kept.
    qsizetype next = 0;
    std::vector<orv::system::SpokenRuns::Run> runs;
    for (;;) {
        if (Cancel && Cancel->load(std::memory_order_relaxed))
            return {};
        runs.clear();
        if (!source.next(runs))
            break;
        for (const orv::system::SpokenRuns::Run &run : runs) {
            if (run.replaced || run.start != next)
                kept.push_back(TReplacement {
                    qint32(result.text.size()), run.replaced ? qint32(run.replacement.size()) : 0,
                    qint32(run.start), run.replaced ? qint32(run.length) : 0 });
            result.text.append(run.replaced ? QStringView(run.replacement)
                                            : QStringView(Text).sliced(run.start, run.length));
            next = run.start + run.length;
        }
        // The first piece tells about how many corrections the whole text holds: room for
        // them at once, rather than copies of a growing list.
        if (kept.capacity() == kept.size() && next > 0 && next < Text.size())
            kept.reserve(kept.size() + kept.size() * size_t(Text.size() - next) / size_t(next)
                         + kept.size() / 8 + 64);
    }
    // Without a correction the text is the one given, shared rather than copied.
    if (kept.empty() && result.text.size() == Text.size())
        return { Text, TPronunciationMap(Text.size()) };
    result.text.squeeze();
    if (kept.capacity() - kept.size() > kept.size() / 8)
        kept.shrink_to_fit();
    result.map = TPronunciationMap(std::move(kept), result.text.size(), Text.size());
    return result;
}

void CreatePronunciationList(const TVxConfig &Config)
{
    mssPron = std::make_unique<QStringList>(LoadPronunciations(Config));
}

void FreePronunciationList()
{
    mssPron.reset();
}

QStringList LoadPronunciations(const TVxConfig &Config)
{
    QStringList records;
    Config.ReadStrings(PronunciationSection.toString(), &records);
    return records;
}

void SavePronunciations(TVxConfig &Config, const QStringList &Records)
{
    Config.WriteStrings(PronunciationSection.toString(), Records);
}
