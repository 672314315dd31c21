#pragma once

#include <QByteArray>
#include <QString>

// Bytes of a Windows code page (1252, 1251, 932, ...) as text; an unknown code page is
// read as 1252 and a byte that does not decode becomes U+FFFD.
[[nodiscard]] QString DecodeCodePage(const QByteArray &data, int codePage);

// Every line break (CR LF, LF or CR) made CR LF; a final line break is dropped.
[[nodiscard]] QString NormalizeLineBreaks(const QString &text);
