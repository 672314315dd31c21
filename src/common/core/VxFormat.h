#pragma once

#include <QString>
#include <QVariant>

#include <string>
#include <type_traits>

// Formats with the run-time library's rules: "%[index:][-][width][.prec]type" with the types
// d, u, x, s, f, g, e, n and "%%". Returns false (and leaves Result untouched) when the format
// is malformed or an argument is missing or of the wrong kind.
[[nodiscard]] bool TryFormat(const QString &Fmt, const QVariantList &Args, QString &Result);

// One format argument; byte strings are taken as UTF-8 text.
template<typename T> [[nodiscard]] QVariant FormatArg(const T &Arg)
{
    if constexpr (std::is_convertible_v<const T &, const char *>)
        return QString::fromUtf8(static_cast<const char *>(Arg));
    else if constexpr (std::is_same_v<T, std::string>)
        return QString::fromStdString(Arg);
    else
        return QVariant::fromValue(Arg);
}

template<typename... A> [[nodiscard]] QVariantList FormatArgs(const A &...Args)
{
    return QVariantList { FormatArg(Args)... };
}
