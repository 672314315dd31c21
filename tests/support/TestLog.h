#pragma once

#include <QFile>
#include <QString>

// The text of a log.txt (UTF-16LE after its byte-order mark); empty when it cannot be read.
inline QString readLogText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xFF\xFE"))
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}
