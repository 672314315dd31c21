#include "Pronunciation.h"

#include "SwellingCorrection.h"
#include "TestLog.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxText.h"
#include "Watchdogs.h"

#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

struct PronCase
{
    const char *name;
    QString text;
    QStringList records;
    QString expected;
};

void PrintTo(const PronCase &c, std::ostream *os)
{
    *os << c.name;
}

// The records applied one at a time with the common text helper, as the stored format
// describes them.
QString viaReplaceTextEx(QString Text, const QStringList &Records)
{
    for (const QString &record : Records) {
        const TPronRecord r = ParsePronRecord(record);
        if (r.enabled)
            Text = ReplaceTextEx(Text, r.word, r.pronunciation, r.ignoreCase, true, r.wholeWord);
    }
    return Text;
}

bool hasSurrogates(const QString &Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.isSurrogate(); });
}

// What a voice reading the runs hears, and where in the source each character heard comes
// from: a replacement's characters all from the start of the span it replaced.
struct THeard
{
    QString text;
    std::vector<qsizetype> origins;
};

THeard readRuns(orv::system::SpokenRuns &Runs)
{
    THeard heard;
    std::vector<orv::system::SpokenRuns::Run> runs;
    while (Runs.next(runs)) {
        for (const orv::system::SpokenRuns::Run &run : runs) {
            if (run.replaced) {
                heard.text += run.replacement;
                heard.origins.insert(heard.origins.end(), size_t(run.replacement.size()),
                                     run.start);
                continue;
            }
            heard.text += Runs.source().sliced(run.start, run.length);
            for (qsizetype i = 0; i < run.length; ++i)
                heard.origins.push_back(run.start + i);
        }
        runs.clear();
    }
    return heard;
}

class ApplyPronunciationsTable : public ::testing::TestWithParam<PronCase>
{
};

TEST_P(ApplyPronunciationsTable, RewritesTheText)
{
    const PronCase &c = GetParam();
    const TPronunciationResult r = ApplyPronunciations(c.text, c.records);
    EXPECT_EQ(r.text, c.expected);

    TPronunciationResult oneByOne { c.text, TPronunciationMap(c.text.size()) };
    for (const QString &record : c.records)
        ApplyPronunciationRecord(oneByOne, record);
    EXPECT_EQ(oneByOne.text, c.expected);
    EXPECT_EQ(oneByOne.map, r.map);
    // The common helper folds case one UTF-16 unit at a time, so it leaves letters outside
    // the basic plane alone.
    if (!hasSurrogates(c.text)) {
        EXPECT_EQ(viaReplaceTextEx(c.text, c.records), c.expected);
    }
}

// Long texts are corrected a piece at a time. Each case is placed in a long text at every
// even offset that lets a cut between pieces fall inside it, with filler that no record
// touches: the pieces give what the whole-text pass gives, map included.
TEST_P(ApplyPronunciationsTable, SameAcrossPieceBoundaries)
{
    const PronCase &c = GetParam();
    // Cuts fall on the filler's spaces every 512 characters, 64 of them to a piece.
    constexpr qsizetype Piece = 64 * 512;
    QString filler;
    while (filler.size() < Piece + 2)
        filler += u"0 "_s;
    for (qsizetype before = 2; before <= c.text.size() + 2; before += 2) {
        const QString head = filler.left(Piece - before);
        const QString text = head + c.text + u' ' + filler;
        const TPronunciationResult r = ApplyPronunciations(text, c.records);
        ASSERT_EQ(r.text, head + c.expected + u' ' + filler) << before;
        TPronunciationResult oneByOne { text, TPronunciationMap(text.size()) };
        for (const QString &record : c.records)
            ApplyPronunciationRecord(oneByOne, record);
        ASSERT_EQ(oneByOne.map, r.map) << before;
        // Read as a voice reads them, the runs say the same, with every character's origin.
        TPronunciationRuns runs(text, c.records);
        const THeard heard = readRuns(runs);
        ASSERT_EQ(heard.text, oneByOne.text) << before;
        for (qsizetype k = 0; k < heard.text.size(); ++k)
            ASSERT_EQ(heard.origins[size_t(k)], oneByOne.map.originalPosition(k))
                << before << " " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, ApplyPronunciationsTable,
    ::testing::Values(
        PronCase { "EmptyList", u"cat"_s, {}, u"cat"_s },
        PronCase { "EmptyText", u""_s, { u"1;cat;dog;1;0"_s }, u""_s },
        PronCase { "Enabled", u"cat"_s, { u"1;cat;dog;1;0"_s }, u"dog"_s },
        PronCase { "DisabledFlag0", u"cat"_s, { u"0;cat;dog;1;0"_s }, u"cat"_s },
        PronCase {
            "FlagNotExactlyOne",
            u"cat"_s,
            { u" 1;cat;dog;1;0"_s, u"11;cat;dog;1;0"_s, u"true;cat;dog;1;0"_s, u";cat;dog;1;0"_s },
            u"cat"_s },
        PronCase { "MatchCase", u"Cat cat CAT"_s, { u"1;cat;dog;1;0"_s }, u"Cat dog CAT"_s },
        PronCase { "IgnoreCase", u"Cat cat CAT"_s, { u"1;cat;dog;0;0"_s }, u"dog dog dog"_s },
        PronCase { "CaseFieldOtherThanZeroMatchesCase",
                   u"Cat cat"_s,
                   { u"1;cat;dog;x;0"_s, u"1;Cat;cow;;0"_s },
                   u"cow dog"_s },
        PronCase { "OnlyFlagAndWordDeletesInsideWords",
                   u"cat cats Cat bobcat"_s,
                   { u"1;cat"_s },
                   u" s Cat bob"_s },
        PronCase { "WholeWord",
                   u"cat cats bobcat cat_1 cat-like cat. CAT"_s,
                   { u"1;cat;dog;0;1"_s },
                   u"dog cats bobcat cat_1 cat-like dog. dog"_s },
        PronCase { "WholeWordFieldOtherThanOne", u"cats"_s, { u"1;cat;dog;1;yes"_s }, u"dogs"_s },
        PronCase {
            "StartAndEndOfText", u"cat is a cat"_s, { u"1;cat;dog;1;1"_s }, u"dog is a dog"_s },
        PronCase { "Punctuation",
                   u"(cat), \"cat\"! cat?\ncat"_s,
                   { u"1;cat;dog;1;1"_s },
                   u"(dog), \"dog\"! dog?\ndog"_s },
        PronCase { "EmptyPronunciationDeletes", u"a cat b cat"_s, { u"1;cat;;1;1"_s }, u"a  b "_s },
        PronCase { "ChainedInOrder", u"X"_s, { u"1;X;Y;1;0"_s, u"1;Y;Z;1;0"_s }, u"Z"_s },
        PronCase { "ChainedReversed", u"X"_s, { u"1;Y;Z;1;0"_s, u"1;X;Y;1;0"_s }, u"Y"_s },
        PronCase { "LaterRecordSpansOldAndNewText",
                   u"ab"_s,
                   { u"1;a;xy;1;0"_s, u"1;yb;Z;1;0"_s },
                   u"xZ"_s },
        PronCase { "ReplacementNotSearchedAgain", u"aaa"_s, { u"1;a;aa;1;0"_s }, u"aaaaaa"_s },
        PronCase { "MatchesDoNotOverlap", u"aaa"_s, { u"1;aa;b;1;0"_s }, u"ba"_s },
        PronCase { "CatCatPartWord", u"catcat"_s, { u"1;cat;dog;1;0"_s }, u"dogdog"_s },
        PronCase { "CatCatIsNoWholeWord",
                   u"catcat cat catcat"_s,
                   { u"1;cat;dog;1;1"_s },
                   u"catcat dog catcat"_s },
        PronCase { "NonAsciiIgnoreCase",
                   u"Café CAFÉ cafés"_s,
                   { u"1;café;kafay;0;1"_s },
                   u"kafay kafay cafés"_s },
        PronCase { "NonAsciiIsAWordCharacter", u"abé ab"_s, { u"1;ab;X;1;1"_s }, u"abé X"_s },
        PronCase { "SharpSKeepsPositions",
                   u"STRAßE und Straße."_s,
                   { u"1;straße;Strasse;0;1"_s },
                   u"Strasse und Strasse."_s },
        PronCase { "SurrogatePairsFoldTogether",
                   u"\U00010400 \U00010428x"_s,
                   { u"1;\U00010428;D;0;0"_s },
                   u"D Dx"_s },
        PronCase {
            "EmptyWordChangesNothing", u"abc"_s, { u"1;;x;1;0"_s, u"1;;x;0;1"_s }, u"abc"_s },
        PronCase { "ExtraFieldIgnored", u"cat"_s, { u"1;cat;dog;1;1;junk"_s }, u"dog"_s }));

struct MapCase
{
    const char *name;
    QString text;
    QStringList records;
    QString expected;
    // corrected position -> original position (start of a word) and end position
    QList<std::pair<qsizetype, qsizetype>> starts;
    QList<std::pair<qsizetype, qsizetype>> ends;
};

void PrintTo(const MapCase &c, std::ostream *os)
{
    *os << c.name;
}

class PronunciationMapTable : public ::testing::TestWithParam<MapCase>
{
};

TEST_P(PronunciationMapTable, LeadsBackToTheOriginal)
{
    const MapCase &c = GetParam();
    const TPronunciationResult r = ApplyPronunciations(c.text, c.records);
    ASSERT_EQ(r.text, c.expected);
    for (const auto &[pos, orig] : c.starts)
        EXPECT_EQ(r.map.originalPosition(pos), orig) << "start at " << pos;
    for (const auto &[pos, orig] : c.ends)
        EXPECT_EQ(r.map.originalEnd(pos), orig) << "end at " << pos;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, PronunciationMapTable,
    ::testing::Values(MapCase { "Unchanged",
                                u"one two"_s,
                                {},
                                u"one two"_s,
                                { { 0, 0 }, { 4, 4 }, { 7, 7 } },
                                { { 3, 3 } } },
                      MapCase { "Longer",
                                u"Dr Smith"_s,
                                { u"1;Dr;Doctor;1;1"_s },
                                u"Doctor Smith"_s,
                                { { 0, 0 }, { 3, 0 }, { 6, 2 }, { 7, 3 }, { 12, 8 } },
                                { { 6, 2 }, { 3, 2 }, { 12, 8 } } },
                      MapCase { "Shorter",
                                u"one hundred two"_s,
                                { u"1;hundred;100;1;1"_s },
                                u"one 100 two"_s,
                                { { 4, 4 }, { 8, 12 }, { 10, 14 } },
                                { { 7, 11 } } },
                      MapCase { "Deleted",
                                u"a cat b"_s,
                                { u"1;cat;;1;1"_s },
                                u"a  b"_s,
                                { { 1, 1 }, { 2, 5 }, { 3, 6 } },
                                { { 2, 2 }, { 3, 6 } } },
                      MapCase { "AtTheEnd",
                                u"go Dr"_s,
                                { u"1;Dr;Doctor;1;1"_s },
                                u"go Doctor"_s,
                                { { 3, 3 }, { 8, 3 }, { 9, 5 } },
                                { { 5, 5 } } },
                      MapCase { "ChainedInsidePronunciation",
                                u"X Y"_s,
                                { u"1;X;long;1;0"_s, u"1;on;O;1;0"_s },
                                u"lOg Y"_s,
                                { { 0, 0 }, { 2, 0 }, { 3, 1 }, { 4, 2 } },
                                { { 3, 1 }, { 2, 1 } } },
                      MapCase { "ChainedAcrossOriginalText",
                                u"ab c"_s,
                                { u"1;a;xy;1;0"_s, u"1;yb;Z;1;0"_s },
                                u"xZ c"_s,
                                { { 0, 0 }, { 1, 0 }, { 2, 2 }, { 3, 3 } },
                                { { 2, 2 } } },
                      MapCase { "LengthChangeBeforeLaterWords",
                                u"Mr X met Dr Y"_s,
                                { u"1;Mr;Mister;1;1"_s, u"1;Dr;Doctor;1;1"_s },
                                u"Mister X met Doctor Y"_s,
                                { { 7, 3 }, { 9, 5 }, { 13, 9 }, { 20, 12 } },
                                { { 8, 4 }, { 19, 11 } } }));

// A pass told to end gives up between pieces of the text, with nothing of use.
TEST(ApplyPronunciations, EndsWhenCancelled)
{
    QString text;
    while (text.size() < 200000)
        text += u"a cat and a dog. "_s;
    const std::atomic<bool> cancel = true;
    const TPronunciationResult r = ApplyPronunciations(text, { u"1;cat;dog;1;1"_s }, &cancel);
    EXPECT_TRUE(r.text.isEmpty());
}

// The stretches that make long texts fast must give what the whole-text pass gives, also
// where records create and destroy matches for each other.
TEST(ApplyPronunciations, LongTextMatchesRecordByRecord)
{
    const QList<QString> pieces { u"a"_s, u"b"_s, u"A"_s,  u"é"_s,  u"É"_s,  u"-"_s,
                                  u" "_s, u"."_s, u"\n"_s, u"ab"_s, u"ba "_s };
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        QString text;
        while (text.size() < 6000)
            text += pieces[pick(int(pieces.size()))];
        QStringList records;
        // Short lists are tried on every stretch, long ones only where their pieces are.
        const int count = seed % 2 ? 12 : 40;
        for (int i = 0; i < count; ++i) {
            QString word, pron;
            for (int k = pick(3) + 1; k > 0; --k)
                word += pieces[pick(6)];
            for (int k = pick(3); k > 0; --k)
                pron += pieces[pick(8)];
            records << u"%1;%2;%3;%4;%5"_s.arg(pick(5) ? u"1"_s : u"0"_s, word, pron,
                                               QString::number(pick(2)), QString::number(pick(2)));
        }
        TPronunciationResult oneByOne { text, TPronunciationMap(text.size()) };
        for (const QString &record : records)
            ApplyPronunciationRecord(oneByOne, record);
        const TPronunciationResult fast = ApplyPronunciations(text, records);
        ASSERT_EQ(fast.text, oneByOne.text) << "seed " << seed;
        ASSERT_EQ(fast.map, oneByOne.map) << "seed " << seed;
        ASSERT_EQ(fast.text, viaReplaceTextEx(text, records)) << "seed " << seed;
    }
}

// Records whose pronunciations swell a stretch many times over, and read one another's, make
// their text a slice at a time: what a voice hears, and where each character comes from, are
// what the whole-text pass makes, and so is the map, structure and all. The texts hold
// stretches of every kind: short ones, long ones with nothing to end them at, and surrogate
// pairs that fold with letter case across the slices.
TEST(PronunciationRuns, SwellingRecordsGiveWhatTheWholeTextPassGives)
{
    const QList<QString> pieces { u"a"_s,  u"b"_s,           u"A"_s, u"\u00e9"_s,
                                  u" "_s,  u"."_s,           u"x"_s, u"\U00010400"_s,
                                  u"ab"_s, u"\U00010428b"_s, u"-"_s };
    const auto long_ = [](const QString &unit, qsizetype chars) {
        QString s;
        while (s.size() < chars)
            s += unit;
        return s;
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        QString text;
        while (text.size() < 2000)
            text += pieces[pick(int(pieces.size()))];
        // No character ends a stretch here: read lazily from the start.
        if (seed % 3 == 0) {
            for (int k = 0; k < 70; ++k)
                text += long_(u"xb\U00010428"_s, 1000) + u'a';
        }
        QStringList records {
            u"1;a;%1;1;0"_s.arg(long_(u"b\U00010400 x"_s, 100 + pick(400))),
            u"1;\U00010428;%1;0;0"_s.arg(long_(u"xA"_s, 20 + pick(40))),
            u"1;ba;%1;0;1"_s.arg(long_(u"ab-"_s, pick(40))),
            u"1;b;;1;0"_s,
            u"1;xa;%1;1;0"_s.arg(long_(u"\u00e9a"_s, 200)),
        };
        // Records whose words only earlier records' pronunciations can make, if any.
        if (seed % 2 == 0)
            records << u"1;aa;Q;0;0"_s << u"1;Q;zz;1;0"_s << u"1;ZZ;y;0;0"_s;
        std::shuffle(records.begin(), records.end(), rng);
        TPronunciationResult oneByOne { text, TPronunciationMap(text.size()) };
        for (const QString &record : records)
            ApplyPronunciationRecord(oneByOne, record);
        ASSERT_LT(oneByOne.text.size(), CorrectedTextLimit(text.size())) << seed;
        const TPronunciationResult whole = ApplyPronunciations(text, records);
        ASSERT_FALSE(whole.cut) << seed;
        ASSERT_EQ(whole.text, oneByOne.text) << "seed " << seed;
        ASSERT_EQ(whole.map, oneByOne.map) << "seed " << seed;
        TPronunciationRuns runs(text, records);
        const THeard heard = readRuns(runs);
        ASSERT_EQ(heard.text, oneByOne.text) << "seed " << seed;
        for (qsizetype k = 0; k < heard.text.size(); ++k)
            ASSERT_EQ(heard.origins[size_t(k)], oneByOne.map.originalPosition(k))
                << "seed " << seed << " at " << k;
    }
}

// A correction of a letter into a megabyte, alone or ten in a row each reading the ones before,
// over a text without a sentence end: every call hands out a bounded piece at once, the first
// piece holds the first correction heard, and what the runs hold stays within a fixed bound
// however much has been read.
TEST(PronunciationRuns, AMegabyteCorrectionIsMadeAPieceAtATime)
{
    const QString text = RunOnText(40 * 1024);
    const QString swelling = SwellingRecord(1024 * 1024);
    // What the first three corrections make of the text's start, made whole, and where each
    // character of it comes from.
    const qsizetype third = text.indexOf(u'a', text.indexOf(u'a', text.indexOf(u'a') + 1) + 1);
    TPronunciationResult start { text.left(third + 1), TPronunciationMap(third + 1) };
    ApplyPronunciationRecord(start, swelling);
    for (const int count : { 1, 10 }) {
        const QStringList records(count, swelling);
        MemoryWatch watch(200 * 1024, "corrections read as runs");
        TPronunciationRuns source(text, records);
        std::vector<orv::system::SpokenRuns::Run> runs;
        qsizetype heard = 0;
        // Far more than the whole text, and more than memory could hold made whole.
        while (heard < qsizetype(24) * 1024 * 1024) {
            runs.clear();
            ASSERT_TRUE(source.next(runs));
            qsizetype piece = 0;
            for (const orv::system::SpokenRuns::Run &run : runs) {
                const QStringView chars = run.replaced
                    ? QStringView(run.replacement)
                    : QStringView(text).sliced(run.start, run.length);
                // One correction alone: the text as its start made whole reads.
                for (qsizetype k = 0;
                     count == 1 && k < chars.size() && heard + piece + k < start.text.size() - 1;
                     ++k) {
                    const qsizetype at = heard + piece + k;
                    ASSERT_EQ(chars[k], start.text[at]) << at;
                    ASSERT_EQ(run.replaced ? run.start : run.start + k,
                              start.map.originalPosition(at))
                        << at;
                }
                piece += chars.size();
            }
            ASSERT_LE(piece, 1024 * 1024) << count;
            heard += piece;
        }
        EXPECT_LT(watch.peakKb(), 200 * 1024) << count;
    }
}

// The whole-text pass makes at most its bound: records that multiply the text are cut at a
// correction's edge, the text made up to there being what the runs make, with its map.
TEST(ApplyPronunciations, StopsMakingTheTextAtItsBound)
{
    QString text;
    while (text.size() < 4000)
        text += u"a cat sat "_s;
    QString thousand;
    while (thousand.size() < MaxPronunciationLength)
        thousand += u"ab"_s;
    const QStringList records { u"1;a;%1;1;0"_s.arg(thousand), u"1;b;%1;1;0"_s.arg(thousand) };
    MemoryWatch watch(400 * 1024, "the whole-text pass over records that multiply the text");
    const TPronunciationResult r = ApplyPronunciations(text, records);
    EXPECT_TRUE(r.cut);
    EXPECT_LE(r.text.size(), CorrectedTextLimit(text.size()));
    EXPECT_GT(r.text.size(), CorrectedTextLimit(text.size()) - 2 * MaxPronunciationLength);
    EXPECT_EQ(r.map.outLength(), r.text.size());
    EXPECT_EQ(r.map.origLength(), text.size());
    TPronunciationRuns runs(text, records);
    std::vector<orv::system::SpokenRuns::Run> got;
    QString heard;
    while (heard.size() < r.text.size() && runs.next(got)) {
        for (const orv::system::SpokenRuns::Run &run : got)
            heard += run.replaced ? run.replacement : text.sliced(run.start, run.length);
        got.clear();
    }
    EXPECT_TRUE(heard.startsWith(r.text));
    EXPECT_FALSE(ApplyPronunciations(text, { u"1;cat;dog;1;1"_s }).cut);
}

// A voice reading XML is given the corrected text whole wherever it may hold markup: from the
// text, anywhere in a long one, or from an enabled record's pronunciation.
TEST(PronunciationRuns, TellWhetherTheTextMayHoldMarkup)
{
    QString longText(100000, u'a');
    const struct
    {
        QString text;
        QStringList records;
        bool markup;
    } cases[] = {
        { u"plain text"_s, { u"1;text;words;1;1"_s }, false },
        { u"a & b"_s, { u"1;text;words;1;1"_s }, true },
        { longText + u">"_s, {}, true },
        { longText, {}, false },
        { u"plain"_s, { u"1;plain;<emph>plain</emph>;1;1"_s }, true },
        { u"plain"_s, { u"0;plain;<emph>plain</emph>;1;1"_s }, false },
        { u"a <b"_s, { u"1;<b;b;1;0"_s }, true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TPronunciationRuns(c.text, c.records).MayHoldMarkup(), c.markup)
            << c.text.left(20).toStdString();
}

TEST(PronRecord, FormatsAndParsesTheStoredForm)
{
    const TPronRecord r = ParsePronRecord(u"1;SQL;sequel;0;1"_s);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.word, u"SQL"_s);
    EXPECT_EQ(r.pronunciation, u"sequel"_s);
    EXPECT_TRUE(r.ignoreCase);
    EXPECT_TRUE(r.wholeWord);
    EXPECT_EQ(FormatPronRecord(r), u"1;SQL;sequel;0;1"_s);
    EXPECT_EQ(FormatPronRecord(ParsePronRecord(u"1;x"_s)), u"1;x;;1;0"_s);
}

TEST(PronunciationList, LoadsAndSavesItsSection)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"config.ini"_s);
    const QStringList records { u"1;Dr;Doctor;1;1"_s, u"0; lead; led ;0;0"_s };
    {
        TVxConfig config(file);
        SavePronunciations(config, records);
        ASSERT_TRUE(config.UpdateFile());
    }
    TVxConfig config(file);
    EXPECT_EQ(LoadPronunciations(config), records);
    CreatePronunciationList(config);
    ASSERT_TRUE(mssPron);
    EXPECT_EQ(*mssPron, records);
    FreePronunciationList();
    EXPECT_FALSE(mssPron);
}

// A record whose pronunciation is too long to be meant is skipped when the list is loaded, with
// a line in the log; the others load in their order, and the section keeps what it holds.
TEST(PronunciationList, SkipsAPronunciationTooLongToBeMeant)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"config.ini"_s);
    const QString longest(MaxPronunciationLength, u'x');
    const QStringList records { u"1;Dr;Doctor;1;1"_s, u"1;a;%1x;1;0"_s.arg(longest),
                                u"1;edge;%1;1;1"_s.arg(longest), u"0;b;%1yy;0;0"_s.arg(longest),
                                u"1;St;Street;1;1"_s };
    {
        TVxConfig config(file);
        SavePronunciations(config, records);
        ASSERT_TRUE(config.UpdateFile());
    }
    const QString logFile = dir.filePath(u"log.txt"_s);
    ASSERT_TRUE(OpenLog(logFile));
    TVxConfig config(file);
    EXPECT_EQ(LoadPronunciations(config), (QStringList { records[0], records[2], records[4] }));
    CloseLog();
    const QString log = readLogText(logFile);
    EXPECT_TRUE(log.contains(u"Pronunciation correction 1 of \"a\" skipped: its pronunciation "
                             u"has 1001 characters, more than 1000"_s))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"Pronunciation correction 3 of \"b\" skipped"_s));
    QStringList stored;
    config.ReadStrings(PronunciationSection.toString(), &stored);
    EXPECT_EQ(stored, records);
}

TEST(Recurrence, NamesAndCodes)
{
    EXPECT_EQ(RecurrenceFromName(u"Weekly"_s), 3);
    EXPECT_EQ(RecurrenceFromName(u"weekly"_s), 0);
    EXPECT_EQ(RecurrenceFromName(u""_s), 0);
    EXPECT_EQ(RecurrenceFromName(u"Yearly"_s), 5);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(RecurrenceFromName(RecurrenceName(i)), i);
    EXPECT_EQ(RecurrenceName(5), u"Yearly"_s);
    EXPECT_EQ(RecurrenceName(-1), u"Once"_s);
    EXPECT_EQ(RecurrenceName(6), u"Once"_s);
}

} // namespace
