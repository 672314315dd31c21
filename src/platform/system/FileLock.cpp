#include "FileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::system {

namespace {

// The regular file under path, opened (and created when nothing stands there) without
// following a link and without waiting on a pipe; -1 for anything else. Reading is enough
// for flock, so a lock file others made read-only serves too.
int openLockFile(const QByteArray &path)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT)
        return -1;
    const int fd
        = ::open(path.constData(),
                 O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    // Something put under the name since it was looked at is not taken either.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FileLock::~FileLock()
{
    release();
}

bool FileLock::take(const QString &lockName, std::chrono::milliseconds wait, QString *error,
                    QString *note)
{
    release();
    int fd = openLockFile(QFile::encodeName(lockName));
    if (fd < 0) {
        const QString folder = QFileInfo(lockName).absolutePath();
        fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (error)
                *error = qt_error_string(errno);
            return false;
        }
        if (note)
            *note = QCoreApplication::translate(
                        "FileLock",
                        "%1 is not a regular file that can be opened: %2 is locked instead.")
                        .arg(lockName, folder);
    }
    // Holders keep the lock for a moment only; one that keeps it longer has stopped, and
    // waiting for it without end would hang this program too.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        if ((reason != EWOULDBLOCK && reason != EINTR)
            || std::chrono::steady_clock::now() >= deadline) {
            if (error)
                *error = reason == EWOULDBLOCK
                    ? QCoreApplication::translate("FileLock", "another program holds its lock")
                    : qt_error_string(reason);
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_fd = fd;
    return true;
}

void FileLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace orv::system
