// What the speaking road adds to a request over a large document: the position map of a 20 MB
// text read to its end (its length, and the text position of its last character, which finds
// every line) against cutting the same text into lines at CR LF, CR or LF with a plain loop
// (more than any request must do now), and the cost of one caret lookup, which the word timer
// makes ten times a second. Medians of five runs with min and max, and the ratio of the medians; a
// map that grew worse than linear would show here.
#include "SpeechTextMap.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype TextLength = 20 * 1024 * 1024;
constexpr int Rounds = 5;
constexpr int Lookups = 1000000;

QString MakeText()
{
    std::mt19937 rng(7);
    QString text;
    text.reserve(TextLength + 100);
    const QString words[] = { u"speech"_s, u"a"_s,     u"document"_s, u"the"_s,
                              u"reads"_s,  u"aloud"_s, u"word"_s,     u"by"_s };
    while (text.size() < TextLength) {
        const int lineWords = 4 + int(rng() % 12);
        for (int i = 0; i < lineWords; ++i) {
            text += words[rng() % std::size(words)];
            text += u' ';
        }
        text += u'\n';
    }
    return text;
}

// The text's lines, cut at CR LF, CR or LF, in one pass.
QStringList PlainLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = Text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = Text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(Text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(Text.mid(start));
    return lines;
}

// Times of Rounds runs of Work, in ms, sorted.
template<typename F> std::vector<double> TimesMs(F Work)
{
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        Work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times;
}

double Median(const std::vector<double> &Sorted)
{
    return Sorted[Sorted.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString text = MakeText();
    qsizetype sink = 0;
    // Alternate the order, so neither side always runs on a warm cache.
    std::vector<double> split;
    std::vector<double> map;
    for (int order = 0; order < 2; ++order) {
        auto runSplit = [&] { split = TimesMs([&] { sink += PlainLines(text).size(); }); };
        auto runMap = [&] {
            map = TimesMs([&] {
                const TSpeechTextMap read(text);
                sink += read.SpokenLength() + read.TextPosition(read.SpokenLength() - 1);
            });
        };
        if (order == 0) {
            runSplit();
            runMap();
        } else {
            runMap();
            runSplit();
        }
    }
    const TSpeechTextMap built(text);
    std::mt19937 rng(11);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Lookups; ++i)
        sink += built.TextPosition(qint64(rng() % quint32(built.SpokenLength())));
    const double lookupNs = double(timer.nsecsElapsed()) / Lookups;

    std::printf("text: %lld characters in %lld lines\n", static_cast<long long>(text.size()),
                static_cast<long long>(text.count(u'\n')));
    std::printf("split into lines: %.1f ms (%.1f-%.1f)\n", Median(split), split.front(),
                split.back());
    std::printf("position map: %.1f ms (%.1f-%.1f)\n", Median(map), map.front(), map.back());
    std::printf("ratio map/split: %.2f\n", Median(map) / Median(split));
    std::printf("one caret lookup: %.0f ns\n", lookupNs);
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}
