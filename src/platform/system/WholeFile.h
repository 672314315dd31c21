#pragma once

#include <QByteArrayView>
#include <QString>

namespace orv::system {

// Replaces fileName with bytes through a temporary file beside it, which takes the old file's
// place only once every byte is on the disk. The file is never written in place: when that
// cannot be done (a full disk, a folder without room for the temporary file), the old file stays
// whole, the result is false and *error, when given, says why.
[[nodiscard]] bool writeWholeFile(const QString &fileName, QByteArrayView bytes,
                                  QString *error = nullptr);

} // namespace orv::system
