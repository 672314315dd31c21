#include "WholeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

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

bool replaceWholeFile(const QString &fileName, QByteArrayView bytes, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QByteArray path = QFile::encodeName(fileName);
    const QFileInfo info(fileName);
    QTemporaryFile temp(info.absolutePath() + u"/."_s + info.fileName() + u".XXXXXX"_s);
    if (!temp.open())
        return fail(temp.errorString());
    struct stat st = {};
    const mode_t mode
        = ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777 : 0600;
    if (::fchmod(temp.handle(), mode) != 0)
        return fail(qt_error_string(errno));
    if (temp.write(bytes.data(), bytes.size()) != bytes.size() || !temp.flush())
        return fail(temp.errorString());
    if (::fsync(temp.handle()) != 0 && errno != EINVAL)
        return fail(qt_error_string(errno));
    // rename() takes the name itself, a symbolic link included, and never follows it.
    if (::rename(QFile::encodeName(temp.fileName()).constData(), path.constData()) != 0)
        return fail(qt_error_string(errno));
    temp.setAutoRemove(false);
    return true;
}

} // namespace orv::system
