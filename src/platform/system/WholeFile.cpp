#include "WholeFile.h"

#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace orv::system {

bool writeWholeFile(const QString &fileName, QByteArrayView bytes, QString *error)
{
    QSaveFile file(fileName);
    // In place, a failure half-way would leave the user's file cut short.
    file.setDirectWriteFallback(false);
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // Qt keeps a short text in its buffer; commit() would flush it without looking at the result
    // and put an empty file in the old one's place. Each step is checked here instead, the
    // kernel's too: some file systems report a full disk only when the data is synced.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        return fail(file.errorString());
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return fail(qt_error_string(errno));
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace orv::system
