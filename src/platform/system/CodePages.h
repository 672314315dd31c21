#pragma once

#include <QByteArray>
#include <QString>

namespace orv::system {

// Bytes of a Windows code page (1252, 1251, 932, 10000, 65001, ...) as text; an unknown code
// page is read as 1252 and a byte that does not decode becomes U+FFFD. With `consumed` given, a
// character cut short at the end of the bytes is left for the next piece, and *consumed tells
// how many bytes were decoded.
[[nodiscard]] QString decodeCodePage(const QByteArray &bytes, int codePage,
                                     qsizetype *consumed = nullptr);

} // namespace orv::system
