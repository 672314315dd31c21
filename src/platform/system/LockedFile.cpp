#include "LockedFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::system {

LockedFile::~LockedFile()
{
    close();
}

namespace {

// Opens path for writing without following a symbolic link; -1 for anything but a regular
// file, with errno telling why.
int openRegular(const QByteArray &path, int flags)
{
    const int fd
        = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    // Only a regular file is ours to empty or lock: never a device or pipe planted under the
    // name.
    const int reason = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (reason != 0) {
        ::close(fd);
        errno = reason;
        return -1;
    }
    return fd;
}

// The same, locked; -1 too for a file another holds.
int openLocked(const QByteArray &path, int flags)
{
    const int fd = openRegular(path, flags);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// How many names the open file has; 0 when that cannot be told.
nlink_t linkCount(int fd)
{
    struct stat st
    {
    };
    return ::fstat(fd, &st) == 0 ? st.st_nlink : 0;
}

} // namespace

bool LockedFile::openEmptied(const QString &fileName)
{
    close();
    const QByteArray path = QFile::encodeName(fileName);
    int fd = openLocked(path, O_CREAT);
    if (fd < 0)
        return false;
    if (linkCount(fd) != 1) {
        // The file has other names (a hard link planted under ours): emptying it would empty
        // the file behind them. The name gets a new file of its own instead.
        ::close(fd);
        if (::unlink(path.constData()) != 0)
            return false;
        fd = openLocked(path, O_CREAT | O_EXCL);
        if (fd < 0)
            return false;
    }
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool LockedFile::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return false;
    const char *data = bytes.data();
    qsizetype size = bytes.size();
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void LockedFile::close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace orv::system
