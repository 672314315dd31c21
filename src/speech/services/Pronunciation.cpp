#include "Pronunciation.h"

#include "TextScan.h"
#include "VxAssert.h"
#include "VxCancel.h"
#include "VxConfig.h"
#include "VxLog.h"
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

bool PronunciationFits(const QString &Pronunciation)
{
    return Pronunciation.size() <= MaxPronunciationLength;
}

QStringList FittingPronunciations(const QStringList &Records, QList<qsizetype> *Refused)
{
    QStringList fitting;
    for (qsizetype i = 0; i < Records.size(); ++i) {
        if (PronunciationFits(ParsePronRecord(Records[i]).pronunciation))
            fitting.append(Records[i]);
        else if (Refused)
            Refused->append(i);
    }
    return fitting;
}

QString PronunciationTooLongText()
{
    return u"The pronunciation of a correction cannot be longer than %1 characters."_s.arg(
        MaxPronunciationLength);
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
    // Of a stretch read lazily, where a pronunciation may come in pieces: which pronunciation
    // this is a piece of, and where the piece starts in it.
    quint64 id = 0;
    qsizetype offset = 0;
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

// The upper case of a character that is no half of a surrogate pair.
QChar foldUnit(QChar C)
{
    if (C.unicode() < 128)
        return (C >= u'a' && C <= u'z') ? QChar(C.unicode() - 32) : C;
    return C.toUpper();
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
        if (c.isHighSurrogate() && i + 1 < n && Text[i + 1].isLowSurrogate()) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, Text[i + 1]));
            const bool pair = QChar::requiresSurrogates(upper);
            dst[i] = pair ? QChar(QChar::highSurrogate(upper)) : c;
            dst[i + 1] = pair ? QChar(QChar::lowSurrogate(upper)) : Text[i + 1];
            ++i;
        } else {
            dst[i] = foldUnit(c);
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
// Stretches corrected together: one bit each in the piece index's words, and about so many
// characters in all, so that each piece of the text costs about the same.
constexpr size_t BatchStretches = 64;
constexpr qsizetype BatchChars = 32 * 1024;
// A stretch longer than this (a text with nothing to end one at) is read lazily from its start,
// as is a stretch from the record that would make it longer than StretchGrowth: a slice at a
// time through each record in turn, so what the corrections make is never held whole.
constexpr qsizetype LazyStretchChars = 64 * 1024;

constexpr qsizetype StretchGrowth(qsizetype Length)
{
    return 4 * Length + 4096;
}

// Slices a stretch read lazily moves in: what its text gives at a time, what one record makes
// before the next looks at it, and the pieces a pronunciation is written and heard in.
constexpr qsizetype FeedChars = 1024;
constexpr qsizetype StepChars = 1024;
constexpr qsizetype SliceChars = 4096;
// Steps of its records a stretch read lazily takes at most for one piece of runs: a few
// milliseconds however long the list.
constexpr int StepsPerCall = 4096;

struct TRange
{
    qsizetype start = 0;
    qsizetype end = 0;
};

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

    // Where the next stretch stands, without taking it.
    TRange peek()
    {
        const qsizetype n = m_text.size();
        if (m_end > m_start)
            return { m_start, m_end };
        m_end = n;
        for (qsizetype i = m_start + StretchTarget - 1; i < n; ++i) {
            const char16_t c = m_text[i].unicode();
            // Non-word ASCII characters have no letter case, so c is its own folded form.
            if (c < 128 && !IsWordChar(QChar(c)) && !m_inWords.test(c)) {
                m_end = i + 1;
                break;
            }
        }
        return { m_start, m_end };
    }

    TRange take()
    {
        const TRange r = peek();
        m_start = r.end;
        return r;
    }

private:
    const QString &m_text;
    std::bitset<128> m_inWords;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
};

TStretch makeStretch(const QString &Text, TRange Range)
{
    const qsizetype length = Range.end - Range.start;
    TStretch s;
    s.text = Text.sliced(Range.start, length);
    s.folded = foldCase(s.text);
    s.segments.push_back(TSegment { 0, length, Range.start, length, true });
    return s;
}

// Whether Text holds a character that XML takes as markup.
bool ContainsMarkup(QStringView Text)
{
    return orv::system::FindInBlocks(Text, 0, orv::system::IsMarkupChar) < Text.size();
}

// A list this short is tried on every stretch: finding what each stretch holds would cost more.
constexpr size_t IndexedRecords = 16;

// Applies every record, in order, to each stretch of Batch that may hold its word. LazyFrom
// receives, for each stretch, the record a replacement would have made it grow past its bound
// at (the stretch is left as it was before that record), or the list's size.
void correctBatch(std::vector<TStretch> &Batch, const std::vector<TPreparedRecord> &Recs,
                  const std::vector<std::vector<size_t>> &Needed, TPieceIndex &Index,
                  std::vector<size_t> &LazyFrom)
{
    LazyFrom.assign(Batch.size(), Recs.size());
    std::vector<qsizetype> bounds;
    bounds.reserve(Batch.size());
    for (const TStretch &s : Batch)
        bounds.push_back(StretchGrowth(s.text.size()));
    const bool indexed = Recs.size() > IndexedRecords;
    if (indexed) {
        Index.clear();
        for (size_t i = 0; i < Batch.size(); ++i)
            Index.add(i, Batch[i], 0, Batch[i].text.size());
    }
    uint64_t live = Batch.size() >= 64 ? ~uint64_t(0) : (uint64_t(1) << Batch.size()) - 1;
    std::vector<uint64_t> mask { live };
    std::vector<qsizetype> starts;
    std::vector<qsizetype> inserted;
    for (size_t r = 0; r < Recs.size(); ++r) {
        const TPreparedRecord &rec = Recs[r];
        if (indexed)
            Index.candidates(Needed[r], mask);
        for (uint64_t bits = mask.front() & live; bits != 0; bits &= bits - 1) {
            const size_t i = size_t(std::countr_zero(bits));
            TStretch &s = Batch[i];
            findMatches(s, rec, starts);
            if (starts.empty())
                continue;
            const qsizetype grown = s.text.size()
                + qsizetype(starts.size()) * (rec.pronunciation.size() - rec.word.size());
            if (grown > bounds[i]) {
                LazyFrom[i] = r;
                live &= ~(uint64_t(1) << i);
                continue;
            }
            inserted.clear();
            replaceMatches(s, rec, starts, &inserted);
            for (const qsizetype at : inserted) {
                if (indexed)
                    Index.add(i, s, at, at + rec.pronunciation.size());
            }
        }
    }
}

// Appends the runs of the first Count segments of a text: its original text as it stands,
// each stretch of it merged with the one before when it goes on from there, and its
// pronunciations.
void appendRuns(const QString &Text, const std::vector<TSegment> &Segments, size_t Count,
                std::vector<orv::system::SpokenRuns::Run> &Runs)
{
    for (size_t k = 0; k < Count; ++k) {
        const TSegment &seg = Segments[k];
        if (!seg.verbatim) {
            Runs.push_back(
                { seg.origStart, seg.origLen, Text.sliced(seg.outStart, seg.outLen), true });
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

// Corrected text on its way through the records of a stretch read lazily: what one record has
// made and the next is still to read. Its segments are placed in its text.
struct TFlow
{
    QString text;
    QString folded; // kept when its reader ignores case
    std::vector<TSegment> segments;
    qsizetype dropped = 0; // characters read and let go from its front
    bool folds = false;
    bool ended = false;
};

// Appends Piece, placed in the text Segments describe, joined to the last segment when it goes
// on from there: so a pronunciation that comes in slices is one segment again, as it is when
// made whole.
void appendSegment(std::vector<TSegment> &Segments, const TSegment &Piece)
{
    if (!Segments.empty()) {
        TSegment &last = Segments.back();
        const bool goesOn = last.verbatim == Piece.verbatim
            && last.outStart + last.outLen == Piece.outStart
            && (Piece.verbatim ? last.origStart + last.origLen == Piece.origStart
                               : last.id == Piece.id && last.offset + last.outLen == Piece.offset);
        if (goesOn) {
            last.outLen += Piece.outLen;
            if (Piece.verbatim)
                last.origLen += Piece.outLen;
            return;
        }
    }
    Segments.push_back(Piece);
}

// Appends Text to the flow and its folded copy; a surrogate pair the seam joins folds whole.
void appendText(TFlow &Flow, QStringView Text)
{
    const qsizetype seam = Flow.text.size();
    Flow.text.append(Text);
    if (!Flow.folds)
        return;
    Flow.folded.append(foldCase(Text));
    if (seam > 0 && seam < Flow.text.size() && Flow.text[seam - 1].isHighSurrogate()
        && Flow.text[seam].isLowSurrogate()) {
        const QString pair = foldCase(QStringView(Flow.text).sliced(seam - 1, 2));
        Flow.folded[seam - 1] = pair[0];
        Flow.folded[seam] = pair[1];
    }
}

// Appends [From, To) of a text its Segments describe, with its part of the map.
void appendRange(TFlow &Flow, QStringView Text, const std::vector<TSegment> &Segments,
                 qsizetype From, qsizetype To)
{
    if (From >= To)
        return;
    const qsizetype base = Flow.text.size();
    appendText(Flow, Text.sliced(From, To - From));
    auto it = std::upper_bound(Segments.begin(), Segments.end(), From,
                               [](qsizetype p, const TSegment &s) { return p < s.outStart; })
        - 1;
    for (; it != Segments.end() && it->outStart < To; ++it) {
        const qsizetype a = std::max(From, it->outStart);
        const qsizetype b = std::min(To, it->outStart + it->outLen);
        TSegment piece = *it;
        piece.outStart = base + (a - From);
        piece.outLen = b - a;
        if (it->verbatim) {
            piece.origStart = it->origStart + (a - it->outStart);
            piece.origLen = b - a;
        } else {
            piece.offset = it->offset + (a - it->outStart);
        }
        appendSegment(Flow.segments, piece);
    }
}

// Lets the first Count characters of the flow go.
void dropFront(TFlow &Flow, qsizetype Count)
{
    if (Count <= 0)
        return;
    Flow.text.remove(0, Count);
    if (Flow.folds)
        Flow.folded.remove(0, Count);
    std::vector<TSegment> &segs = Flow.segments;
    segs.erase(segs.begin(), std::find_if(segs.begin(), segs.end(), [Count](const TSegment &s) {
                   return s.outStart + s.outLen > Count;
               }));
    for (TSegment &s : segs) {
        const qsizetype cut = std::max<qsizetype>(Count - s.outStart, 0);
        s.outLen -= cut;
        if (s.verbatim) {
            s.origStart += cut;
            s.origLen -= cut;
        } else {
            s.offset += cut;
        }
        s.outStart += cut - Count;
    }
    Flow.dropped += Count;
}

enum class TStep { Progress, NeedInput, Done };

// One record reading a flow left to right, as the whole-text pass reads its text, and writing
// what it makes into the next flow.
class TStage
{
public:
    explicit TStage(const TPreparedRecord &Rec)
        : m_rec(&Rec)
    { }

    TStep step(TFlow &In, TFlow &Out, quint64 &LastId);

private:
    // Writes the next slice of the pronunciation under way; the characters written.
    qsizetype writePending(TFlow &Out);

    const TPreparedRecord *m_rec = nullptr;
    qsizetype m_from = 0; // in In's text
    qsizetype m_pending = -1; // where the pronunciation under way goes on, or -1
    TSegment m_pendingSegment;
};

qsizetype TStage::writePending(TFlow &Out)
{
    if (m_pending < 0)
        return 0;
    const QString &pron = m_rec->pronunciation;
    const qsizetype length = std::min(pron.size() - m_pending, SliceChars);
    const qsizetype base = Out.text.size();
    appendText(Out, QStringView(pron).sliced(m_pending, length));
    TSegment piece = m_pendingSegment;
    piece.outStart = base;
    piece.outLen = length;
    piece.offset = m_pending;
    appendSegment(Out.segments, piece);
    m_pending += length;
    if (m_pending >= pron.size())
        m_pending = -1;
    return length;
}

TStep TStage::step(TFlow &In, TFlow &Out, quint64 &LastId)
{
    if (writePending(Out) > 0)
        return TStep::Progress;
    const TPreparedRecord &rec = *m_rec;
    const qsizetype size = In.text.size();
    if (In.ended && m_from >= size)
        return TStep::Done;
    // A high surrogate at the end waits for the half it may fold with.
    const qsizetype avail
        = !In.ended && size > 0 && In.text[size - 1].isHighSurrogate() ? size - 1 : size;
    const qsizetype m = rec.word.size();
    // A match is judged by the character after it too.
    if (!In.ended && avail - m_from <= m)
        return TStep::NeedInput;
    const QStringView text(In.text);
    const QStringView haystack = (rec.ignoreCase ? QStringView(In.folded) : text).first(avail);
    const QStringView needle = rec.ignoreCase ? QStringView(rec.foldedWord) : QStringView(rec.word);
    const qsizetype start = m_from;
    qsizetype made = 0;
    while (made < StepChars && m_pending < 0) {
        const qsizetype p = haystack.indexOf(needle, m_from);
        if (p < 0 || (!In.ended && p + m >= avail)) {
            // What can start no match, as far as is known, goes on as it stands.
            const qsizetype end = In.ended ? avail : p >= 0 ? p : std::max(m_from, avail - m + 1);
            appendRange(Out, text, In.segments, m_from, end);
            made += end - m_from;
            m_from = end;
            break;
        }
        appendRange(Out, text, In.segments, m_from, p);
        made += p - m_from;
        const bool rejected = rec.wholeWord
            && ((In.dropped + p > 0 && IsWordChar(text[p - 1]))
                || (p + m < size && IsWordChar(text[p + m])));
        if (rejected) {
            appendRange(Out, text, In.segments, p, p + m);
            made += m;
        } else if (!rec.pronunciation.isEmpty()) {
            const qsizetype origA = origStartAt(In.segments, p);
            const qsizetype origB = origEndAt(In.segments, p + m);
            m_pendingSegment = TSegment { 0, 0, origA, origB - origA, false, ++LastId, 0 };
            m_pending = 0;
            made += writePending(Out);
        }
        m_from = p + m;
    }
    const bool moved = made > 0 || m_from != start;
    // One character stays before the next to read, for the whole-word rule.
    if (m_from > 1) {
        dropFront(In, m_from - 1);
        m_from = 1;
    }
    if (In.ended && m_from >= In.text.size() && m_pending < 0)
        return TStep::Done;
    return moved ? TStep::Progress : TStep::NeedInput;
}

// The characters a stretch read lazily may hold by some record, as they stand and with letter
// case folded: its text's and the pronunciations' of the records before. A record whose word
// needs another can never match there, and is left out of the stretch's reading, which it would
// not change. Surrogates fold in pairs, so one seen may stand for any.
class TUnitsSeen
{
public:
    void add(QStringView Text)
    {
        for (const QChar c : Text) {
            if (c.isSurrogate()) {
                m_surrogate = true;
                continue;
            }
            m_raw.set(c.unicode());
            m_folded.set(foldUnit(c).unicode());
        }
    }
    [[nodiscard]] bool mayMatch(const TPreparedRecord &Rec) const
    {
        const QString &word = Rec.ignoreCase ? Rec.foldedWord : Rec.word;
        const std::bitset<65536> &seen = Rec.ignoreCase ? m_folded : m_raw;
        return std::all_of(word.begin(), word.end(), [&](QChar c) {
            return c.isSurrogate() ? m_surrogate : seen.test(c.unicode());
        });
    }

private:
    std::bitset<65536> m_raw;
    std::bitset<65536> m_folded;
    bool m_surrogate = false;
};

// A stretch read lazily: its text as the records before the first of its own left it, taken a
// slice at a time through each of its records in turn. What it holds at a time is a few slices
// per record, whatever the records make; each call does a bounded number of steps, so a long
// list reading a swollen stretch never holds its reader up for long.
class TLazyStretch
{
public:
    TLazyStretch(QString Text, std::vector<TSegment> Segments, TRange Range,
                 const std::vector<TPreparedRecord> &Recs, size_t First, quint64 &LastId)
        : m_text(std::move(Text))
        , m_segments(std::move(Segments))
        , m_pos(Range.start)
        , m_end(Range.end)
        , m_lastId(&LastId)
    {
        // A pronunciation made whole is one segment, which slices of it join again.
        for (TSegment &s : m_segments) {
            if (!s.verbatim)
                s.id = ++LastId;
        }
        const auto seen = std::make_unique<TUnitsSeen>();
        seen->add(QStringView(m_text).sliced(m_pos, m_end - m_pos));
        std::vector<bool> folds;
        for (size_t r = First; r < Recs.size(); ++r) {
            if (!seen->mayMatch(Recs[r]))
                continue;
            m_stages.emplace_back(Recs[r]);
            folds.push_back(Recs[r].ignoreCase);
            seen->add(Recs[r].pronunciation);
        }
        m_flows.resize(m_stages.size() + 1);
        for (size_t k = 0; k < m_stages.size(); ++k)
            m_flows[k].folds = folds[k];
        m_at = m_stages.empty() ? 0 : m_stages.size() - 1;
    }

    // Appends the runs of about the next Chars characters heard; false once the stretch has
    // ended.
    bool produce(std::vector<orv::system::SpokenRuns::Run> &Runs, qsizetype Chars)
    {
        TFlow &out = m_flows.back();
        for (int steps = 0; out.text.size() < Chars && !out.ended && steps < StepsPerCall;
             ++steps) {
            if (m_stages.empty()) {
                feed();
                continue;
            }
            const size_t k = m_at;
            switch (m_stages[k].step(m_flows[k], m_flows[k + 1], *m_lastId)) {
            case TStep::Progress:
                m_at = std::min(k + 1, m_stages.size() - 1);
                break;
            case TStep::NeedInput:
                if (k > 0)
                    --m_at;
                else
                    feed();
                break;
            case TStep::Done:
                m_flows[k + 1].ended = true;
                m_at = std::min(k + 1, m_stages.size() - 1);
                break;
            }
        }
        // A pronunciation's slice may go on with the next: it is heard as one run once whole,
        // or once it is long.
        size_t count = out.segments.size();
        if (!out.ended && count > 0 && !out.segments.back().verbatim
            && out.segments.back().outLen < SliceChars)
            --count;
        appendRuns(out.text, out.segments, count, Runs);
        dropFront(out,
                  count == 0 ? 0
                             : out.segments[count - 1].outStart + out.segments[count - 1].outLen);
        return !out.ended;
    }

private:
    void feed()
    {
        TFlow &in = m_flows.front();
        if (m_pos >= m_end) {
            in.ended = true;
            return;
        }
        const qsizetype to = std::min(m_pos + FeedChars, m_end);
        appendRange(in, m_text, m_segments, m_pos, to);
        m_pos = to;
    }

    QString m_text;
    std::vector<TSegment> m_segments;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    quint64 *m_lastId = nullptr;
    std::vector<TStage> m_stages;
    // m_flows[k] is what stage k reads; the last one is heard.
    std::vector<TFlow> m_flows;
    // The stage whose step is next: the last that can go on, so little waits between records.
    size_t m_at = 0;
};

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

    // Takes the next stretches and corrects them, or makes the next stretch, when it is long,
    // one to read lazily.
    void takeBatch()
    {
        batch.clear();
        emitted = 0;
        qsizetype chars = 0;
        while (batch.size() < BatchStretches && chars < BatchChars && !splitter.atEnd()) {
            const TRange r = splitter.peek();
            if (r.end - r.start > LazyStretchChars) {
                if (batch.empty()) {
                    splitter.take();
                    lazy = std::make_unique<TLazyStretch>(
                        text,
                        std::vector<TSegment> {
                            TSegment { r.start, r.end - r.start, r.start, r.end - r.start, true } },
                        r, recs, 0, lastId);
                }
                break;
            }
            batch.push_back(makeStretch(text, splitter.take()));
            chars += r.end - r.start;
        }
        if (!batch.empty())
            correctBatch(batch, recs, needed, index, lazyFrom);
    }

    const QString text;
    const std::vector<TPreparedRecord> recs;
    std::vector<std::vector<size_t>> needed;
    TStretchSplitter splitter;
    TPieceIndex index;
    std::vector<TStretch> batch;
    // For each stretch of the batch, the record it is read lazily from; recs.size() for none.
    std::vector<size_t> lazyFrom;
    // The stretches of the batch whose runs are handed out.
    size_t emitted = 0;
    // The stretch being read lazily.
    std::unique_ptr<TLazyStretch> lazy;
    quint64 lastId = 0;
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
    if (!s.lazy && s.emitted >= s.batch.size()) {
        if (s.splitter.atEnd())
            return false;
        if (s.recs.empty()) {
            // Nothing to correct: the text is one run.
            s.splitter.skipAll();
            Runs.push_back({ 0, s.text.size(), QString(), false });
            return true;
        }
        s.takeBatch();
    }
    while (!s.lazy && s.emitted < s.batch.size()) {
        const size_t i = s.emitted++;
        TStretch &stretch = s.batch[i];
        if (s.lazyFrom[i] >= s.recs.size()) {
            appendRuns(stretch.text, stretch.segments, stretch.segments.size(), Runs);
            continue;
        }
        const TRange whole { 0, stretch.text.size() };
        s.lazy
            = std::make_unique<TLazyStretch>(std::move(stretch.text), std::move(stretch.segments),
                                             whole, s.recs, s.lazyFrom[i], s.lastId);
    }
    if (s.lazy && !s.lazy->produce(Runs, SliceChars))
        s.lazy.reset();
    return true;
}

TPronunciationResult ApplyPronunciations(const QString &Text, const QStringList &Records,
                                         const std::atomic<bool> *Cancel)
{
    TPronunciationRuns source(Text, Records);
    TPronunciationResult result;
    // Room for a little growth, so most corrections never move the text.
    result.text.reserve(Text.size() + Text.size() / 8);
    const qsizetype limit = CorrectedTextLimit(Text.size());
    std::vector<TReplacement> kept;
    // Where the original goes on after what was kept.
    qsizetype next = 0;
    std::vector<orv::system::SpokenRuns::Run> runs;
    while (!result.cut) {
        if (IsCancelled(Cancel))
            return {};
        runs.clear();
        if (!source.next(runs))
            break;
        for (const orv::system::SpokenRuns::Run &run : runs) {
            const qsizetype heard = run.replaced ? run.replacement.size() : run.length;
            if (result.text.size() + heard > limit) {
                result.cut = true;
                break;
            }
            if (run.replaced || run.start != next)
                kept.push_back(TReplacement {
                    qint32(result.text.size()), run.replaced ? qint32(run.replacement.size()) : 0,
                    qint32(run.start), run.replaced ? qint32(run.length) : 0 });
            result.text.append(run.replaced ? QStringView(run.replacement)
                                            : QStringView(Text).sliced(run.start, run.length));
            next = run.start + run.length;
        }
        // The first piece tells about how many corrections the whole text holds: room for
        // them at once, rather than copies of a growing list; at most one a character, as
        // corrections that swell the text make many where it has few.
        if (kept.capacity() == kept.size() && next > 0 && next < Text.size())
            kept.reserve(kept.size()
                         + std::min(kept.size() * size_t(Text.size() - next) / size_t(next)
                                        + kept.size() / 8 + 64,
                                    size_t(Text.size())));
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
    QList<qsizetype> refused;
    const QStringList fitting = FittingPronunciations(records, &refused);
    for (const qsizetype i : std::as_const(refused)) {
        const TPronRecord r = ParsePronRecord(records[i]);
        WriteLogFmt(u"Pronunciation correction %d of \"%s\" skipped: its pronunciation has %d "
                    u"characters, more than %d"_s,
                    i, r.word.left(40), r.pronunciation.size(), MaxPronunciationLength);
    }
    return fitting;
}

void SavePronunciations(TVxConfig &Config, const QStringList &Records)
{
    Config.WriteStrings(PronunciationSection.toString(), Records);
}
