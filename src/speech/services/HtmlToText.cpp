#include "HtmlToText.h"

#include "VxCancel.h"
#include "VxTextFile.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Code points 160..255 in order, as HTML names them.
constexpr std::array<const char16_t *, 96> latin1Entities = {
    u"nbsp",   u"iexcl",  u"cent",   u"pound",  u"curren", u"yen",    u"brvbar", u"sect",
    u"uml",    u"copy",   u"ordf",   u"laquo",  u"not",    u"shy",    u"reg",    u"macr",
    u"deg",    u"plusmn", u"sup2",   u"sup3",   u"acute",  u"micro",  u"para",   u"middot",
    u"cedil",  u"sup1",   u"ordm",   u"raquo",  u"frac14", u"frac12", u"frac34", u"iquest",
    u"Agrave", u"Aacute", u"Acirc",  u"Atilde", u"Auml",   u"Aring",  u"AElig",  u"Ccedil",
    u"Egrave", u"Eacute", u"Ecirc",  u"Euml",   u"Igrave", u"Iacute", u"Icirc",  u"Iuml",
    u"ETH",    u"Ntilde", u"Ograve", u"Oacute", u"Ocirc",  u"Otilde", u"Ouml",   u"times",
    u"Oslash", u"Ugrave", u"Uacute", u"Ucirc",  u"Uuml",   u"Yacute", u"THORN",  u"szlig",
    u"agrave", u"aacute", u"acirc",  u"atilde", u"auml",   u"aring",  u"aelig",  u"ccedil",
    u"egrave", u"eacute", u"ecirc",  u"euml",   u"igrave", u"iacute", u"icirc",  u"iuml",
    u"eth",    u"ntilde", u"ograve", u"oacute", u"ocirc",  u"otilde", u"ouml",   u"divide",
    u"oslash", u"ugrave", u"uacute", u"ucirc",  u"uuml",   u"yacute", u"thorn",  u"yuml",
};

const QHash<QString, char32_t> &entityTable()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        for (std::size_t i = 0; i < latin1Entities.size(); ++i)
            t.insert(QString::fromUtf16(latin1Entities[i]), char32_t(160 + i));
        const std::pair<const char16_t *, char32_t> others[] = {
            { u"amp", U'&' },         { u"lt", U'<' },         { u"gt", U'>' },
            { u"quot", U'"' },        { u"apos", U'\'' },      { u"ndash", U'\u2013' },
            { u"mdash", U'\u2014' },  { u"lsquo", U'\u2018' }, { u"rsquo", U'\u2019' },
            { u"ldquo", U'\u201C' },  { u"rdquo", U'\u201D' }, { u"bull", U'\u2022' },
            { u"hellip", U'\u2026' }, { u"euro", U'\u20AC' },  { u"trade", U'\u2122' },
        };
        for (const auto &[name, code] : others)
            t.insert(QString::fromUtf16(name), code);
        return t;
    }();
    return table;
}

// The longest "&name;" decoded, counted after the "&".
constexpr qsizetype maxEntityLength = 12;

bool isValidCodePoint(qint64 code)
{
    return code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

// Separators that keep the words of neighbouring blocks apart where the page itself
// puts no white space between them ("a</td><td>b", "one<br>two").
enum class TSeparator { None, Space, Line };

TSeparator separatorOfTag(QStringView tag)
{
    // Longer than any name below: a tag name of any length is only counted this far.
    constexpr qsizetype longestName = 11;
    static const QStringList lineTags = {
        u"br"_s,         u"p"_s,       u"div"_s,     u"li"_s,      u"tr"_s,      u"h1"_s,
        u"h2"_s,         u"h3"_s,      u"h4"_s,      u"h5"_s,      u"h6"_s,      u"title"_s,
        u"ul"_s,         u"ol"_s,      u"dl"_s,      u"dt"_s,      u"dd"_s,      u"table"_s,
        u"blockquote"_s, u"pre"_s,     u"hr"_s,      u"section"_s, u"article"_s, u"header"_s,
        u"footer"_s,     u"caption"_s, u"address"_s, u"option"_s,  u"form"_s,
    };
    if (tag.startsWith(u'/'))
        tag = tag.mid(1);
    qsizetype n = 0;
    while (n < tag.size() && n < longestName && tag[n].isLetterOrNumber())
        ++n;
    const QString name = tag.left(n).toString().toLower();
    if (name == u"td"_s || name == u"th"_s)
        return TSeparator::Space;
    return lineTags.contains(name) ? TSeparator::Line : TSeparator::None;
}

// Name of the raw-text element (script or style) that `tag` opens, or empty.
QString rawTextElement(QStringView tag)
{
    for (const QString &name : { u"script"_s, u"style"_s }) {
        if (tag.startsWith(name, Qt::CaseInsensitive)
            && (tag.size() == name.size() || tag[name.size()].isSpace() || tag[name.size()] == u'/')
            && !tag.endsWith(u'/'))
            return name;
    }
    return {};
}

// Whether the "<" at `i` opens markup: a tag, an end tag, a comment or a declaration. Any
// other "<" ("a < b", "1<2") is text.
bool opensMarkup(QStringView src, qsizetype i)
{
    const auto isLetter = [&](qsizetype at) {
        return at < src.size() && src[at].unicode() < 0x80 && src[at].isLetter();
    };
    if (i + 1 >= src.size())
        return false;
    const QChar next = src[i + 1];
    return isLetter(i + 1) || next == u'!' || next == u'?' || (next == u'/' && isLetter(i + 2));
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The first `what` in src at or after `from`, looked for a piece at a time with Cancel looked at
// between pieces; -1 when there is none, or once the job is cancelled.
qsizetype findIn(QStringView src, QStringView what, qsizetype from, const std::atomic<bool> *cancel,
                 Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    while (from >= 0 && from <= src.size() - what.size()) {
        if (IsCancelled(cancel))
            return -1;
        // Pieces overlap by what.size() - 1, so a match across their border is found.
        const qsizetype end = std::min(src.size(), from + CancelStride + what.size() - 1);
        const qsizetype at = src.first(end).indexOf(what, from, cs);
        if (at >= 0)
            return at;
        from = end - what.size() + 1;
    }
    return -1;
}

qsizetype findIn(QStringView src, QChar what, qsizetype from, const std::atomic<bool> *cancel)
{
    return findIn(src, QStringView(&what, 1), from, cancel);
}

// The last `what` in src from `from` to `to`, both included, looked for as findIn does.
qsizetype findLastIn(QStringView src, QChar what, qsizetype from, qsizetype to,
                     const std::atomic<bool> *cancel)
{
    for (qsizetype end = to + 1; end > from;) {
        if (IsCancelled(cancel))
            return -1;
        const qsizetype start = std::max(from, end - CancelStride);
        const qsizetype at = src.sliced(start, end - start).lastIndexOf(what);
        if (at >= 0)
            return start + at;
        end = start;
    }
    return -1;
}

// Text between a ">" and the next "<", from the first ">" at or after "<body" (or the
// start of the text) on; a line break (CR LF, LF or CR) ends a line of text. Every index
// is checked against the end. Empty once cancelled.
QString extractText(const QString &text, const std::atomic<bool> *cancel)
{
    const qsizetype nul = findIn(text, QChar(0), 0, cancel);
    const qsizetype len = nul >= 0 ? nul : text.size();
    const QStringView src = QStringView(text).left(len);

    QString out;
    TSeparator pending = TSeparator::None;
    // A source line that holds only markup gives no line of text, so indented lists and
    // scripts between paragraphs leave no blank lines behind.
    bool lineHasText = false;
    bool lineHasTag = false;
    qsizetype i = qMax<qsizetype>(findIn(src, u"<body", 0, cancel, Qt::CaseInsensitive), 0);

    const auto handleTag = [&](qsizetype open, qsizetype close) {
        lineHasTag = true;
        const QStringView tag = src.mid(open + 1, close - open - 1);
        pending = qMax(pending, separatorOfTag(tag));
        const QString raw = rawTextElement(tag);
        if (raw.isEmpty())
            return close + 1;
        const qsizetype end
            = findIn(src, QString(u"</"_s + raw), close + 1, cancel, Qt::CaseInsensitive);
        return end < 0 ? len : end;
    };

    // Everything before the first ">" is markup or lies before the body.
    const qsizetype first = findIn(src, u'>', i, cancel);
    if (first < 0)
        return out;
    const qsizetype firstOpen = findLastIn(src, u'<', i, first, cancel);
    i = firstOpen >= i ? handleTag(firstOpen, first) : first + 1;

    TCancelCheck cancelled(cancel);
    qsizetype counted = i;
    while (i < len) {
        if (cancelled(i - counted))
            return {};
        counted = i;
        const QChar c = src[i];
        if (c == u'\r' || c == u'\n') {
            i += c == u'\r' && i + 1 < len && src[i + 1] == u'\n' ? 2 : 1;
            if (lineHasText || !lineHasTag)
                out += u"\r\n"_s;
            lineHasText = false;
            lineHasTag = false;
            continue;
        }
        if (c != u'<' || !opensMarkup(src, i)) {
            if (pending != TSeparator::None && !out.isEmpty() && !isBlank(out.back())
                && !isBlank(c))
                out += pending == TSeparator::Line ? u"\r\n"_s : u" "_s;
            pending = TSeparator::None;
            // The text up to the next line break or "<" is taken whole, a piece at a time.
            const qsizetype pieceEnd = std::min(len, i + CancelStride);
            qsizetype end = i + 1;
            while (end < pieceEnd && src[end] != u'<' && src[end] != u'\r' && src[end] != u'\n')
                ++end;
            const QStringView run = src.mid(i, end - i);
            lineHasText = lineHasText || !std::all_of(run.begin(), run.end(), isBlank);
            out += run;
            i = end;
            continue;
        }
        if (src.mid(i, 4) == u"<!--") {
            const qsizetype end = findIn(src, u"-->", i + 4, cancel);
            i = end < 0 ? len : end + 3;
            lineHasTag = true;
            continue;
        }
        const qsizetype close = findIn(src, u'>', i + 1, cancel);
        if (close < 0)
            break;
        i = handleTag(i, close);
    }
    return IsCancelled(cancel) ? QString() : out;
}

bool isControlOrSpace(QChar c)
{
    return c.unicode() <= u' ';
}

void trimControls(QString &s, const std::atomic<bool> *cancel)
{
    TCancelCheck cancelled(cancel);
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isControlOrSpace(s[from]) && !cancelled())
        ++from;
    while (to > from && isControlOrSpace(s[to - 1]) && !cancelled())
        --to;
    s.truncate(to);
    s.remove(0, from);
}

// Every "&nbsp;", in any letter case, made one space. Done in place, as the text only shrinks.
QString replaceNbsp(QString text, const std::atomic<bool> *cancel)
{
    QChar *const out = text.data();
    const QStringView src(text);
    qsizetype written = 0;
    for (qsizetype from = 0;;) {
        const qsizetype at = findIn(src, u"&nbsp;", from, cancel, Qt::CaseInsensitive);
        if (at < 0 && IsCancelled(cancel))
            return {};
        const qsizetype end = at < 0 ? src.size() : at;
        if (written == from) {
            written = end; // nothing removed yet: the text stays where it is
        } else {
            // What lies between moves down a piece at a time.
            for (qsizetype piece = from; piece < end; piece += CancelStride) {
                if (IsCancelled(cancel))
                    return {};
                const qsizetype n = std::min(CancelStride, end - piece);
                std::copy(out + piece, out + piece + n, out + written);
                written += n;
            }
        }
        if (at < 0)
            break;
        out[written++] = u' ';
        from = at + 6;
    }
    text.truncate(written);
    return text;
}

// One space for every run of spaces and tabs, none at either end of a line, and at most
// one blank line in a row. Done in place: the tidy text is never longer than what it was
// written from, so the writing never overtakes the reading, and a large page costs no
// second copy. Empty once cancelled.
QString tidyWhiteSpace(QString text, const std::atomic<bool> *cancel)
{
    QChar *const out = text.data();
    const QStringView src(text);
    TCancelCheck cancelled(cancel);
    qsizetype written = 0;
    bool lastBlank = true; // the last line kept is blank, or none is kept yet
    bool anyKept = false;
    for (qsizetype from = 0;;) {
        const qsizetype found = findIn(src, u"\r\n", from, cancel);
        if (found < 0 && IsCancelled(cancel))
            return {};
        const qsizetype end = found < 0 ? src.size() : found;
        const qsizetype lineStart = written;
        if (anyKept) { // the line break read just before this line
            out[written++] = u'\r';
            out[written++] = u'\n';
        }
        const qsizetype textStart = written;
        bool space = false;
        for (qsizetype i = from; i < end; ++i) {
            if (cancelled())
                return {};
            const QChar c = src[i];
            if (c == u' ' || c == u'\t' || c == QChar(0xA0) || c == u'\r' || c == u'\n') {
                space = true;
                continue;
            }
            if (space && written > textStart)
                out[written++] = u' ';
            space = false;
            out[written++] = c;
        }
        const bool blank = written == textStart;
        if (blank && lastBlank) {
            written = lineStart;
        } else {
            lastBlank = blank;
            anyKept = true;
        }
        if (found < 0)
            break;
        from = found + 2;
    }
    if (anyKept && lastBlank)
        written -= 2; // the blank line after the last line of text, with its line break
    text.truncate(written);
    return text;
}

} // namespace

// Done in place: a decoded entity is shorter than its name, so the writing never overtakes
// the reading.
QString DecodeHtmlEntities(QString Text, const std::atomic<bool> *Cancel)
{
    QChar *const out = Text.data();
    const QStringView src(Text);
    const auto &table = entityTable();
    TCancelCheck cancelled(Cancel);
    qsizetype written = 0;
    qsizetype i = 0;
    while (i < src.size()) {
        if (cancelled())
            return {};
        // Entities are short: the ";" is looked for only within reach, so a text of many
        // "&" costs no scan to a far ";" from each.
        qsizetype semi = -1;
        if (src[i] == u'&') {
            semi = src.mid(i + 1, maxEntityLength).indexOf(u';');
            if (semi >= 0)
                semi += i + 1;
        }
        if (semi < 0) {
            out[written++] = src[i++];
            continue;
        }
        const QStringView name = src.mid(i + 1, semi - i - 1);
        qint64 code = -1;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const qint64 n = name.mid(hex ? 2 : 1).toLongLong(&ok, hex ? 16 : 10);
            if (ok && name.mid(hex ? 2 : 1).front().isLetterOrNumber())
                code = isValidCodePoint(n) ? n : 0xFFFD;
        } else if (const auto it = table.constFind(name.toString()); it != table.cend()) {
            code = it.value();
        }
        if (code < 0) {
            out[written++] = src[i++];
            continue;
        }
        if (code != 0xAD) { // a soft hyphen is only a hint where a word may break
            for (const char16_t unit : QChar::fromUcs4(char32_t(code)))
                out[written++] = unit;
        }
        i = semi + 1;
    }
    Text.truncate(written);
    return Text;
}

QString HtmlToPlainText(const QString &Html, const std::atomic<bool> *Cancel)
{
    QString text = extractText(Html, Cancel);
    trimControls(text, Cancel);
    text = replaceNbsp(std::move(text), Cancel);
    return tidyWhiteSpace(DecodeHtmlEntities(std::move(text), Cancel), Cancel);
}

TConvertedText HtmlDataToText(const QByteArray &Html, const std::atomic<bool> *Cancel)
{
    QString text = HtmlToPlainText(DecodeTextBytes(Html, nullptr, Cancel), Cancel);
    if (IsCancelled(Cancel))
        return CancelledConversion();
    return { std::move(text), {} };
}
