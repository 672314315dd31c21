#include "RtfToText.h"

#include "CodePages.h"
#include "VxCancel.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Groups whose contents are never part of the text a reader sees.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names = {
        "fonttbl",    "colortbl",     "stylesheet", "info",
        "pict",       "objdata",      "objclass",   "header",
        "headerl",    "headerr",      "headerf",    "footer",
        "footerl",    "footerr",      "footerf",    "footnote",
        "annotation", "fldinst",      "themedata",  "colorschememapping",
        "datastore",  "latentstyles", "listtable",  "listoverridetable",
        "rsidtbl",    "generator",    "xmlnstbl",   "mmathPr",
        "filetbl",    "revtbl",       "listtext",   "pntext",
        "pgdsctbl",   "fchars",       "lchars",
    };
    return names;
}

const QHash<QByteArray, char16_t> &characterWords()
{
    static const QHash<QByteArray, char16_t> words = {
        { "tab", u'\t' },           { "emdash", u'\u2014' },    { "endash", u'\u2013' },
        { "bullet", u'\u2022' },    { "lquote", u'\u2018' },    { "rquote", u'\u2019' },
        { "ldblquote", u'\u201C' }, { "rdblquote", u'\u201D' }, { "emspace", u' ' },
        { "enspace", u' ' },        { "qmspace", u' ' },
    };
    return words;
}

int codePageOfCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return documentCodePage;
    }
}

struct TGroupState
{
    bool skip = false;
    bool fontTable = false;
    int unicodeSkip = 1; // \ucN: replacement characters after each \uN
    int codePage = 1252;

    bool operator==(const TGroupState &) const = default;
};

// The states of the open groups. Real documents nest a few hundred groups at most, so
// only that many states are kept and deeper groups are merely counted: a hostile document
// of nested braces then costs no memory per brace. A state change inside an over-deep
// group stays in force until the depth falls back to the kept groups, which restore theirs:
// at worst the over-deep part itself, which only a document made to exhaust a reader has,
// is read in the wrong code page or with the wrong \uc count. Skipping is the exception,
// since a destination's contents must not leak into the text: the over-deep group that
// started it is remembered, and the skipping ends with that group.
class TGroupStack
{
public:
    [[nodiscard]] bool empty() const { return m_states.empty(); }

    // A group opens inside the one whose state is `state`.
    void push(const TGroupState &state)
    {
        if (m_states.size() < maxKeptDepth)
            m_states.push_back(state);
        else
            ++m_overDepth;
    }

    // The innermost group, whose state is `state`, closes: the state in force after it.
    [[nodiscard]] TGroupState pop(const TGroupState &state)
    {
        if (m_overDepth == 0) {
            const TGroupState outer = m_states.back();
            m_states.pop_back();
            return outer;
        }
        TGroupState outer = state;
        if (m_skipStartDepth == m_overDepth) {
            outer.skip = false; // skipping started in this group, so nothing outside it skips
            outer.fontTable = false;
            m_skipStartDepth = 0;
        }
        --m_overDepth;
        return outer;
    }

    // The innermost group, whose state is `state`, starts skipping its contents.
    void startSkipping(const TGroupState &state)
    {
        if (!state.skip && m_overDepth > 0)
            m_skipStartDepth = m_overDepth;
    }

private:
    static constexpr std::size_t maxKeptDepth = 1000;

    std::vector<TGroupState> m_states;
    qint64 m_overDepth = 0; // open groups beyond the kept ones
    qint64 m_skipStartDepth = 0; // the over-deep group that started skipping, or 0
};

// What \uN stands for: N is a signed 16-bit value; outside that range, or nothing
// (U+0000), it is no character.
std::optional<char16_t> unicodeUnit(qint64 param)
{
    if (param < -32768 || param > 65535)
        return u'\uFFFD';
    const auto unit = char16_t(param < 0 ? param + 65536 : param);
    if (unit == 0)
        return std::nullopt;
    return unit;
}

// Literal bytes are decoded a piece of this size at a time, so one long run of text is never
// handed to the decoder whole.
constexpr qsizetype bytesPiece = 64 * 1024;

class TRtfReader
{
public:
    TRtfReader(QByteArrayView data, const std::atomic<bool> *cancel)
        : m_data(data)
        , m_cancelled(cancel)
    { }

    // The text, each paragraph ended by "\n"; empty once cancelled.
    QString read()
    {
        while (m_pos < m_data.size() && !m_finished) {
            if (m_cancelled(m_pos - m_checked)) // one step may pass over many bytes (\bin)
                return {};
            m_checked = m_pos;
            const char c = m_data[m_pos++];
            switch (c) {
            case '{':
                m_stack.push(m_state);
                m_pendingSkip = 0;
                break;
            case '}':
                endGroup();
                break;
            case '\\':
                controlWord();
                break;
            case '\r':
            case '\n':
                break;
            default:
                byte(c);
            }
        }
        flushBytes();
        return m_text;
    }

private:
    void endGroup()
    {
        flushBytes();
        m_pendingSkip = 0;
        if (m_stack.empty()) {
            m_finished = true; // a brace past the document's own end
            return;
        }
        m_state = m_stack.pop(m_state);
        if (m_stack.empty())
            m_finished = true;
    }

    // Literal bytes and \'hh are collected and decoded together, so a double-byte code
    // page gets its lead and trail bytes as one character.
    void byte(char c)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (m_state.skip || c == '\0') // a NUL is no text in any code page
            return;
        if (m_state.codePage != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = m_state.codePage;
        m_bytes += c;
        if (m_bytes.size() >= bytesPiece) {
            // A character cut at the piece's end waits for the rest of its bytes.
            qsizetype consumed = 0;
            m_text += orv::system::decodeCodePage(m_bytes, m_bytesCodePage, &consumed);
            m_bytes.remove(0, consumed);
        }
    }

    void flushBytes()
    {
        if (!m_bytes.isEmpty())
            m_text += orv::system::decodeCodePage(m_bytes, m_bytesCodePage);
        m_bytes.clear();
    }

    void text(QStringView s)
    {
        if (m_state.skip)
            return;
        flushBytes();
        m_text += s;
    }

    void controlWord()
    {
        if (m_pos >= m_data.size())
            return;
        const char first = m_data[m_pos];
        if (!isAsciiLetter(first)) {
            ++m_pos;
            controlSymbol(first);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && isAsciiLetter(m_data[m_pos]) && m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_data.sliced(start, m_pos - start).toByteArray();
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        if (m_pos < m_data.size() && m_data[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        for (qsizetype digits = 0; m_pos < m_data.size() && isAsciiDigit(m_data[m_pos]); ++m_pos) {
            if (digits % CancelStride == 0 && m_cancelled.Now())
                return; // the reading loop ends at its next step
            if (++digits <= 10)
                param = param * 10 + (m_data[m_pos] - '0');
            hasParam = true;
        }
        if (negative)
            param = -param;
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos;
        applyWord(word, hasParam, param);
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\'': {
            const QByteArrayView hex
                = m_data.sliced(m_pos, std::min<qsizetype>(2, m_data.size() - m_pos));
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            if (ok && hex.size() == 2) {
                m_pos += 2;
                byte(char(value));
            }
            return;
        }
        case '*':
            m_stack.startSkipping(m_state);
            m_state.skip = true;
            return;
        case '\\':
        case '{':
        case '}':
            byte(c);
            return;
        }
        if (countsAsSkipped())
            return;
        switch (c) {
        case '~':
            text(u"\u00A0");
            break;
        case '_':
            text(u"-");
            break;
        case '\r':
        case '\n':
            text(u"\n");
            break;
        default: // \- (optional hyphen) and formula symbols add nothing
            break;
        }
    }

    // A control word or symbol standing where a \uN replacement is expected is that
    // replacement.
    bool countsAsSkipped()
    {
        if (m_pendingSkip <= 0)
            return false;
        --m_pendingSkip;
        return true;
    }

    void applyWord(const QByteArray &word, bool hasParam, qint64 param)
    {
        if (word == "bin") {
            m_pos += std::clamp<qint64>(param, 0, m_data.size() - m_pos);
            return;
        }
        if (skippedDestinations().contains(word)) {
            m_stack.startSkipping(m_state);
            m_state.skip = true;
            m_state.fontTable = word == "fonttbl";
            return;
        }
        if (m_state.fontTable) {
            fontTableWord(word, param);
            return;
        }
        if (word == "u" && hasParam) {
            if (const std::optional<char16_t> unit = unicodeUnit(param); unit && !m_state.skip)
                text(QStringView(&*unit, 1));
            m_pendingSkip = m_state.unicodeSkip;
            return;
        }
        if (countsAsSkipped())
            return;
        if (word == "uc") {
            m_state.unicodeSkip = int(std::clamp<qint64>(param, 0, 16));
        } else if (word == "ansicpg") {
            m_documentCodePage = int(param);
            m_state.codePage = m_documentCodePage;
        } else if (word == "mac" || word == "pc" || word == "pca") {
            m_documentCodePage = word == "mac" ? 10000 : word == "pc" ? 437 : 850;
            m_state.codePage = m_documentCodePage;
        } else if (word == "f" || word == "deff") {
            m_state.codePage = m_fontCodePages.value(int(param), m_documentCodePage);
        } else if (word == "par" || word == "line") {
            text(u"\n");
        } else if (word == "cell" || word == "nestcell") {
            text(u"\t");
        } else if (word == "row" || word == "nestrow") {
            flushBytes();
            if (!m_state.skip && m_text.endsWith(u'\t'))
                m_text.chop(1);
            text(u"\n");
        } else if (const auto it = characterWords().constFind(word);
                   it != characterWords().cend()) {
            text(QStringView(&it.value(), 1));
        }
    }

    void fontTableWord(const QByteArray &word, qint64 param)
    {
        if (word == "f")
            m_fontNumber = int(param);
        else if (word == "fcharset")
            m_fontCodePages.insert(m_fontNumber, codePageOfCharset(int(param), m_documentCodePage));
        else if (word == "cpg")
            m_fontCodePages.insert(m_fontNumber, int(param));
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

    const QByteArrayView m_data;
    qsizetype m_pos = 0;
    TCancelCheck m_cancelled;
    qsizetype m_checked = 0; // where the work was last counted
    bool m_finished = false;
    TGroupState m_state;
    TGroupStack m_stack;
    int m_pendingSkip = 0;
    int m_documentCodePage = 1252;
    int m_fontNumber = 0;
    QHash<int, int> m_fontCodePages;
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    QString m_text;
};

} // namespace

TConvertedText RtfDataToText(const QByteArray &Rtf, const std::atomic<bool> *Cancel)
{
    const QByteArrayView rtf = QByteArrayView(Rtf).trimmed();
    if (!rtf.startsWith("{\\rtf"))
        return { {}, u"The file is not a rich-text document"_s };
    const QString text = TRtfReader(rtf, Cancel).read();
    if (IsCancelled(Cancel))
        return CancelledConversion();
    return { CrLfLines(text, Cancel), {} };
}
