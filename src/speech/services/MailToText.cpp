#include "MailToText.h"

#include "HtmlToText.h"
#include "TextDecoding.h"
#include "VxCancel.h"

#include <algorithm>
#include <cstring>
#include <gmime/gmime.h>
#include <iterator>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

struct TObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T> using TGObjectPtr = std::unique_ptr<T, TObjectUnref>;

struct TGFree
{
    void operator()(gpointer memory) const { g_free(memory); }
};
using TGCharPtr = std::unique_ptr<char, TGFree>;

struct TByteArrayFree
{
    void operator()(GByteArray *array) const { g_byte_array_free(array, TRUE); }
};
using TByteArrayPtr = std::unique_ptr<GByteArray, TByteArrayFree>;

// A memory stream whose reads and writes fail once the job's Cancel is set. The mail library
// parses a message, and decodes a part, a few kilobytes at a time through its streams, so these
// calls, which cannot be interrupted otherwise, end within that much work of a Cancel.
struct TCancellableStream
{
    GMimeStreamMem parent;
    const std::atomic<bool> *cancel;
};

struct TCancellableStreamClass
{
    GMimeStreamMemClass parent;
};

GMimeStreamClass *g_memStreamClass = nullptr;

ssize_t cancellableRead(GMimeStream *stream, char *buffer, size_t length)
{
    if (IsCancelled(reinterpret_cast<TCancellableStream *>(stream)->cancel))
        return -1;
    return g_memStreamClass->read(stream, buffer, length);
}

ssize_t cancellableWrite(GMimeStream *stream, const char *buffer, size_t length)
{
    if (IsCancelled(reinterpret_cast<TCancellableStream *>(stream)->cancel))
        return -1;
    return g_memStreamClass->write(stream, buffer, length);
}

void cancellableStreamClassInit(gpointer klass, gpointer)
{
    g_memStreamClass = GMIME_STREAM_CLASS(g_type_class_peek_parent(klass));
    GMimeStreamClass *streamClass = GMIME_STREAM_CLASS(klass);
    streamClass->read = cancellableRead;
    streamClass->write = cancellableWrite;
}

GType cancellableStreamType()
{
    static const GType type = g_type_register_static_simple(
        GMIME_TYPE_STREAM_MEM, "OrvCancellableStream", sizeof(TCancellableStreamClass),
        cancellableStreamClassInit, sizeof(TCancellableStream), nullptr, GTypeFlags(0));
    return type;
}

// A stream over `buffer`, which must outlive it.
TGObjectPtr<GMimeStream> cancellableStream(GByteArray *buffer, const std::atomic<bool> *cancel)
{
    auto *stream
        = static_cast<TCancellableStream *>(g_object_new(cancellableStreamType(), nullptr));
    stream->cancel = cancel;
    g_mime_stream_mem_set_byte_array(&stream->parent, buffer);
    return TGObjectPtr<GMimeStream>(GMIME_STREAM(stream));
}

// The bytes copied a piece at a time; null once cancelled.
TByteArrayPtr byteArrayOf(const QByteArray &bytes, const std::atomic<bool> *cancel)
{
    TByteArrayPtr array(g_byte_array_sized_new(guint(bytes.size())));
    for (qsizetype from = 0; from < bytes.size(); from += CancelStride) {
        if (IsCancelled(cancel))
            return nullptr;
        const qsizetype n = std::min(CancelStride, bytes.size() - from);
        g_byte_array_append(array.get(), reinterpret_cast<const guint8 *>(bytes.constData() + from),
                            guint(n));
    }
    return array;
}

void initMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

QString firstAddress(InternetAddressList *list)
{
    if (!list || internet_address_list_length(list) < 1)
        return {};
    const TGCharPtr text(
        internet_address_to_string(internet_address_list_get_address(list, 0), nullptr, FALSE));
    return QString::fromUtf8(text.get());
}

bool isAttachment(GMimeObject *part)
{
    const char *disposition = g_mime_object_get_disposition(part);
    return disposition && g_ascii_strcasecmp(disposition, GMIME_DISPOSITION_ATTACHMENT) == 0;
}

bool isTextType(GMimeObject *part, const char *subtype)
{
    GMimeContentType *type = g_mime_object_get_content_type(part);
    return type && g_mime_content_type_is_type(type, "text", subtype);
}

// The body of a text part as text, its transfer encoding undone and its character set made
// UTF-8 as the library's own text of a part is, up to its first NUL; decoded a few kilobytes at
// a time into a stream that stops once cancelled.
QString decodedBody(GMimeObject *part, const std::atomic<bool> *cancel)
{
    GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(part));
    if (!content)
        return {};
    const TByteArrayPtr buffer(g_byte_array_new());
    {
        const TGObjectPtr<GMimeStream> stream = cancellableStream(buffer.get(), cancel);
        const char *charset = g_mime_object_get_content_type_parameter(part, "charset");
        const TGObjectPtr<GMimeFilter> filter(charset ? g_mime_filter_charset_new(charset, "utf-8")
                                                      : nullptr);
        if (filter) {
            const TGObjectPtr<GMimeStream> filtered(g_mime_stream_filter_new(stream.get()));
            g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter.get());
            g_mime_data_wrapper_write_to_stream(content, filtered.get());
            g_mime_stream_flush(filtered.get());
        } else {
            g_mime_data_wrapper_write_to_stream(content, stream.get());
        }
    }
    if (IsCancelled(cancel))
        return {};
    const auto *data = reinterpret_cast<const char *>(buffer->data);
    const auto size = qsizetype(buffer->len);
    const void *nul = size > 0 ? std::memchr(data, 0, std::size_t(size)) : nullptr;
    return Utf8ToText(QByteArrayView(data, nul ? static_cast<const char *>(nul) - data : size),
                      cancel);
}

// The body of a text part as lines; HTML is reduced to the text a reader hears.
QString textOfPart(GMimeObject *part, const std::atomic<bool> *cancel)
{
    const QString text = decodedBody(part, cancel);
    return isTextType(part, "html") ? HtmlToPlainText(text, cancel)
                                    : NormalizeLineBreaks(text, cancel);
}

void collectText(GMimeObject *part, QStringList &bodies, const std::atomic<bool> *cancel);

// The alternative to read: the first plain-text one, else the first HTML one, else the
// first that holds any text at all.
void collectAlternative(GMimeMultipart *alternative, QStringList &bodies,
                        const std::atomic<bool> *cancel)
{
    const int count = g_mime_multipart_get_count(alternative);
    for (const char *subtype : { "plain", "html" }) {
        for (int i = 0; i < count; ++i) {
            GMimeObject *part = g_mime_multipart_get_part(alternative, i);
            if (GMIME_IS_TEXT_PART(part) && isTextType(part, subtype) && !isAttachment(part)) {
                bodies += textOfPart(part, cancel);
                return;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        QStringList found;
        collectText(g_mime_multipart_get_part(alternative, i), found, cancel);
        if (!found.isEmpty()) {
            bodies += found;
            return;
        }
    }
}

void collectText(GMimeObject *part, QStringList &bodies, const std::atomic<bool> *cancel)
{
    if (IsCancelled(cancel))
        return;
    if (GMIME_IS_MULTIPART(part)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(part);
        if (g_mime_content_type_is_type(g_mime_object_get_content_type(part), "multipart",
                                        "alternative")) {
            collectAlternative(multipart, bodies, cancel);
        } else {
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                collectText(g_mime_multipart_get_part(multipart, i), bodies, cancel);
        }
        return;
    }
    if (GMIME_IS_TEXT_PART(part) && isTextType(part, "*") && !isAttachment(part))
        bodies += textOfPart(part, cancel);
}

// Where the colon after the name of the header field Line starts lies; -1 when the line starts
// none. Names are short: a long line without a colon near its start is no field.
qsizetype fieldColon(QByteArrayView Line)
{
    const qsizetype colon = Line.first(std::min<qsizetype>(Line.size(), 32)).indexOf(':');
    return colon > 0 ? colon : -1;
}

bool isField(QByteArrayView Line, QByteArrayView Name)
{
    const qsizetype colon = fieldColon(Line);
    return colon > 0 && Line.first(colon).trimmed().compare(Name, Qt::CaseInsensitive) == 0;
}

// The fields the mail library reads as address lists. It parses a group inside a group ("a:b:c:")
// one level deeper on the stack each time, and some tens of thousands of levels end the program.
bool isAddressField(QByteArrayView Line)
{
    static const QByteArrayView names[] = {
        "from",        "sender",        "reply-to",        "to",        "cc",        "bcc",
        "resent-from", "resent-sender", "resent-reply-to", "resent-to", "resent-cc", "resent-bcc"
    };
    return std::any_of(std::begin(names), std::end(names),
                       [&](QByteArrayView known) { return isField(Line, known); });
}

bool isBlank(char C)
{
    return C == ' ' || C == '\t';
}

// Where the line of Mail from From ends, its line break included.
qsizetype lineEnd(QByteArrayView Mail, qsizetype From)
{
    const qsizetype end = Mail.indexOf('\n', From);
    return end < 0 ? Mail.size() : end + 1;
}

// The mail with every address field that starts more groups than any real mail does left
// empty, so the library never nests deeply; everything else reaches it as it was. Any line
// that looks like such a field counts, in a part's headers too, with the lines that continue it.
// Empty once cancelled.
QByteArray withoutDeepAddressGroups(const QByteArray &Mail, const std::atomic<bool> *cancel)
{
    TCancelCheck cancelled(cancel);
    constexpr qsizetype MostGroupStarts = 100;
    QByteArray bounded;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < Mail.size();) {
        const qsizetype firstEnd = lineEnd(Mail, at);
        if (cancelled(firstEnd - at))
            return {};
        qsizetype end = firstEnd;
        if (!isAddressField(QByteArrayView(Mail).sliced(at, firstEnd - at))) {
            at = end;
            continue;
        }
        while (end < Mail.size() && isBlank(Mail[end]))
            end = lineEnd(Mail, end);
        const QByteArrayView field = QByteArrayView(Mail).sliced(at, end - at);
        if (field.count(':') - 1 > MostGroupStarts) {
            const qsizetype colon = field.indexOf(':');
            bounded += QByteArrayView(Mail).sliced(copied, at - copied);
            bounded += field.first(colon + 1);
            bounded += Mail.at(firstEnd - 2) == '\r' ? "\r\n" : "\n";
            copied = end;
        }
        at = end;
    }
    if (copied == 0)
        return Mail;
    return bounded + QByteArrayView(Mail).sliced(copied);
}

// A subject longer than this is decoded here, a piece at a time: the mail library holds some 25
// bytes for each byte of a subject while it decodes it, so a subject of tens of megabytes would
// take gigabytes.
constexpr qsizetype LongSubject = 64 * 1024;
constexpr qsizetype SubjectPiece = 16 * 1024;

// The raw value of the mail's own Subject field, when it is longer than LongSubject, taken out
// of Mail with the lines that continue it; a null array otherwise, Mail left as it was. Only
// the mail's own header, up to its first empty line, is looked at.
QByteArray takeLongSubject(QByteArray &Mail)
{
    for (qsizetype at = 0; at < Mail.size();) {
        qsizetype end = lineEnd(Mail, at);
        const QByteArrayView line = QByteArrayView(Mail).sliced(at, end - at);
        if (line == "\n" || line == "\r\n")
            break;
        while (end < Mail.size() && isBlank(Mail[end]))
            end = lineEnd(Mail, end);
        if (end - at > LongSubject && isField(line, "subject")) {
            const qsizetype value = at + fieldColon(line) + 1;
            const QByteArray raw = Mail.sliced(value, end - value);
            Mail.remove(at, end - at);
            return raw;
        }
        at = end;
    }
    return {};
}

// A subject's raw value decoded as the library decodes one: unfolded and trimmed, its encoded
// words and words of 8-bit characters decoded. It is cut into pieces at white space, which no
// encoded word holds; white space between two encoded words is left out, as the library does.
QString decodeLongSubject(QByteArray Raw, const std::atomic<bool> *cancel)
{
    Raw.replace("\r\n", "").replace('\n', "");
    Raw = Raw.trimmed();
    QString subject;
    for (qsizetype at = 0; at < Raw.size() && !IsCancelled(cancel);) {
        qsizetype end = std::min(at + SubjectPiece, Raw.size());
        while (end < Raw.size() && !isBlank(Raw[end]))
            ++end;
        qsizetype next = end;
        while (next < Raw.size() && isBlank(Raw[next]))
            ++next;
        const QByteArrayView before = QByteArrayView(Raw).sliced(at, end - at);
        const bool joined
            = before.endsWith("?=") && QByteArrayView(Raw).sliced(next).startsWith("=?");
        const QByteArray piece = Raw.sliced(at, (joined ? end : next) - at);
        const TGCharPtr decoded(g_mime_utils_header_decode_text(nullptr, piece.constData()));
        subject += QString::fromUtf8(decoded.get());
        at = next;
    }
    return subject;
}

} // namespace

TConvertedText MailDataToText(const QByteArray &Mail, const std::atomic<bool> *Cancel)
{
    initMime();
    QByteArray bounded = withoutDeepAddressGroups(Mail, Cancel);
    const QByteArray longSubject = takeLongSubject(bounded);
    // The bytes go first, so that the streams and parts made over them go before them.
    const TByteArrayPtr bytes = byteArrayOf(bounded, Cancel);
    if (IsCancelled(Cancel))
        return CancelledConversion();
    const TGObjectPtr<GMimeStream> stream = cancellableStream(bytes.get(), Cancel);
    TGObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    TGObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (IsCancelled(Cancel))
        return CancelledConversion();
    GMimeObject *top = message ? GMIME_OBJECT(message.get()) : nullptr;
    if (!top
        || (g_mime_header_list_get_count(g_mime_object_get_header_list(top)) == 0
            && longSubject.isNull()))
        return { {}, u"The file is not a mail message"_s };

    const QString crlf = u"\r\n"_s;
    QString text = u"Subject: "_s
        + (longSubject.isNull() ? QString::fromUtf8(g_mime_message_get_subject(message.get()))
                                : decodeLongSubject(longSubject, Cancel))
        + crlf + crlf;
    text += u"Sender: "_s + firstAddress(g_mime_message_get_from(message.get())) + crlf;
    const std::pair<const char16_t *, GMimeAddressType> lists[] = {
        { u"Recipients: ", GMIME_ADDRESS_TYPE_TO },
        { u"CC: ", GMIME_ADDRESS_TYPE_CC },
        { u"BCC: ", GMIME_ADDRESS_TYPE_BCC },
    };
    for (const auto &[label, type] : lists) {
        const QString address = firstAddress(g_mime_message_get_addresses(message.get(), type));
        if (!address.isEmpty())
            text += QString::fromUtf16(label) + address + crlf;
    }
    text += crlf + u"Content:"_s + crlf + crlf;

    QStringList bodies;
    if (GMimeObject *body = g_mime_message_get_mime_part(message.get()))
        collectText(body, bodies, Cancel);
    for (const QString &body : std::as_const(bodies)) {
        if (IsCancelled(Cancel))
            break;
        if (!body.isEmpty())
            text += body + crlf;
    }
    if (IsCancelled(Cancel))
        return CancelledConversion();
    return { text, {} };
}
