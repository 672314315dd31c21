// What the speaking road adds to a request over a large document: building the position map of
// a 20 MB text against cutting the same text into lines with QString::split (the least any
// request must do), and the cost of one caret lookup, which the word timer makes ten times a
// second. Prints the ratio; a map that grew worse than linear would show here.
#include "SpeechTextMap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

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

template<typename F> qint64 BestNs(F Work)
{
    qint64 best = -1;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        Work();
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString text = MakeText();
    qsizetype sink = 0;
    // Alternate the order, so neither side always runs on a warm cache.
    qint64 split = 0;
    qint64 map = 0;
    for (int order = 0; order < 2; ++order) {
        auto runSplit = [&] {
            split = BestNs([&] { sink += text.split(QRegularExpression(u"\r\n|\r|\n"_s)).size(); });
        };
        auto runMap = [&] { map = BestNs([&] { sink += TSpeechTextMap(text).Lines().size(); }); };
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
                static_cast<long long>(built.Lines().size()));
    std::printf("split into lines: %.1f ms\n", double(split) / 1e6);
    std::printf("position map: %.1f ms\n", double(map) / 1e6);
    std::printf("ratio map/split: %.2f\n", double(map) / double(split));
    std::printf("one caret lookup: %.0f ns\n", lookupNs);
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}
