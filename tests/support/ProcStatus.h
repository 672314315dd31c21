#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <sys/resource.h>

// A field of a process's status counted in KB ("VmRSS:", "VmHWM:"), as the kernel reports it in
// /proc; Process is a process id or "self". -1 when unreadable.
inline long StatusKb(const QString &Process, QByteArrayView Field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(Process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(Field.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// The peak resident size of this process so far, in KB.
inline long MaxRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
