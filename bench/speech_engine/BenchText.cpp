/*
 * Makes repeatable English-looking text for the benchmarks and reads facts from the outside tools
 * and WAVE files. MakeWords draws words from a fixed vocabulary with a linear congruential
 * generator that starts from the same seed on each call, so equal counts give equal text. MakeText
 * builds on it and cuts the result. EspeakVoiceName parses the output of `espeak-ng --voices`.
 * WaveRate and WaveSeconds both read file headers through libsndfile in waveInfo.
 */
#include "BenchText.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <array>
#include <sndfile.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList Vocabulary
    = u"the people who walk along the river often talk about weather "
      u"music books and trains while children play near old houses "
      u"under bright green trees before dinner is ready at seven"_s.split(u' ');

} // namespace

QString MakeWords(int words)
{
    QString text;
    quint32 seed = 12345;
    int inSentence = 0;
    int sentenceLength = 8;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The word index comes from the high bits, (seed >> 16) mod the vocabulary size, because
        // the low bits of this generator repeat with short periods.
        QString word = Vocabulary[qsizetype((seed >> 16) % quint32(Vocabulary.size()))];
        if (inSentence == 0)
            word[0] = word[0].toUpper();
        text += word;
        if (++inSentence == sentenceLength) {
            text += u". "_s;
            inSentence = 0;
            // This gives 8 + 0..8, so the next sentence has 8 to 16 words.
            sentenceLength = 8 + int((seed >> 8) % 9);
        } else {
            text += u' ';
        }
    }
    return text;
}

QString MakeText(qsizetype chars)
{
    // Six characters a word on average, with some to spare.
    QString text = MakeWords(int(chars / 4) + 16);
    text.truncate(chars);
    return text;
}

QString EspeakVoiceName(const QString &engineName)
{
    QProcess p;
    p.start(u"espeak-ng"_s, { u"--voices"_s });
    p.waitForFinished(-1);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    for (const QString &line : lines) {
        const QStringList columns = line.simplified().split(u' ');
        // The fourth column, with underscores turned into spaces, is matched against the engine
        // name. The second column is returned, and "en" is the fallback when nothing matches.
        if (columns.size() >= 5 && QString(columns[3]).replace(u'_', u' ') == engineName)
            return columns[1];
    }
    return u"en"_s;
}

namespace {

SF_INFO waveInfo(const QString &file)
{
    SF_INFO info {};
    SNDFILE *sf = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
    // A file that cannot be opened yields a zeroed SF_INFO, so its sample rate is 0, which
    // WaveSeconds turns into 0 seconds.
    if (!sf)
        return {};
    sf_close(sf);
    return info;
}

} // namespace

int WaveRate(const QString &dir, const QString &voice)
{
    const QString file = dir + u"/rate.wav"_s;
    QProcess p;
    p.start(u"flite"_s, { u"-voice"_s, voice, u"-t"_s, u"hello"_s, u"-o"_s, file });
    p.waitForFinished(-1);
    return waveInfo(file).samplerate;
}

double WaveSeconds(const QString &file)
{
    const SF_INFO info = waveInfo(file);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0;
}

int OutputFormatOf(int rate)
{
    static constexpr std::array<int, 9> Rates { 8000,  11025, 12000, 16000, 22050,
                                                24000, 32000, 44100, 48000 };
    for (size_t i = 0; i < Rates.size(); ++i) {
        if (Rates[i] == rate)
            return 4 + int(i) * 4 + 2;
    }
    return 22;
}
