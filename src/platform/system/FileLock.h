#pragma once

#include <QString>

#include <chrono>

namespace orv::system {

// The lock that every writer of a shared file takes while it reads and replaces that file: a
// lock file beside it, held with flock, so a holder that ends, however it ends, holds nothing.
// Released when the object goes.
class FileLock final
{
public:
    constexpr FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock of lockName, creating it as a regular file where nothing stands, and waits
    // up to wait for a holder to let it go. Whatever else stands under the name (a folder, a
    // pipe, a device, a symbolic link) or a file that cannot be opened is never opened nor
    // changed: the folder holding the name is locked in its place, as every writer meeting the
    // same name does, and *note says so. False, with *error saying why, only when a live holder
    // keeps the lock that long or nothing can be locked at all.
    [[nodiscard]] bool take(const QString &lockName, std::chrono::milliseconds wait,
                            QString *error = nullptr, QString *note = nullptr);
    [[nodiscard]] bool isHeld() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};

} // namespace orv::system
