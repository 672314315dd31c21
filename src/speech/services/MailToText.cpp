#include "MailToText.h"

#include "HtmlToText.h"
#include "TextDecoding.h"

#include <gmime/gmime.h>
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

// The body of a text part as lines; HTML is reduced to the text a reader hears.
QString textOfPart(GMimeObject *part)
{
    const TGCharPtr body(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
    const QString text = QString::fromUtf8(body.get());
    return isTextType(part, "html") ? HtmlToPlainText(text) : NormalizeLineBreaks(text);
}

void collectText(GMimeObject *part, QStringList &bodies);

// The alternative to read: the first plain-text one, else the first HTML one, else the
// first that holds any text at all.
void collectAlternative(GMimeMultipart *alternative, QStringList &bodies)
{
    const int count = g_mime_multipart_get_count(alternative);
    for (const char *subtype : { "plain", "html" }) {
        for (int i = 0; i < count; ++i) {
            GMimeObject *part = g_mime_multipart_get_part(alternative, i);
            if (GMIME_IS_TEXT_PART(part) && isTextType(part, subtype) && !isAttachment(part)) {
                bodies += textOfPart(part);
                return;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        QStringList found;
        collectText(g_mime_multipart_get_part(alternative, i), found);
        if (!found.isEmpty()) {
            bodies += found;
            return;
        }
    }
}

void collectText(GMimeObject *part, QStringList &bodies)
{
    if (GMIME_IS_MULTIPART(part)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(part);
        if (g_mime_content_type_is_type(g_mime_object_get_content_type(part), "multipart",
                                        "alternative")) {
            collectAlternative(multipart, bodies);
        } else {
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                collectText(g_mime_multipart_get_part(multipart, i), bodies);
        }
        return;
    }
    if (GMIME_IS_TEXT_PART(part) && isTextType(part, "*") && !isAttachment(part))
        bodies += textOfPart(part);
}

} // namespace

TConvertedText MailDataToText(const QByteArray &Mail)
{
    initMime();
    TGObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(Mail.constData(), std::size_t(Mail.size())));
    TGObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    TGObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    GMimeObject *top = message ? GMIME_OBJECT(message.get()) : nullptr;
    if (!top || g_mime_header_list_get_count(g_mime_object_get_header_list(top)) == 0)
        return { {}, u"The file is not a mail message"_s };

    const QString crlf = u"\r\n"_s;
    QString text = u"Subject: "_s + QString::fromUtf8(g_mime_message_get_subject(message.get()))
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
        collectText(body, bodies);
    for (const QString &body : std::as_const(bodies)) {
        if (!body.isEmpty())
            text += body + crlf;
    }
    return { text, {} };
}
