// Pronunciation corrections over a long text: 1,000 enabled records over 1 MB, the median
// time against the 100 ms budget, the time per MB at several lengths (it should stay flat),
// and a byte-for-byte comparison with applying the records one at a time.
#include "Pronunciation.h"
#include "VxText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int VocabularySize = 20000;
constexpr int RecordCount = 1000;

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

double timeApply(const QString &Text, const QStringList &Records, TPronunciationResult *Out)
{
    QElapsedTimer timer;
    timer.start();
    TPronunciationResult r = ApplyPronunciations(Text, Records);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (Out)
        *Out = std::move(r);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::mt19937 rng(12345);
    const QStringList vocabulary = makeVocabulary(rng);
    const QStringList records = makeRecords(vocabulary, rng);
    constexpr qsizetype MB = 1 << 20;

    const QString text = makeText(vocabulary, MB, 7);
    TPronunciationResult fast;
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i)
        runs.push_back(timeApply(text, records, i == 0 ? &fast : nullptr));
    const double fastMs = median(runs);

    QElapsedTimer timer;
    timer.start();
    TPronunciationResult oneByOne { text, TPronunciationMap(text.size()) };
    for (const QString &record : records)
        ApplyPronunciationRecord(oneByOne, record);
    const double refMs = double(timer.nsecsElapsed()) / 1e6;

    // The plain way: each record over the whole text with the common replace helper.
    timer.restart();
    QString plain = text;
    for (const QString &record : records) {
        const TPronRecord r = ParsePronRecord(record);
        if (r.enabled)
            plain = ReplaceTextEx(plain, r.word, r.pronunciation, r.ignoreCase, true, r.wholeWord);
    }
    const double plainMs = double(timer.nsecsElapsed()) / 1e6;

    const QByteArray bytes = fast.text.toUtf8();
    const bool sameAsRecordByRecord = bytes == oneByOne.text.toUtf8() && fast.map == oneByOne.map;
    const bool sameAsPlain = bytes == plain.toUtf8();
    const bool identical = sameAsRecordByRecord && sameAsPlain;

    std::printf("%d enabled records over %lld characters; corrected text %lld characters\n",
                RecordCount, static_cast<long long>(text.size()),
                static_cast<long long>(fast.text.size()));
    std::printf("ApplyPronunciations median of 9: %.1f ms (budget 100 ms: %s)\n", fastMs,
                fastMs <= 100.0 ? "met" : "MISSED");
    std::printf("ApplyPronunciationRecord record by record: %.1f ms (%.1f times slower), "
                "identical text and map: %s\n",
                refMs, refMs / fastMs, sameAsRecordByRecord ? "yes" : "NO");
    std::printf("ReplaceTextEx record by record: %.1f ms (%.1f times slower), identical text: %s\n",
                plainMs, plainMs / fastMs, sameAsPlain ? "yes" : "NO");

    std::printf("length     median ms   ms per MB\n");
    for (const qsizetype len : { MB / 4, MB / 2, MB, 2 * MB, 4 * MB }) {
        const QString t = makeText(vocabulary, len, 11);
        std::vector<double> lenRuns;
        for (int i = 0; i < 5; ++i)
            lenRuns.push_back(timeApply(t, records, nullptr));
        const double ms = median(lenRuns);
        std::printf("%8lld  %10.1f  %10.1f\n", static_cast<long long>(len), ms,
                    ms / (double(len) / double(MB)));
    }
    return identical && fastMs <= 100.0 ? 0 : 1;
}
