#pragma once

#include <QString>
#include <QVariant>

// Formats with the run-time library's rules: "%[index:][-][width][.prec]type" with the types
// d, u, x, s, f, g, e, n and "%%". Returns false (and leaves Result untouched) when the format
// is malformed or an argument is missing or of the wrong kind.
[[nodiscard]] bool TryFormat(const QString &Fmt, const QVariantList &Args, QString &Result);

template<typename... A> [[nodiscard]] QVariantList FormatArgs(const A &...Args)
{
    return QVariantList { QVariant::fromValue(Args)... };
}
