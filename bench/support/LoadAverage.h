#pragma once

#include <QFile>
#include <QString>

// The machine's load averages over 1, 5 and 15 minutes, as a benchmark prints them beside its
// figures: "0.52 0.58 0.59", or "unknown".
inline QString LoadAverage()
{
    using namespace Qt::StringLiterals;
    QFile load(u"/proc/loadavg"_s);
    return load.open(QIODevice::ReadOnly)
        ? QString::fromLatin1(load.readAll().split(' ').mid(0, 3).join(' '))
        : u"unknown"_s;
}
