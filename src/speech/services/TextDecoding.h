#pragma once

#include <QByteArray>
#include <QString>

// Text of a file's bytes: by its byte-order mark (UTF-8, UTF-16 LE or BE), else UTF-8 when
// the bytes are valid UTF-8, else Windows-1252 so an old single-byte page still reads.
[[nodiscard]] QString DecodeTextBytes(const QByteArray &data);

// Bytes of a Windows code page (1252, 1251, 932, ...) as text; an unknown code page is
// read as 1252 and a byte that does not decode becomes U+FFFD.
[[nodiscard]] QString DecodeCodePage(const QByteArray &data, int codePage);

// Every line break (CR LF, LF or CR) made CR LF; a final line break is dropped.
[[nodiscard]] QString NormalizeLineBreaks(const QString &text);
