#pragma once

#include <QByteArrayView>
#include <QString>

namespace orv::system {

// A file held open for writing under an exclusive lock, so a second holder, in this process or
// another, is refused instead of writing into it. Closed when the object goes.
class LockedFile final
{
public:
    constexpr LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    // Opens fileName, creating it, without following a symbolic link; locks it and empties it
    // once the lock is held. Anything but a regular file, and a file another holds, is left as
    // it was and gives false. A file with other names (hard links) is not emptied: the name is
    // given a new file of its own.
    [[nodiscard]] bool openEmptied(const QString &fileName);
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    // Writes every byte, going on after an interrupted call; false when no file is open or a
    // write failed.
    bool write(QByteArrayView bytes);
    void close();

private:
    int m_fd = -1;
};

} // namespace orv::system
