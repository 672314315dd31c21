#include "SpeechTextMap.h"

#include "CaseName.h"
#include "Pronunciation.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The text the speech object speaks for these lines: each line followed by CR LF.
QString SpokenText(const QStringList &Lines)
{
    QString text;
    for (const QString &line : Lines)
        text += line + u"\r\n"_s;
    return text;
}

QList<qsizetype> WordStarts(const QString &Text)
{
    QList<qsizetype> starts;
    const QRegularExpression word(u"\\w+"_s);
    for (auto it = word.globalMatch(Text); it.hasNext();)
        starts.append(it.next().capturedStart());
    return starts;
}

struct TMapCase
{
    const char *name;
    QString text;
    QStringList lines;
};

class SpeechTextMapLines : public testing::TestWithParam<TMapCase>
{
};

} // namespace

// Every word the speech object reports leads back to the same word in the request's text,
// however its line breaks were written.
TEST_P(SpeechTextMapLines, WordsLeadBackToTheirStart)
{
    const TMapCase &c = GetParam();
    const TSpeechTextMap map(c.text);
    EXPECT_EQ(map.Spoken(), c.text);
    const QString spoken = SpokenText(c.lines);
    EXPECT_EQ(map.SpokenLength(), spoken.size());
    const QList<qsizetype> inSpoken = WordStarts(spoken);
    const QList<qsizetype> inText = WordStarts(c.text);
    ASSERT_EQ(inSpoken.size(), inText.size());
    for (qsizetype i = 0; i < inSpoken.size(); ++i)
        EXPECT_EQ(map.TextPosition(inSpoken.at(i)), inText.at(i)) << "word " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, SpeechTextMapLines,
    testing::Values(TMapCase { "one_line", u"alpha beta"_s, { u"alpha beta"_s } },
                    TMapCase { "lf",
                               u"alpha beta\ngamma\n\ndelta"_s,
                               { u"alpha beta"_s, u"gamma"_s, QString(), u"delta"_s } },
                    TMapCase { "crlf", u"alpha\r\nbeta\r\n"_s, { u"alpha"_s, u"beta"_s } },
                    TMapCase { "cr", u"alpha\rbeta"_s, { u"alpha"_s, u"beta"_s } },
                    TMapCase { "mixed", u"a\r\n\nb\rc\n"_s, { u"a"_s, QString(), u"b"_s, u"c"_s } },
                    TMapCase { "leading_break", u"\nalpha"_s, { QString(), u"alpha"_s } },
                    TMapCase { "empty", QString(), { QString() } },
                    // Long enough that a CR LF falls across the blocks breaks are counted in.
                    TMapCase { "long", u"ab\r\ncd\ref\n"_s.repeated(40) + u"g"_s,
                               QString(u"ab cd ef "_s.repeated(40) + u"g"_s).split(u' ') }),
    CaseName());

TEST(SpeechTextMap, BreaksAndEndsMapToTheirPlaceInTheText)
{
    const TSpeechTextMap map(u"ab\ncd"_s);
    // Spoken "ab\r\ncd\r\n": the CR and the LF both stand for the editor's one break.
    const std::pair<int, int> cases[]
        = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 },    { 4, 3 }, { 5, 4 },
            { 6, 5 }, { 7, 5 }, { 8, 5 }, { 1000, 5 }, { -3, 0 } };
    for (const auto &[speech, text] : cases)
        EXPECT_EQ(map.TextPosition(speech), text) << "speech position " << speech;
}

// A correction that changes a word's length shifts every later word; the map leads the
// positions of the corrected text back to the user's text.
TEST(SpeechTextMap, CorrectionsOfAnotherLengthKeepLaterWordsInPlace)
{
    const QString original = u"the TV is on\nthe BBC news"_s;
    const TPronunciationResult corrected
        = ApplyPronunciations(original, { u"1;TV;television;1;1"_s, u"1;BBC;bee bee see;1;1"_s });
    ASSERT_EQ(corrected.text, u"the television is on\nthe bee bee see news"_s);
    const TSpeechTextMap map(corrected.text, corrected.map);
    const QString spoken = SpokenText(corrected.text.split(u'\n'));
    const std::pair<QString, int> words[]
        = { { u"is"_s, 7 },    { u"on"_s, 10 },        { u"the"_s, 0 },
            { u"news"_s, 21 }, { u"television"_s, 4 }, { u"bee"_s, 17 } };
    for (const auto &[word, at] : words) {
        const qsizetype inSpoken = spoken.indexOf(QRegularExpression(u"\\b"_s + word + u"\\b"_s));
        EXPECT_EQ(map.TextPosition(inSpoken), at) << word.toStdString();
    }
    EXPECT_EQ(map.TextPosition(spoken.lastIndexOf(u"news"_s)), original.indexOf(u"news"_s));
}
