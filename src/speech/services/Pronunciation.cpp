#include "Pronunciation.h"

#include "VxConfig.h"

#include <algorithm>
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
    if (Index < 0 || Index >= int(RecurrenceNames.size()))
        return RecurrenceNames[0].toString();
    return RecurrenceNames[size_t(Index)].toString();
}

TPronRecord ParsePronRecord(const QString &Record)
{
    const QStringList fields = Record.split(u';');
    TPronRecord r;
    r.Enabled = fields.value(0) == "1"_L1;
    r.Word = fields.value(1);
    r.Pronunciation = fields.value(2);
    r.IgnoreCase = fields.value(3) == "0"_L1;
    r.WholeWord = fields.value(4) == "1"_L1;
    return r;
}

QString FormatPronRecord(const TPronRecord &Record)
{
    return u"%1;%2;%3;%4;%5"_s.arg(Record.Enabled ? u"1"_s : u"0"_s, Record.Word,
                                   Record.Pronunciation, Record.IgnoreCase ? u"0"_s : u"1"_s,
                                   Record.WholeWord ? u"1"_s : u"0"_s);
}

TPronunciationMap::TPronunciationMap(qsizetype Length)
    : m_outLength(Length)
    , m_origLength(Length)
{
    if (Length > 0)
        m_segments.append(TSegment { 0, Length, 0, Length, true });
}

TPronunciationMap::TPronunciationMap(QList<TSegment> Segments, qsizetype OutLength,
                                     qsizetype OrigLength)
    : m_segments(std::move(Segments))
    , m_outLength(OutLength)
    , m_origLength(OrigLength)
{ }

namespace {

using TSegment = TPronunciationMap::TSegment;

// The segment holding Pos; Pos must lie inside the text the segments cover.
const TSegment &segmentAt(const QList<TSegment> &Segments, qsizetype Pos)
{
    const auto it = std::upper_bound(Segments.begin(), Segments.end(), Pos,
                                     [](qsizetype p, const TSegment &s) { return p < s.OutStart; });
    return *(it - 1);
}

qsizetype origStartAt(const QList<TSegment> &Segments, qsizetype Pos)
{
    const TSegment &s = segmentAt(Segments, Pos);
    return s.Verbatim ? s.OrigStart + (Pos - s.OutStart) : s.OrigStart;
}

// Where a span ending at Pos ends in the original, judged by its last character.
qsizetype origEndAt(const QList<TSegment> &Segments, qsizetype Pos)
{
    const TSegment &s = segmentAt(Segments, Pos - 1);
    return s.Verbatim ? s.OrigStart + (Pos - s.OutStart) : s.OrigStart + s.OrigLen;
}

// True for ASCII letters and digits, "_", "-" and every character above 127.
bool isWordChar(QChar C)
{
    const char16_t c = C.unicode();
    return c > 127 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
        || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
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
    QString Word;
    QString FoldedWord;
    QString Pronunciation;
    bool IgnoreCase = false;
    bool WholeWord = false;
};

// A stretch of the working text with its folded copy and its part of the position map.
// Segment OutStart values are relative to the stretch; OrigStart values are absolute.
struct TStretch
{
    QString Text;
    QString Folded;
    QList<TSegment> Segments;
};

// Start positions of the record's matches in Stretch, left to right. A match rejected by the
// whole-word rule is skipped whole, as accepted ones are, and the characters around a match
// are always those of the text, so "cat" is no whole word in "catcat" anywhere.
void findMatches(const TStretch &Stretch, const TPreparedRecord &Rec,
                 std::vector<qsizetype> &Starts)
{
    Starts.clear();
    const QStringView text(Stretch.Text);
    const QStringView haystack = Rec.IgnoreCase ? QStringView(Stretch.Folded) : text;
    const QStringView needle = Rec.IgnoreCase ? QStringView(Rec.FoldedWord) : QStringView(Rec.Word);
    const qsizetype m = needle.size();
    const qsizetype n = text.size();
    qsizetype from = 0;
    while (from + m <= n) {
        const qsizetype p = haystack.indexOf(needle, from);
        if (p < 0)
            break;
        const bool rejected = Rec.WholeWord
            && ((p > 0 && isWordChar(text[p - 1])) || (p + m < n && isWordChar(text[p + m])));
        if (!rejected)
            Starts.push_back(p);
        from = p + m;
    }
}

// Replaces the matches at Starts by the record's pronunciation, text and map together.
void replaceMatches(TStretch &Stretch, const TPreparedRecord &Rec,
                    const std::vector<qsizetype> &Starts)
{
    const QString &text = Stretch.Text;
    const QList<TSegment> &segs = Stretch.Segments;
    const qsizetype m = Rec.Word.size();
    QString out;
    out.reserve(text.size() + qsizetype(Starts.size()) * (Rec.Pronunciation.size() - m));
    QList<TSegment> outSegs;
    outSegs.reserve(segs.size() + 2 * qsizetype(Starts.size()));
    qsizetype segIdx = 0;

    const auto copyRange = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        const qsizetype base = out.size();
        out.append(QStringView(text).sliced(from, to - from));
        while (segs[segIdx].OutStart + segs[segIdx].OutLen <= from)
            ++segIdx;
        for (qsizetype k = segIdx; k < segs.size() && segs[k].OutStart < to; ++k) {
            const TSegment &s = segs[k];
            const qsizetype a = std::max(from, s.OutStart);
            const qsizetype b = std::min(to, s.OutStart + s.OutLen);
            TSegment piece = s;
            piece.OutStart = base + (a - from);
            piece.OutLen = b - a;
            if (s.Verbatim) {
                piece.OrigStart = s.OrigStart + (a - s.OutStart);
                piece.OrigLen = b - a;
            }
            outSegs.append(piece);
        }
    };

    qsizetype pos = 0;
    for (const qsizetype start : Starts) {
        copyRange(pos, start);
        const qsizetype end = start + m;
        const qsizetype origA = origStartAt(segs, start);
        const qsizetype origB = origEndAt(segs, end);
        if (!Rec.Pronunciation.isEmpty()) {
            outSegs.append(
                TSegment { out.size(), Rec.Pronunciation.size(), origA, origB - origA, false });
            out.append(Rec.Pronunciation);
        }
        pos = end;
    }
    copyRange(pos, text.size());
    Stretch.Text = std::move(out);
    Stretch.Segments = std::move(outSegs);
}

bool prepareRecord(const QString &Record, TPreparedRecord &Rec)
{
    const TPronRecord r = ParsePronRecord(Record);
    if (!r.Enabled || r.Word.isEmpty())
        return false;
    Rec.Word = r.Word;
    Rec.FoldedWord = foldCase(r.Word);
    Rec.Pronunciation = r.Pronunciation;
    Rec.IgnoreCase = r.IgnoreCase;
    Rec.WholeWord = r.WholeWord;
    return true;
}

// Folded one-, two- and three-character pieces of a stretch, hashed into a bit set: a
// record whose pieces are not all there cannot match in the stretch.
class TPieceFilter
{
public:
    void build(QStringView Folded)
    {
        m_bits.reset();
        const qsizetype n = Folded.size();
        for (qsizetype i = 0; i < n; ++i) {
            m_bits.set(slot(key(Folded, i, 1)));
            if (i + 1 < n)
                m_bits.set(slot(key(Folded, i, 2)));
            if (i + 2 < n)
                m_bits.set(slot(key(Folded, i, 3)));
        }
    }
    [[nodiscard]] bool mayContain(const std::vector<size_t> &Slots) const
    {
        return std::all_of(Slots.begin(), Slots.end(), [this](size_t s) { return m_bits.test(s); });
    }
    // The slots a folded word needs: its trigrams, or the word itself when shorter.
    static std::vector<size_t> slotsOf(QStringView FoldedWord)
    {
        std::vector<size_t> slots;
        const qsizetype n = FoldedWord.size();
        if (n < 3) {
            slots.push_back(slot(key(FoldedWord, 0, n)));
            return slots;
        }
        for (qsizetype i = 0; i + 3 <= n; ++i)
            slots.push_back(slot(key(FoldedWord, i, 3)));
        return slots;
    }

private:
    static constexpr size_t Bits = size_t(1) << 14;

    static uint64_t key(QStringView S, qsizetype I, qsizetype Len)
    {
        uint64_t k = uint64_t(Len) << 48;
        for (qsizetype j = 0; j < Len; ++j)
            k |= uint64_t(S[I + j].unicode()) << (16 * j);
        return k;
    }
    static size_t slot(uint64_t Key)
    {
        Key ^= Key >> 33;
        Key *= 0xff51afd7ed558ccdULL;
        Key ^= Key >> 33;
        return size_t(Key & (Bits - 1));
    }

    std::bitset<Bits> m_bits;
};

// Stretches end after a character no match can hold and the whole-word rule treats like
// the end of the text: a non-word character that no enabled word contains.
constexpr qsizetype StretchTarget = 1024;

std::vector<TStretch> splitText(const QString &Text, const std::vector<TPreparedRecord> &Recs)
{
    std::bitset<128> inWords;
    for (const TPreparedRecord &r : Recs) {
        for (const QChar c : r.FoldedWord) {
            if (c.unicode() < 128)
                inWords.set(c.unicode());
        }
    }
    std::vector<TStretch> stretches;
    const qsizetype n = Text.size();
    qsizetype start = 0;
    const auto cut = [&](qsizetype end) {
        TStretch s;
        s.Text = Text.sliced(start, end - start);
        s.Segments.append(TSegment { 0, end - start, start, end - start, true });
        stretches.push_back(std::move(s));
        start = end;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = Text[i].unicode();
        // Non-word ASCII characters have no letter case, so c is its own folded form.
        if (i + 1 - start >= StretchTarget && c < 128 && !isWordChar(QChar(c)) && !inWords.test(c))
            cut(i + 1);
    }
    if (start < n)
        cut(n);
    return stretches;
}

} // namespace

qsizetype TPronunciationMap::OriginalPosition(qsizetype Pos) const
{
    if (Pos >= m_outLength || m_segments.isEmpty())
        return m_origLength;
    return origStartAt(m_segments, std::max<qsizetype>(Pos, 0));
}

qsizetype TPronunciationMap::OriginalEnd(qsizetype Pos) const
{
    if (Pos >= m_outLength || m_segments.isEmpty())
        return m_origLength;
    return Pos <= 0 ? 0 : origEndAt(m_segments, Pos);
}

void ApplyPronunciationRecord(TPronunciationResult &Result, const QString &Record)
{
    TPreparedRecord rec;
    if (!prepareRecord(Record, rec) || Result.Text.isEmpty())
        return;
    TStretch all;
    all.Text = Result.Text;
    all.Segments = Result.Map.Segments();
    if (rec.IgnoreCase)
        all.Folded = foldCase(all.Text);
    std::vector<qsizetype> starts;
    findMatches(all, rec, starts);
    if (starts.empty())
        return;
    replaceMatches(all, rec, starts);
    Result.Map
        = TPronunciationMap(std::move(all.Segments), all.Text.size(), Result.Map.OrigLength());
    Result.Text = std::move(all.Text);
}

TPronunciationResult ApplyPronunciations(const QString &Text, const QStringList &Records)
{
    std::vector<TPreparedRecord> recs;
    recs.reserve(size_t(Records.size()));
    for (const QString &record : Records) {
        TPreparedRecord rec;
        if (prepareRecord(record, rec))
            recs.push_back(std::move(rec));
    }
    if (recs.empty() || Text.isEmpty())
        return { Text, TPronunciationMap(Text.size()) };

    std::vector<TStretch> stretches = splitText(Text, recs);
    std::vector<TPieceFilter> filters(stretches.size());
    for (size_t i = 0; i < stretches.size(); ++i) {
        stretches[i].Folded = foldCase(stretches[i].Text);
        filters[i].build(stretches[i].Folded);
    }

    std::vector<qsizetype> starts;
    for (const TPreparedRecord &rec : recs) {
        const std::vector<size_t> slots = TPieceFilter::slotsOf(rec.FoldedWord);
        for (size_t i = 0; i < stretches.size(); ++i) {
            TStretch &s = stretches[i];
            if (s.Text.size() < rec.Word.size() || !filters[i].mayContain(slots))
                continue;
            findMatches(s, rec, starts);
            if (starts.empty())
                continue;
            replaceMatches(s, rec, starts);
            s.Folded = foldCase(s.Text);
            filters[i].build(s.Folded);
        }
    }

    TPronunciationResult result;
    QList<TSegment> segments;
    qsizetype length = 0;
    for (const TStretch &s : stretches)
        length += s.Text.size();
    result.Text.reserve(length);
    for (const TStretch &s : stretches) {
        const qsizetype base = result.Text.size();
        for (TSegment seg : s.Segments) {
            seg.OutStart += base;
            // Rejoin original text that was cut only where one stretch ends.
            if (!segments.isEmpty()) {
                TSegment &last = segments.back();
                if (last.Verbatim && seg.Verbatim && last.OutStart + last.OutLen == seg.OutStart
                    && last.OrigStart + last.OrigLen == seg.OrigStart) {
                    last.OutLen += seg.OutLen;
                    last.OrigLen += seg.OrigLen;
                    continue;
                }
            }
            segments.append(seg);
        }
        result.Text.append(s.Text);
    }
    result.Map = TPronunciationMap(std::move(segments), result.Text.size(), Text.size());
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
