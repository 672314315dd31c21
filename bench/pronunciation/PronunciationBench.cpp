// Pronunciation corrections over long texts, 1,000 enabled records, on the two roads Speak
// takes:
// 1. An espeak-ng voice reads the corrections as runs (TPronunciationRuns), a piece at a time
//    as its reading gets there: the runs made on the window's thread, then taken on a worker
//    thread as the voice's worker takes them (SpeechText::fromRuns, each piece's end and SSML).
//    Timed from the runs being made: what the window's thread does at Speak, the first piece
//    ready (in readings stopped there) and every piece (in readings to the end), against the
//    same road with no record.
// 2. flite voices, text the voice reads as XML, and the band get the whole text corrected at
//    once (ApplyPronunciations).
// At 1, 2, 5 and 10 MB, each measured the same way: one run unmeasured, then the median
// (min-max) of the timed runs, and the time per MB, which stays flat where the work is linear.
// The corrected text is checked against applying the records one at a time and the common
// replace helper.
#include "EspeakWorker.h"
#include "Pronunciation.h"
#include "SpeechText.h"
#include "Spread.h"
#include "VxText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int VocabularySize = 20000;
constexpr int RecordCount = 1000;
constexpr int TimedRuns = 7;
constexpr qsizetype MB = 1 << 20;

// Distinct words of three to ten letters, common letters more often.
QStringList makeVocabulary(std::mt19937 &rng)
{
    const QString letters = u"etaoinshrdlucmfwypvbgkjqxz"_s;
    QStringList words;
    QSet<QString> seen;
    while (words.size() < VocabularySize) {
        QString w;
        const int len = 3 + int(rng() % 8);
        for (int i = 0; i < len; ++i)
            w += letters[int(std::min<unsigned>(rng() % 26, rng() % 26))];
        if (!seen.contains(w)) {
            seen.insert(w);
            words << w;
        }
    }
    return words;
}

// Words drawn with Zipf's law, as in natural text, in sentences and paragraphs.
QString makeText(const QStringList &Vocabulary, qsizetype Length, unsigned Seed)
{
    std::mt19937 rng(Seed);
    std::vector<double> weights(size_t(Vocabulary.size()));
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 1.0 / double(i + 1);
    std::discrete_distribution<int> zipf(weights.begin(), weights.end());
    QString text;
    text.reserve(Length + 64);
    int inSentence = 0;
    while (text.size() < Length) {
        QString w = Vocabulary[zipf(rng)];
        if (inSentence == 0)
            w[0] = w[0].toUpper();
        text += w;
        if (++inSentence > 6 + int(rng() % 12)) {
            text += (rng() % 8 == 0) ? u".\n"_s : u". "_s;
            inSentence = 0;
        } else {
            text += (rng() % 10 == 0) ? u", "_s : u" "_s;
        }
    }
    text.truncate(Length);
    return text;
}

// Corrections for words of the text's vocabulary, any rank. Most keep the entry dialog's
// defaults (match case, whole words); some ignore case, a few match inside words.
QStringList makeRecords(const QStringList &Vocabulary, std::mt19937 &rng)
{
    QStringList records;
    for (int i = 0; i < RecordCount; ++i) {
        const QString &word = Vocabulary[int(rng() % unsigned(Vocabulary.size()))];
        const QString pron = Vocabulary[int(rng() % 500)] + u' ' + Vocabulary[int(rng() % 500)];
        const unsigned kind = rng() % 10;
        const char *flags = kind < 7 ? "1;1" : kind < 9 ? "0;1" : "1;0";
        records << u"1;%1;%2;%3"_s.arg(word, pron, QString::fromLatin1(flags));
    }
    return records;
}

// What one reading of the voice's road costs, in ms from the runs being made.
struct TVoiceRoad
{
    double window = 0; // the runs made and the text looked at for markup, on the window's thread
    double firstPiece = 0; // the first piece's SSML ready for espeak-ng
    double allPieces = 0; // the last piece's
};

// The road Speak takes for an espeak-ng voice: the runs made on the window's thread and
// handed to the voice, whose worker thread (one for the voice's life) takes them piece by
// piece as it does before each piece is spoken. Each thread has its own share of the heap, as
// in the program, so what one frees does not slow the other down.
class TVoiceRoadBench final
{
public:
    TVoiceRoadBench()
    {
        m_worker.start();
        m_context.moveToThread(&m_worker);
    }
    ~TVoiceRoadBench()
    {
        m_worker.quit();
        m_worker.wait();
    }
    Q_DISABLE_COPY_MOVE(TVoiceRoadBench)

    // To the first piece only, as when Stop comes then, or through every piece.
    TVoiceRoad read(const QString &Text, const QStringList &Records, bool Whole)
    {
        TVoiceRoad road;
        QElapsedTimer timer;
        timer.start();
        auto runs = std::make_shared<TPronunciationRuns>(Text, Records);
        if (runs->MayHoldMarkup())
            std::printf("the text holds markup: the voice would be given the corrected text\n");
        road.window = double(timer.nsecsElapsed()) / 1e6;
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                const orv::sapi5::SpeechText spoken
                    = orv::sapi5::SpeechText::fromRuns(std::move(runs));
                orv::sapi5::OriginMap origins;
                for (int first = 0;
                     spoken.findSentences(first + 1) > first && (Whole || first == 0);) {
                    const int last = spoken.pieceEnd(first, orv::sapi5::EspeakWorker::PieceChars);
                    (void)spoken.ssml(first, last, &origins);
                    if (first == 0)
                        road.firstPiece = double(timer.nsecsElapsed()) / 1e6;
                    first = last;
                }
                road.allPieces = double(timer.nsecsElapsed()) / 1e6;
            },
            Qt::BlockingQueuedConnection);
        return road;
    }

private:
    QThread m_worker;
    QObject m_context;
};

double applyMs(const QString &Text, const QStringList &Records)
{
    QElapsedTimer timer;
    timer.start();
    const TPronunciationResult result = ApplyPronunciations(Text, Records);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (result.text.isEmpty())
        std::printf("ApplyPronunciations gave no text\n");
    return ms;
}

// One unmeasured run, then TimedRuns timed ones: every size alike.
template<typename T> std::vector<T> measured(const std::function<T()> &Run)
{
    (void)Run();
    std::vector<T> runs;
    for (int i = 0; i < TimedRuns; ++i)
        runs.push_back(Run());
    return runs;
}

Spread spreadOf(const std::vector<TVoiceRoad> &Runs, double TVoiceRoad::*Field)
{
    std::vector<double> values;
    for (const TVoiceRoad &run : Runs)
        values.push_back(run.*Field);
    return SpreadOf(values);
}

// "median (min-max) ms", and per MB for work over the whole text.
void printFigure(const char *What, const Spread &S, double Mb = 0)
{
    std::printf("  %-44s %9.1f ms (%.1f-%.1f)", What, S.median, S.min, S.max);
    if (Mb > 0)
        std::printf("  %7.1f ms per MB", S.median / Mb);
    std::printf("\n");
}

// The corrected text of ApplyPronunciations against the records applied one at a time
// (its map too) and against the common replace helper.
bool checkOutput(const QString &Text, const QStringList &Records)
{
    const TPronunciationResult fast = ApplyPronunciations(Text, Records);
    TPronunciationResult oneByOne { Text, TPronunciationMap(Text.size()) };
    for (const QString &record : Records)
        ApplyPronunciationRecord(oneByOne, record);
    QString plain = Text;
    for (const QString &record : Records) {
        const TPronRecord r = ParsePronRecord(record);
        if (r.enabled)
            plain = ReplaceTextEx(plain, r.word, r.pronunciation, r.ignoreCase, true, r.wholeWord);
    }
    const bool sameAsRecordByRecord = fast.text == oneByOne.text && fast.map == oneByOne.map;
    const bool sameAsPlain = fast.text == plain;
    std::printf("1 MB corrected: %lld characters to %lld; the same text and map record by record "
                "(ApplyPronunciationRecord): %s; the same text with ReplaceTextEx: %s\n",
                static_cast<long long>(Text.size()), static_cast<long long>(fast.text.size()),
                sameAsRecordByRecord ? "yes" : "NO", sameAsPlain ? "yes" : "NO");
    return sameAsRecordByRecord && sameAsPlain;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::mt19937 rng(12345);
    const QStringList vocabulary = makeVocabulary(rng);
    const QStringList records = makeRecords(vocabulary, rng);

    bool ok = checkOutput(makeText(vocabulary, MB, 7), records);
    TVoiceRoadBench voice;
    std::printf("%d enabled records; each size: 1 run unmeasured, then median of %d (min-max)\n",
                RecordCount, TimedRuns);
    for (const qsizetype size : { MB, 2 * MB, 5 * MB, 10 * MB }) {
        const QString text = makeText(vocabulary, size, 11);
        const double mb = double(size) / double(MB);
        // Reading to the end frees all the runs taken, which the next reading's first
        // allocations on that thread pay for: the first piece is timed after readings that
        // stopped there, as a user's mostly do.
        const std::vector<TVoiceRoad> plainFirst
            = measured<TVoiceRoad>([&] { return voice.read(text, {}, false); });
        const std::vector<TVoiceRoad> correctedFirst
            = measured<TVoiceRoad>([&] { return voice.read(text, records, false); });
        const std::vector<TVoiceRoad> plain
            = measured<TVoiceRoad>([&] { return voice.read(text, {}, true); });
        const std::vector<TVoiceRoad> corrected
            = measured<TVoiceRoad>([&] { return voice.read(text, records, true); });
        const std::vector<double> whole = measured<double>([&] { return applyMs(text, records); });
        std::printf("%lld MB of text (%lld characters)\n", static_cast<long long>(size / MB),
                    static_cast<long long>(size));
        std::printf(" espeak-ng voices, the runs read as the voice reads them:\n");
        printFigure("at Speak, on the window's thread",
                    spreadOf(correctedFirst, &TVoiceRoad::window), mb);
        printFigure("to the first piece, corrected",
                    spreadOf(correctedFirst, &TVoiceRoad::firstPiece));
        printFigure("to the first piece, no record", spreadOf(plainFirst, &TVoiceRoad::firstPiece));
        const Spread all = spreadOf(corrected, &TVoiceRoad::allPieces);
        const Spread none = spreadOf(plain, &TVoiceRoad::allPieces);
        printFigure("every piece, corrected", all, mb);
        printFigure("every piece, no record", none, mb);
        std::printf("  %-44s %9.1f ms            %7.1f ms per MB\n",
                    "the corrections' share (difference of medians)", all.median - none.median,
                    (all.median - none.median) / mb);
        std::printf(" flite voices, text with markup read as XML, and the band: the whole text "
                    "corrected at once:\n");
        const Spread apply = SpreadOf(whole);
        printFigure("ApplyPronunciations", apply, mb);
        // The budget holds for a 1 MB text corrected whole before the voice may start.
        if (size == MB) {
            std::printf("  ApplyPronunciations on 1 MB within 100 ms: %s\n",
                        apply.median <= 100.0 ? "met" : "MISSED");
            ok = ok && apply.median <= 100.0;
        }
    }
    return ok ? 0 : 1;
}
