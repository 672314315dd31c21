#pragma once

#include "SpokenRuns.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace orv::sapi5 {

// Where a character of the SSML handed to espeak-ng came from: a UTF-16 range of the text
// the caller gave. Markup we added has none (start -1).
struct TextOrigin
{
    int start = -1;
    int end = -1;
};

// The origins of every code point of an SSML text, kept as runs so a long plain text costs a
// handful of entries rather than one per character.
class OriginMap
{
public:
    // `count` code points; the k-th comes from [origin + k * step, ... + width).
    void add(int count, int origin, int step, int width);
    [[nodiscard]] TextOrigin at(int codePoint) const;
    [[nodiscard]] int size() const { return m_size; }
    void clear();

private:
    struct Run
    {
        int first = 0;
        int count = 0;
        int origin = -1;
        int step = 0;
        int width = 0;
    };
    std::vector<Run> m_runs;
    int m_size = 0;
};

// A text to speak, parsed once: plain text or the voice's XML, turned into SSML for
// espeak-ng, split into sentences so speech can restart at any of them. Sentences are found
// as the speech asks for them, so a book starts as soon as a line; the calls that find them
// change the object and must not run on two threads at once.
class SpeechText
{
public:
    [[nodiscard]] static SpeechText fromPlain(const QString &text);
    // Nothing when the XML is not well-formed; `error` says where.
    [[nodiscard]] static std::optional<SpeechText> fromXml(const QString &text, QString *error);
    // Plain text taken from `runs` as far as the sentences are found; origins are positions in
    // the runs' source. Sentences and pieces are those of the runs' text written out whole.
    [[nodiscard]] static SpeechText fromRuns(std::shared_ptr<orv::system::SpokenRuns> runs);
    // No more runs are taken once `stop` holds: the text ends there, and a speech that is
    // being stopped is not held up by runs still to be made.
    void stopWhen(const std::atomic<bool> *stop) { m_stop = stop; }

    // SSML for the sentences [first, last): the elements open at the start are opened again
    // and those still open at the end are closed. `origins` maps its code points back.
    [[nodiscard]] QByteArray ssml(int first, int last, OriginMap *origins) const;
    // Where a piece of about `chars` characters that starts at sentence `first` ends, so
    // long texts are spoken piece by piece and the first audio comes as soon for any length.
    [[nodiscard]] int pieceEnd(int first, int chars) const;

    // Finds sentences until `count` are known or the text ends; returns how many of the first
    // `count` there are. A text has at least one. A sentence without a stop ends at a line break
    // once it is long, at any blank once it is longer, and where it is once it is longer still,
    // so no piece of speech is long whatever the text.
    int findSentences(int count) const;
    // The sentence holding the given position of the original text, among those found and kept.
    [[nodiscard]] int sentenceAt(int position) const;
    // Lets go of what a text read from runs holds of the sentences before `sentence`: a text
    // written to a file is never read again behind the piece being made, and what corrections
    // made of it need not stay. Those sentences are gone for every call after.
    void forgetBefore(int sentence);

private:
    // Text is a slice of the given text, or the characters one entity stands for; the other
    // kinds carry SSML markup.
    struct Token
    {
        enum Kind { Text, Open, Close, Empty } kind = Text;
        QString markup; // the SSML tag (Open, Close, Empty); for Text, an entity's characters
        QString close; // the SSML end tag of an Open token
        int start = 0; // Text: where it stands in the given text
        int length = 0; // Text: its UTF-16 units there
        // Text of runs: where its characters stand in the text heard, one position each; -1
        // when that is where they come from.
        qint64 spoken = -1;
    };
    struct SentenceStart
    {
        size_t token = 0;
        qsizetype offset = 0;
        int position = 0; // in the original text
        qint64 spoken = 0; // in the text heard, which sentence lengths count
    };

    // Where the search for sentences stands: the next character to look at, and what the
    // characters before it left open.
    struct SentenceScan
    {
        size_t token = 0;
        qsizetype offset = 0;
        bool ended = true; // the next character that is not a space starts a sentence
        bool afterStop = false;
        bool done = false;
    };

    [[nodiscard]] QStringView textOf(const Token &token) const;
    [[nodiscard]] const Token &token(size_t index) const { return m_tokens[index - m_tokensGone]; }
    [[nodiscard]] size_t tokenEnd() const { return m_tokensGone + m_tokens.size(); }
    [[nodiscard]] const SentenceStart &sentence(int index) const
    {
        return m_sentences[size_t(index) - m_sentencesGone];
    }
    [[nodiscard]] size_t sentenceEnd() const { return m_sentencesGone + m_sentences.size(); }
    // `first`, or the last sentence when there are fewer, or the first not forgotten.
    [[nodiscard]] int firstKept(int first) const;
    [[nodiscard]] static TextOrigin originOf(const Token &token, qsizetype i);
    [[nodiscard]] static qint64 spokenAt(const Token &token, qsizetype i);
    // Takes the next runs as tokens; false once the runs have ended (or there are none).
    bool takeRuns() const;

    QString m_source;
    // Token and sentence indexes count from the start of the text, also past those forgotten.
    mutable std::deque<Token> m_tokens;
    size_t m_tokensGone = 0;
    std::shared_ptr<orv::system::SpokenRuns> m_runs;
    const std::atomic<bool> *m_stop = nullptr;
    // What corrections make may be heard for longer than an int counts.
    mutable qint64 m_spokenEnd = 0;
    mutable std::deque<SentenceStart> m_sentences;
    size_t m_sentencesGone = 0;
    mutable SentenceScan m_scan;
};

} // namespace orv::sapi5
