/*
 * Decodes bytes of a numbered code page to a QString through iconv. The number is mapped to an
 * iconv name, with CP1252 as the fallback and Latin-1 when iconv opens neither.
 */
#include "CodePages.h"

#include <cerrno>
#include <iconv.h>

namespace orv::system {

namespace {

QByteArray iconvName(int codePage)
{
    switch (codePage) {
    case 10000:
        return "MACINTOSH";
    case 65001:
        return "UTF-8";
    default:
        // Other numbers become CP followed by the number, e.g. 1251 gives CP1251.
        return "CP" + QByteArray::number(codePage);
    }
}

} // namespace

QString decodeCodePage(const QByteArray &bytes, int codePage, qsizetype *consumed)
{
    if (consumed)
        *consumed = bytes.size();
    iconv_t cd = iconv_open("UTF-8", iconvName(codePage).constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open("UTF-8", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);

    QByteArray out;
    // iconv takes a non-const input pointer, hence the copy.
    QByteArray input = bytes;
    char *in = input.data();
    std::size_t inLeft = std::size_t(input.size());
    QByteArray buffer(4096, Qt::Uninitialized);
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        std::size_t outLeft = std::size_t(buffer.size());
        // E2BIG only means the 4096-byte buffer filled; its output is kept and the loop goes on.
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.constData(), buffer.size() - qsizetype(outLeft));
        // EINVAL marks a character cut off at the end; with consumed given, that character is left
        // unread and *consumed counts only the decoded bytes.
        if (rc == std::size_t(-1) && errno == EINVAL && consumed) {
            *consumed = bytes.size() - qsizetype(inLeft);
            break;
        }
        // Any other failure, including a cut character when consumed is null, becomes U+FFFD for
        // one byte, and the conversion state is reset.
        if (rc == std::size_t(-1) && errno != E2BIG) {
            // An undefined byte or a lead byte without its trail byte.
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

} // namespace orv::system
