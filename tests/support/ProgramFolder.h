#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Copies the folder From into To, subfolders included, as a program folder is made from what
// the program ships; whether every entry was copied.
inline bool CopyFolder(const QString &From, const QString &To)
{
    QDir().mkpath(To);
    for (const QFileInfo &info :
         QDir(From).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = To + u'/' + info.fileName();
        if (info.isDir() ? !CopyFolder(info.filePath(), target)
                         : !QFile::copy(info.filePath(), target))
            return false;
    }
    return true;
}
