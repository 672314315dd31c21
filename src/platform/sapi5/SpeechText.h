#pragma once

#include <QByteArray>
#include <QString>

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

// A text to speak, parsed once: plain text or the voice's XML, turned into SSML for
// espeak-ng, split into sentences so speech can restart at any of them.
class SpeechText
{
public:
    [[nodiscard]] static SpeechText fromPlain(const QString &text);
    // Nothing when the XML is not well-formed; `error` says where.
    [[nodiscard]] static std::optional<SpeechText> fromXml(const QString &text, QString *error);

    // SSML from the start of `sentence` to the end, with the elements open there opened
    // again. `origins` gets one entry per code point of the result.
    [[nodiscard]] QByteArray ssml(int sentence, std::vector<TextOrigin> *origins) const;

    [[nodiscard]] int sentenceCount() const { return int(m_sentences.size()); }
    // The sentence holding the given position of the original text.
    [[nodiscard]] int sentenceAt(int position) const;
    [[nodiscard]] bool isEmpty() const;

private:
    struct Token
    {
        enum Kind { Text, Open, Close, Empty } kind = Text;
        QString text; // characters for Text, the SSML tag otherwise
        QString close; // the SSML end tag of an Open token
        std::vector<TextOrigin> origins; // per UTF-16 unit of `text` (Text only)
    };
    struct SentenceStart
    {
        size_t token = 0;
        qsizetype offset = 0;
        int position = 0; // in the original text
    };

    void findSentences();

    std::vector<Token> m_tokens;
    std::vector<SentenceStart> m_sentences;
};

} // namespace orv::sapi5
