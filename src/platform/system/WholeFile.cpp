#include "WholeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::system {

TFileId fileIdOf(const QString &fileName)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return {};
    return { quint64(st.st_dev), quint64(st.st_ino) };
}

TReadResult readWholeFile(const QString &fileName, QByteArray *bytes, QString *error)
{
    bytes->clear();
    const auto fail = [&](TReadResult result, const QString &reason) {
        if (error)
            *error = reason;
        return result;
    };
    // Not blocking: opening a pipe for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        return code == ENOENT ? TReadResult::Missing
                              : fail(TReadResult::Failed, qt_error_string(code));
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(TReadResult::NotRegular,
                    QCoreApplication::translate("WholeFile", "It is not a regular file."));
    }
    bytes->reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            bytes->clear();
            return fail(TReadResult::Failed, qt_error_string(code));
        }
        if (n == 0)
            break;
        bytes->append(buffer, qsizetype(n));
    }
    ::close(fd);
    return TReadResult::Read;
}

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

int createFileBeside(const QString &fileName, unsigned mode, QByteArray *tempName, QString *error)
{
    const QFileInfo info(fileName);
    const QByteArray stem = QFile::encodeName(info.absolutePath() + u"/."_s + info.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp
            = stem + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // The kernel applies the umask to mode, as for any file the user makes.
        const int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              mode_t(mode));
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            *error = qt_error_string(errno);
            return -1;
        }
        *tempName = temp;
        return fd;
    }
    *error = QCoreApplication::translate("WholeFile", "No temporary file could be made beside it.");
    return -1;
}

bool replaceWholeFile(const QString &fileName, QByteArrayView bytes, TNewFileAccess access,
                      QString *error)
{
    QString reason;
    const auto fail = [&] {
        if (error)
            *error = reason;
        return false;
    };
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st = {};
    const bool replacesFile = ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
    // A file that replaces another is its owner's alone until it has the other's permissions,
    // so nobody can open it in between and read what it is given later.
    const mode_t created = replacesFile || access == TNewFileAccess::Owner ? 0600 : 0666;
    QByteArray temp;
    const int fd = createFileBeside(fileName, created, &temp, &reason);
    if (fd < 0)
        return fail();
    bool renamed = false;
    const auto cleanup = qScopeGuard([&] {
        ::close(fd);
        if (!renamed)
            ::unlink(temp.constData());
    });
    if (replacesFile && ::fchmod(fd, st.st_mode & 07777) != 0) {
        reason = qt_error_string(errno);
        return fail();
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = qt_error_string(errno);
            return fail();
        }
        done += n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        reason = qt_error_string(errno);
        return fail();
    }
    // rename() takes the name itself, a symbolic link included, and never follows it.
    if (::rename(temp.constData(), path.constData()) != 0) {
        reason = qt_error_string(errno);
        return fail();
    }
    renamed = true;
    return true;
}

} // namespace orv::system
