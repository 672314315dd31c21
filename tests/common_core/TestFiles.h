/*
 * Test helpers that read a whole file, write one with truncation, and turn a string's UTF-16 code
 * units into raw bytes.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray ReadBytes(const QString &FileName)
{
    QFile file(FileName);
    /* An unopenable file gives an empty array, the same as an empty file. */
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString &FileName, const QByteArray &Bytes)
{
    QFile file(FileName);
    /* True only when the file opened and every byte was written. */
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(Bytes) == Bytes.size();
}

inline QByteArray Utf16LeBytes(const QString &Text)
{
    /* Two bytes per code unit in host byte order, with no byte-order mark. */
    return QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
}
