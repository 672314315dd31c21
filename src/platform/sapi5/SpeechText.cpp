/*
 * Turns plain text, the voice's XML, or spoken runs into a list of tokens, finds sentence starts
 * in them on demand, and writes SSML for a span of sentences together with an OriginMap that ties
 * each written code point back to the given text. Tokens are text slices, the characters of an
 * entity or a replaced run, or SSML open, close and empty tags. fromXml fills the tokens in one
 * pass with XmlReader, and convert maps each element. A runs text instead gets its tokens from
 * takeRuns while findSentences advances its saved SentenceScan. sentenceAt, pieceEnd, forgetBefore
 * and ssml all call findSentences before they index sentences, and forgetBefore drops leading
 * tokens and sentences while indexes keep counting from the start.
 */
#include "SpeechText.h"

#include "TextScan.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orv::sapi5 {

namespace {

// Letters, digits and "_-.:" may continue a name; name() separately requires a letter or
// underscore first.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':';
}

QString escapeAttribute(const QString &value)
{
    return value.toHtmlEscaped();
}

constexpr qlonglong MaxSilenceMs = 60 * 1000;

// A text without stops (a list, a poem, a log) still comes in sentences: one that has run this
// long ends at its next line break, so that no piece of speech holds the whole text; one with
// no line break either ends at its next blank once longer, and one with no blank (a word the
// corrections made endless) where it is once longest.
constexpr int LongSentence = 2000;
constexpr int LongerSentence = 3000;
constexpr int LongestSentence = 4000;

// SAPI rates and pitches run -10..10; espeak-ng takes percentages.
QString ratePercent(const QString &value)
{
    // 100 times 3 to the power rate/10: -10 gives 33%, 0 gives 100%, 10 gives 300%, and 5 gives
    // lround(173.2) = 173%. A value that is not a number reads as 0, which gives 100%.
    const int rate = std::clamp(value.toInt(), -10, 10);
    return QString::number(std::lround(100.0 * std::pow(3.0, rate / 10.0))) + u'%';
}

QString pitchPercent(const QString &value)
{
    const int pitch = std::clamp(value.toInt(), -10, 10);
    // 5% per step, with a "+" only for zero or above because a negative number brings its own
    // sign: 4 gives "+20%", -3 gives "-15%", and 0 gives "+0%".
    return (pitch >= 0 ? u"+"_s : QString()) + QString::number(pitch * 5) + u'%';
}

// The voice's XML elements and what espeak-ng's SSML makes of them; an element without an
// SSML form keeps its content and loses its tag.
struct Element
{
    // Empty when the element has no SSML form; fromXml then writes no token for it.
    QString open;
    QString close;
    // Set for silence and bookmark, which become self-closing SSML whatever form the source
    // element had.
    bool empty = false;
};

// Tag names are compared in lower case, and attribute keys arrive already lowercased from
// XmlReader::attributes. For volume, rate and pitch, selfClosing is passed through, so "<rate
// speed='3'/>" becomes a lone Empty prosody tag.
Element convert(const QString &name, const QHash<QString, QString> &attributes, bool selfClosing)
{
    const QString tag = name.toLower();
    const auto attribute = [&](const QString &key) { return attributes.value(key); };
    // Volume without a level attribute falls through to the last return and loses its tag.
    if (tag == u"volume"_s && attributes.contains(u"level"_s))
        return { u"<prosody volume=\"%1\">"_s.arg(
                     std::clamp(attribute(u"level"_s).toInt(), 0, 100)),
                 u"</prosody>"_s, selfClosing };
    if (tag == u"rate"_s) {
        // An absolute value wins over a relative one. With neither present the empty string reads
        // as 0, which is the default rate.
        const QString value
            = attributes.contains(u"absspeed"_s) ? attribute(u"absspeed"_s) : attribute(u"speed"_s);
        return { u"<prosody rate=\"%1\">"_s.arg(ratePercent(value)), u"</prosody>"_s, selfClosing };
    }
    if (tag == u"pitch"_s) {
        const QString value = attributes.contains(u"absmiddle"_s) ? attribute(u"absmiddle"_s)
                                                                  : attribute(u"middle"_s);
        return { u"<prosody pitch=\"%1\">"_s.arg(pitchPercent(value)), u"</prosody>"_s,
                 selfClosing };
    }
    if (tag == u"emph"_s)
        return { u"<emphasis>"_s, u"</emphasis>"_s, selfClosing };
    if (tag == u"spell"_s)
        return { u"<say-as interpret-as=\"characters\">"_s, u"</say-as>"_s, selfClosing };
    // A pause of at most a minute: a longer one would write silence to a file for days.
    if (tag == u"silence"_s)
        return { u"<break time=\"%1ms\"/>"_s.arg(
                     std::clamp(attribute(u"msec"_s).toLongLong(), 0LL, MaxSilenceMs)),
                 QString(), true };
    // The mark name is HTML-escaped because it goes inside a double-quoted attribute.
    if (tag == u"bookmark"_s)
        return { u"<mark name=\"%1\"/>"_s.arg(escapeAttribute(attribute(u"mark"_s))), QString(),
                 true };
    // Unknown elements keep their content: open is empty, so fromXml emits no tag but still tracks
    // the element so its end tag can be matched.
    return { QString(), QString(), selfClosing };
}

// A small, strict reader of the voice's XML: elements, attributes in quotes, the five
// predefined entities and numeric references, comments and processing instructions.
class XmlReader
{
public:
    // Only a reference to the text is kept, so the text must outlive the reader; fromXml passes
    // its own parameter.
    explicit XmlReader(const QString &text)
        : m_text(text)
    { }

    // Set by fail and copied out by fromXml when parsing stops.
    QString error;

    [[nodiscard]] bool atEnd() const { return m_pos >= m_text.size(); }
    [[nodiscard]] int pos() const { return int(m_pos); }
    [[nodiscard]] QChar peek(qsizetype ahead = 0) const
    {
        // Past the end this returns a null QChar, so checks such as peek() != '=' fail cleanly at
        // the end of the text.
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }
    void advance(qsizetype count = 1) { m_pos += count; }
    [[nodiscard]] bool startsWith(QStringView what) const
    {
        return QStringView(m_text).mid(m_pos).startsWith(what);
    }

    bool fail(const QString &what)
    {
        // The position is counted in UTF-16 units from the start of the text.
        error = u"Malformed XML at character %1: %2"_s.arg(m_pos).arg(what);
        // Returns false so that callers can write "return fail(...)".
        return false;
    }

    // Reads "&...;" at the current position into `decoded`.
    bool entity(QString *decoded)
    {
        const qsizetype end = m_text.indexOf(u';', m_pos);
        // The ";" must lie within 12 units of the "&". For example, "&#x1F600;" has its ";" 8
        // units after the "&".
        if (end < 0 || end - m_pos > 12)
            return fail(u"a \"&\" that starts no entity"_s);
        const QStringView name = QStringView(m_text).mid(m_pos + 1, end - m_pos - 1);
        static const QHash<QString, QString> named { { u"amp"_s, u"&"_s },
                                                     { u"lt"_s, u"<"_s },
                                                     { u"gt"_s, u">"_s },
                                                     { u"quot"_s, u"\""_s },
                                                     { u"apos"_s, u"'"_s } };
        if (name.startsWith(u'#')) {
            bool ok = false;
            // Only a lowercase "#x" selects hex. "#X41" is read as decimal "X41", which fails.
            const uint code = name.startsWith(u"#x"_s) ? name.mid(2).toUInt(&ok, 16)
                                                       : name.mid(1).toUInt(&ok, 10);
            // Zero, values beyond Unicode, and lone surrogate code points are refused, so every
            // decoded reference is one whole character.
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return fail(u"a bad character reference"_s);
            // fromUcs4 writes a code point above 0xFFFF as a surrogate pair, so the decoded string
            // may be two units long.
            const char32_t c = code;
            *decoded = QString::fromUcs4(&c, 1);
        } else if (const auto it = named.constFind(name.toString()); it != named.cend()) {
            *decoded = *it;
        } else {
            return fail(u"an unknown entity"_s);
        }
        // Moves past the ";".
        m_pos = end + 1;
        return true;
    }

    // Consumes nothing when it fails.
    bool name(QString *out)
    {
        const qsizetype start = m_pos;
        if (!peek().isLetter() && peek() != u'_')
            return fail(u"a tag without a name"_s);
        while (!atEnd() && isNameChar(peek()))
            advance();
        *out = m_text.mid(start, m_pos - start);
        return true;
    }

    void skipSpace()
    {
        while (!atEnd() && peek().isSpace())
            advance();
    }

    // Reads attributes up to ">" or "/>" and leaves that terminator unread for fromXml. Values may
    // be single- or double-quoted, and their entities are decoded.
    bool attributes(QHash<QString, QString> *out)
    {
        for (;;) {
            skipSpace();
            if (atEnd())
                return fail(u"an unfinished tag"_s);
            if (peek() == u'>' || (peek() == u'/' && peek(1) == u'>'))
                return true;
            QString key;
            if (!name(&key))
                return false;
            skipSpace();
            if (peek() != u'=')
                return fail(u"an attribute without a value"_s);
            advance();
            skipSpace();
            const QChar quote = peek();
            if (quote != u'"' && quote != u'\'')
                return fail(u"an attribute value without quotes"_s);
            advance();
            QString value;
            while (!atEnd() && peek() != quote) {
                if (peek() == u'<')
                    return fail(u"a \"<\" inside an attribute value"_s);
                if (peek() == u'&') {
                    QString decoded;
                    if (!entity(&decoded))
                        return false;
                    value += decoded;
                } else {
                    value += peek();
                    advance();
                }
            }
            if (atEnd())
                return fail(u"an unfinished attribute value"_s);
            advance();
            // Keys are compared lowercased, so "Level" and "level" in one tag count as repeated.
            if (out->contains(key.toLower()))
                return fail(u"a repeated attribute"_s);
            out->insert(key.toLower(), value);
        }
    }

    // Moves to the next "<", "&" or ">": over all of a plain text at once.
    void skipText() { m_pos = orv::system::FindInBlocks(m_text, m_pos, orv::system::IsMarkupChar); }

    // Skips past the terminator and discards everything in between; comments and processing
    // instructions produce no tokens.
    bool skipUntil(QStringView end)
    {
        const qsizetype found = m_text.indexOf(end, m_pos);
        if (found < 0)
            return fail(u"an unfinished comment or instruction"_s);
        m_pos = found + end.size();
        return true;
    }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

// A count of zero or less adds nothing. A new run is merged into the last one when both have the
// same step and width and both are markup, or both are text with a positive step that continues
// the last origin. For example, a run at origin 10 with 5 code points of step 1 takes a following
// run at origin 15 and grows to 10. Runs of step 0 never merge.
void OriginMap::add(int count, int origin, int step, int width)
{
    if (count <= 0)
        return;
    if (!m_runs.empty()) {
        Run &last = m_runs.back();
        const bool sameKind
            = last.step == step && last.width == width && (origin < 0) == (last.origin < 0);
        if (sameKind && (origin < 0 || (step > 0 && last.origin + last.count * step == origin))) {
            last.count += count;
            m_size += count;
            return;
        }
    }
    // first is the running size, so runs stay sorted by first, which at() relies on.
    m_runs.push_back({ m_size, count, origin, step, width });
    m_size += count;
}

// upper_bound finds the first run that starts after codePoint, and the run before it may hold it.
// With markup covering code points 0..6 and text at origin 0, step 1, from 7, at(10) gives start 0
// + 3 = 3 and returns {3, 4}. Markup and positions past the end give {-1, -1}.
TextOrigin OriginMap::at(int codePoint) const
{
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), codePoint,
                               [](int index, const Run &run) { return index < run.first; });
    if (it == m_runs.begin())
        return {};
    --it;
    if (codePoint >= it->first + it->count || it->origin < 0)
        return {};
    const int start = it->origin + (codePoint - it->first) * it->step;
    return { start, start + it->width };
}

void OriginMap::clear()
{
    m_runs.clear();
    m_size = 0;
}

SpeechText SpeechText::fromPlain(const QString &text)
{
    SpeechText result;
    result.m_source = text;
    // One Text token without markup, so textOf reads the whole source.
    result.m_tokens.push_back({ Token::Text, {}, {}, 0, int(text.size()) });
    return result;
}

// Starts with no tokens; takeRuns adds them as sentences are asked for. Runs that are not replaced
// are read as slices of the runs' source, kept here.
SpeechText SpeechText::fromRuns(std::shared_ptr<orv::system::SpokenRuns> runs)
{
    SpeechText result;
    result.m_source = runs->source();
    result.m_runs = std::move(runs);
    return result;
}

// Takes batches until at least one token is added. The stop flag is checked before each batch. A
// replaced run stores its replacement as markup, so textOf reads the replacement and originOf maps
// each of its characters to the whole run. spoken records where the token starts in the heard
// text, which m_spokenEnd advances.
bool SpeechText::takeRuns() const
{
    if (!m_runs)
        return false;
    // Runs that are heard as nothing make no token: at least one is taken, or none is left.
    const size_t before = m_tokens.size();
    std::vector<orv::system::SpokenRuns::Run> runs;
    while (m_tokens.size() == before) {
        runs.clear();
        if ((m_stop && m_stop->load()) || !m_runs->next(runs))
            return false;
        for (orv::system::SpokenRuns::Run &run : runs) {
            const qsizetype heard = run.replaced ? run.replacement.size() : run.length;
            if (heard == 0)
                continue;
            m_tokens.push_back({ Token::Text,
                                 run.replaced ? std::move(run.replacement) : QString(),
                                 {},
                                 int(run.start),
                                 int(run.length),
                                 m_spokenEnd });
            m_spokenEnd += heard;
        }
    }
    return true;
}

// Tokens are pushed in document order. open is a stack of element names and SSML end tags, and an
// end tag must match the innermost name regardless of case.
std::optional<SpeechText> SpeechText::fromXml(const QString &text, QString *error)
{
    SpeechText result;
    result.m_source = text;
    XmlReader reader(text);
    std::vector<std::pair<QString, QString>> open; // name, SSML end tag (may be empty)
    const auto failed = [&]() -> std::optional<SpeechText> {
        if (error)
            *error = reader.error;
        return std::nullopt;
    };
    while (!reader.atEnd()) {
        const int start = reader.pos();
        if (reader.peek() == u'&') {
            QString decoded;
            if (!reader.entity(&decoded))
                return failed();
            // The token's markup holds the decoded characters, and start and length span the whole
            // "&...;" in the source.
            result.m_tokens.push_back({ Token::Text, decoded, {}, start, reader.pos() - start });
            continue;
        }
        if (reader.peek() == u'>') {
            reader.fail(u"a \">\" outside a tag"_s);
            return failed();
        }
        if (reader.peek() != u'<') {
            reader.skipText();
            result.m_tokens.push_back({ Token::Text, {}, {}, start, reader.pos() - start });
            continue;
        }
        if (reader.startsWith(u"<!--")) {
            if (!reader.skipUntil(u"-->"))
                return failed();
            continue;
        }
        if (reader.startsWith(u"<?")) {
            if (!reader.skipUntil(u"?>"))
                return failed();
            continue;
        }
        // Skips the "<" of a start or end tag.
        reader.advance();
        if (reader.peek() == u'/') {
            reader.advance();
            QString name;
            if (!reader.name(&name))
                return failed();
            reader.skipSpace();
            if (reader.peek() != u'>') {
                reader.fail(u"an unfinished end tag"_s);
                return failed();
            }
            reader.advance();
            if (open.empty() || open.back().first.compare(name, Qt::CaseInsensitive) != 0) {
                reader.fail(u"the end tag </%1> closes no open element"_s.arg(name));
                return failed();
            }
            if (!open.back().second.isEmpty())
                result.m_tokens.push_back({ Token::Close, open.back().second, {}, 0, 0 });
            open.pop_back();
            continue;
        }
        QString name;
        QHash<QString, QString> attributes;
        if (!reader.name(&name) || !reader.attributes(&attributes))
            return failed();
        const bool selfClosing = reader.peek() == u'/';
        // attributes() stopped at ">" or "/>"; the "/" case takes two characters.
        reader.advance(selfClosing ? 2 : 1);
        const Element element = convert(name, attributes, selfClosing);
        // Silence and bookmark never go on the stack, even when written with an end tag.
        if (element.empty || selfClosing) {
            if (!element.open.isEmpty())
                result.m_tokens.push_back({ Token::Empty, element.open, {}, 0, 0 });
            continue;
        }
        if (!element.open.isEmpty())
            result.m_tokens.push_back({ Token::Open, element.open, element.close, 0, 0 });
        // An element without an SSML form is still pushed, with an empty end tag, so its end tag
        // matches but writes nothing.
        open.emplace_back(name, element.open.isEmpty() ? QString() : element.close);
    }
    if (!open.empty()) {
        // Names the innermost element still open.
        reader.fail(u"the element <%1> is never closed"_s.arg(open.back().first));
        return failed();
    }
    return result;
}

// Returns an entity's or replaced run's characters when there are any, and otherwise the token's
// slice of the source.
QStringView SpeechText::textOf(const Token &token) const
{
    return token.markup.isEmpty() ? QStringView(m_source).mid(token.start, token.length)
                                  : QStringView(token.markup);
}

TextOrigin SpeechText::originOf(const Token &token, qsizetype i)
{
    // An entity's characters all come from the whole entity.
    if (!token.markup.isEmpty())
        return { token.start, token.start + token.length };
    // Index i is a UTF-16 offset within the token's own text.
    return { token.start + int(i), token.start + int(i) + 1 };
}

qint64 SpeechText::spokenAt(const Token &token, qsizetype i)
{
    // For plain and XML texts spoken is -1, so heard positions equal source positions.
    return token.spoken < 0 ? originOf(token, i).start : token.spoken + i;
}

// Resumes from m_scan and stops as soon as count sentences are known. The first non-space
// character starts sentence 0, because ended starts out true. A stop followed by a space ends a
// sentence, and closing quotes in between keep the stop pending. For example, "Hi. Yo" starts a
// new sentence at "Y", while "3.5" does not. Non-Text tokens are read as empty and passed over.
int SpeechText::findSentences(int count) const
{
    // Looks closely only at the few characters that can end a sentence.
    const auto isSpace = [](char16_t c) {
        // ASCII fast path: space and \t..\r are spaces, and other characters below 0x80 are not.
        return c <= 0x20 ? (c == u' ' || (c >= u'\t' && c <= u'\r'))
                         : c >= 0x80 && QChar::isSpace(c);
    };
    const auto isClosing = [](char16_t c) {
        return c == u'"' || c == u'\'' || c == u')' || c == u'\u201D' || c == u'\u2019';
    };
    SentenceScan &scan = m_scan;
    const size_t wanted = size_t(std::max(count, 0));
    while (!scan.done && sentenceEnd() < wanted) {
        if (scan.token >= tokenEnd() && !takeRuns()) {
            scan.done = true;
            break;
        }
        const Token &current = token(scan.token);
        const QStringView text = current.kind == Token::Text ? textOf(current) : QStringView();
        const char16_t *chars = text.utf16();
        qsizetype i = scan.offset;
        // Stops after each sentence found, so a long text is searched only as far as asked.
        const size_t found = sentenceEnd();
        // Sentence lengths count heard characters from the last sentence start found.
        const qint64 sentenceSpoken = m_sentences.empty() ? 0 : m_sentences.back().spoken;
        for (; i < text.size() && sentenceEnd() == found; ++i) {
            const char16_t c = chars[i];
            const qint64 heard = spokenAt(current, i) - sentenceSpoken;
            // After 4000 heard characters a sentence starts even at a non-space, but not at a low
            // surrogate, so a surrogate pair is never split.
            if (heard >= LongestSentence && !QChar::isLowSurrogate(c)) {
                scan.ended = true;
                scan.afterStop = false;
            } else if (scan.ended && isSpace(c)) {
                continue;
            }
            if (scan.ended) {
                m_sentences.push_back(
                    { scan.token, i, originOf(current, i).start, spokenAt(current, i) });
                scan.ended = false;
            }
            if (c == u'.' || c == u'!' || c == u'?') {
                scan.afterStop = true;
            } else if (scan.afterStop) {
                scan.ended = isSpace(c);
                scan.afterStop = isClosing(c);
            } else if (((c == u'\n' || c == u'\r') && heard > LongSentence)
                       || (heard > LongerSentence && isSpace(c))) {
                scan.ended = true;
            }
        }
        // The character that started a sentence has already been processed, so the scan resumes
        // just after it.
        scan.offset = i;
        if (i >= text.size()) {
            ++scan.token;
            scan.offset = 0;
        }
    }
    // An empty or all-space text still gets sentence 0 at the start, so callers always have one.
    if (scan.done && sentenceEnd() == 0)
        m_sentences.push_back({ 0, 0, 0, 0 });
    // The count includes forgotten sentences, since indexes count from the start of the text.
    return int(std::min(sentenceEnd(), wanted));
}

// Only sentences found so far are searched. With starts at 0, 10 and 25 and none forgotten,
// position 12 lands before index 2 and gives sentence 1. Positions before the first kept sentence
// give that sentence.
int SpeechText::sentenceAt(int position) const
{
    (void)findSentences(1);
    const auto after
        = std::upper_bound(m_sentences.cbegin() + 1, m_sentences.cend(), position,
                           [](int p, const SentenceStart &start) { return p < start.position; });
    return int(m_sentencesGone) + int(after - m_sentences.cbegin()) - 1;
}

int SpeechText::firstKept(int first) const
{
    // For example, first 5 with only 3 sentences gives 2; first 2 with 4 sentences forgotten gives
    // 4.
    return std::max(std::min(first, findSentences(first + 1) - 1), int(m_sentencesGone));
}

// Returns the exclusive end, and a piece always has at least one sentence. With chars 500 and
// sentence starts heard at 0, 200, 450 and 700, last grows to 3 because 700 is not below 500,
// giving [0, 3). At the end of the text it returns the sentence count.
int SpeechText::pieceEnd(int first, int chars) const
{
    first = firstKept(first);
    int last = first + 1;
    while (findSentences(last + 1) > last && sentence(last).spoken - sentence(first).spoken < chars)
        ++last;
    return last;
}

void SpeechText::forgetBefore(int sentence)
{
    // Applies only to runs texts. Nothing happens for a sentence already forgotten or one that
    // does not exist.
    if (!m_runs || sentence <= int(m_sentencesGone) || findSentences(sentence + 1) <= sentence)
        return;
    const size_t firstToken = this->sentence(sentence).token;
    m_sentences.erase(m_sentences.begin(),
                      m_sentences.begin() + qsizetype(size_t(sentence) - m_sentencesGone));
    m_sentencesGone = size_t(sentence);
    // The token holding the sentence start is kept, since the sentence may begin partway into it.
    m_tokens.erase(m_tokens.begin(), m_tokens.begin() + qsizetype(firstToken - m_tokensGone));
    m_tokensGone = firstToken;
}

QByteArray SpeechText::ssml(int first, int last, OriginMap *origins) const
{
    first = firstKept(first);
    // When sentence last does not exist, the piece runs to the end of the tokens.
    const bool toEnd = findSentences(last + 1) <= last;
    const SentenceStart from = sentence(first);
    const SentenceStart to = toEnd ? SentenceStart { tokenEnd(), 0, 0, 0 } : sentence(last);
    QByteArray out;
    origins->clear();
    const auto markup = [&](const QString &tag) {
        const QByteArray bytes = tag.toUtf8();
        out += bytes;
        // Markup code points map to no origin.
        origins->add(int(tag.toUcs4().size()), -1, 0, 0);
    };
    // Every code point written here stands for the same characters of the given text.
    const auto escaped = [&](QStringView written, TextOrigin origin) {
        out += written.toUtf8();
        origins->add(int(written.toUcs4().size()), origin.start, 0, origin.end - origin.start);
    };
    markup(u"<speak>"_s);
    // Elements open where the piece starts are opened again first; runs have none, and may
    // have many tokens before the piece.
    std::vector<const Token *> open;
    // Reopening elements applies only to XML texts, whose tokens are never forgotten.
    for (size_t t = 0; !m_runs && t < from.token; ++t) {
        if (token(t).kind == Token::Open)
            open.push_back(&token(t));
        else if (token(t).kind == Token::Close && !open.empty())
            open.pop_back();
    }
    for (const Token *token : open)
        markup(token->markup);
    for (size_t t = from.token; t < tokenEnd() && (toEnd || t <= to.token); ++t) {
        const Token &token = this->token(t);
        if (token.kind != Token::Text) {
            if (t == to.token)
                break;
            markup(token.markup);
            if (token.kind == Token::Open)
                open.push_back(&token);
            else if (token.kind == Token::Close && !open.empty())
                open.pop_back();
            continue;
        }
        const QStringView text = textOf(token);
        // Stops at the start of sentence last within its token.
        const qsizetype end = !toEnd && t == to.token ? to.offset : text.size();
        const bool entity = !token.markup.isEmpty();
        qsizetype i = t == from.token ? from.offset : 0;
        while (i < end) {
            // Plain characters go in runs; the few that need care one by one.
            qsizetype run = i;
            // The characters of an entity are written one at a time, so each maps to the whole
            // entity.
            while (run < end && !entity) {
                const QChar c = text.at(run);
                if (c == u'&' || c == u'<' || c == u'>' || c.isSurrogate()
                    || (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t'))
                    break;
                ++run;
            }
            if (run > i) {
                out += text.mid(i, run - i).toUtf8();
                origins->add(int(run - i), originOf(token, i).start, 1, 1);
                i = run;
                continue;
            }
            const QChar c = text.at(i);
            const TextOrigin origin = originOf(token, i);
            // A valid pair is one code point spanning two source units.
            if (c.isHighSurrogate() && i + 1 < end && text.at(i + 1).isLowSurrogate()) {
                out += text.mid(i, 2).toUtf8();
                origins->add(1, origin.start, 0, originOf(token, i + 1).end - origin.start);
                i += 2;
                continue;
            }
            // Each of the five code points of "&amp;" maps to the same origin through step 0.
            if (c == u'&')
                escaped(u"&amp;", origin);
            else if (c == u'<')
                escaped(u"&lt;", origin);
            else if (c == u'>')
                escaped(u"&gt;", origin);
            else if (c.isSurrogate()
                     || (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t'))
                escaped(u" ", origin); // not allowed in XML: heard as a pause, like a space
            else
                escaped(QStringView(&c, 1), origin);
            ++i;
        }
    }
    // Closes what is still open, innermost first.
    while (!open.empty()) {
        markup(open.back()->close);
        open.pop_back();
    }
    markup(u"</speak>"_s);
    return out;
}

} // namespace orv::sapi5
