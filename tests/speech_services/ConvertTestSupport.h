/*
 * Shared helpers for the conversion tests: a gtest QString printer with escaped CR and LF, and
 * data paths.
 */
#pragma once

#include <QString>

#include <ostream>

// Readable failure messages for text comparisons.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toUtf8().replace("\r", "\\r").replace("\n", "\\n").toStdString() << '"';
}

inline QString ConvertDataFile(const char *name)
{
    return QString::fromUtf8(ORV_TEST_DATA_DIR "convert/") + QString::fromUtf8(name);
}
