#pragma once

#include <QByteArray>
#include <QString>

namespace orv::system {

// True when anything stands under fileName: a file, a folder, a symbolic link (one that leads
// nowhere too), a pipe, a socket or a device.
[[nodiscard]] bool entryExists(const QString &fileName);

// Where output the user named in a dialog may go: the name itself when nothing or a regular file
// stands there, the file a symbolic link leads to when that is a regular file. Empty, with
// *error saying why, for anything else: a folder, a pipe, a socket or a device under the name, a
// link that leads to one of those or to nothing.
[[nodiscard]] QString chosenOutputFile(const QString &fileName, QString *error);

// A file written under a temporary name beside fileName that takes the name's place only on
// commit(). Nothing but a regular file is ever replaced: a link, pipe, socket, device or folder
// under the name is refused at open(), so no link is written through and no pipe is opened. The
// new file keeps the permissions of the file it replaces; a destroyed uncommitted one is removed.
class ReplacingFile final
{
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    [[nodiscard]] bool open(const QString &fileName, QString *error);
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    [[nodiscard]] int handle() const { return m_fd; }
    [[nodiscard]] const QString &fileName() const { return m_fileName; }
    // Puts every byte on the disk and the file in its place; false, with *error saying why,
    // leaves what stood under the name as it was.
    [[nodiscard]] bool commit(QString *error);
    // Drops what was written; the name keeps what it held.
    void cancel();

private:
    QString m_fileName;
    QByteArray m_temp;
    int m_fd = -1;
};

} // namespace orv::system
