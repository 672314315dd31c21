#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orv::system {

// Which file a path leads to: its device and inode.
struct TFileId
{
    quint64 device = 0;
    quint64 inode = 0;

    [[nodiscard]] bool isValid() const { return inode != 0; }
    bool operator==(const TFileId &) const = default;
};

// The file fileName leads to now, following symbolic links; invalid when it leads to none.
[[nodiscard]] TFileId fileIdOf(const QString &fileName);

enum class TReadResult { Read, Missing, NotRegular, Failed };

// Reads the whole of fileName (following a symbolic link), which must be a regular file: a pipe,
// device or folder under that name is never read (a pipe would keep the reader waiting for
// ever) and gives NotRegular. *error, when given, says why for NotRegular and Failed.
[[nodiscard]] TReadResult readWholeFile(const QString &fileName, QByteArray *bytes,
                                        QString *error = nullptr);

// Replaces fileName with bytes through a temporary file beside it, which takes the old file's
// place only once every byte is on the disk. The file is never written in place: when that
// cannot be done (a full disk, a folder without room for the temporary file), the old file stays
// whole, the result is false and *error, when given, says why.
[[nodiscard]] bool writeWholeFile(const QString &fileName, QByteArrayView bytes,
                                  QString *error = nullptr);

// Who may read and write a file made where no regular file stood.
enum class TNewFileAccess {
    // Its owner alone.
    Owner,
    // As for any file the user makes: read and write for all, less the process's file mode
    // creation mask (umask).
    AsUserFiles,
};

// The same, but never through a symbolic link: the new file takes the place of the name itself,
// so a link standing there is replaced and the file it leads to stays as it was. The new file
// keeps the permissions of a regular file it replaces, and gets those of access otherwise.
[[nodiscard]] bool replaceWholeFile(const QString &fileName, QByteArrayView bytes,
                                    TNewFileAccess access, QString *error = nullptr);

// Creates a new file of its own beside fileName, under a hidden name that nothing stood under
// (so no link planted there is followed), with the permissions mode less the umask. Its
// descriptor, with *tempName set; -1, with *error saying why, when none could be made.
[[nodiscard]] int createFileBeside(const QString &fileName, unsigned mode, QByteArray *tempName,
                                   QString *error);

} // namespace orv::system
