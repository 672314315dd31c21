#include "OutputFile.h"

#include "WholeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::system {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("OutputFile", text);
}

// Why nothing may be written under a name standing for an entry of this kind; empty for a
// regular file.
QString refusal(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISLNK(mode))
        return tr("It is a symbolic link, which is not followed.");
    if (S_ISDIR(mode))
        return tr("It is a folder.");
    return tr("It is not a regular file.");
}

} // namespace

bool entryExists(const QString &fileName)
{
    struct stat st = {};
    return !fileName.isEmpty() && ::lstat(QFile::encodeName(fileName).constData(), &st) == 0;
}

QString chosenOutputFile(const QString &fileName, QString *error)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return fileName;
    if (S_ISLNK(st.st_mode)) {
        const QString target = QFileInfo(fileName).canonicalFilePath();
        if (!target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &st) == 0
            && S_ISREG(st.st_mode))
            return target;
        *error = tr("It is a symbolic link that leads to no regular file.");
        return {};
    }
    *error = refusal(st.st_mode);
    return {};
}

ReplacingFile::~ReplacingFile()
{
    cancel();
}

bool ReplacingFile::open(const QString &fileName, QString *error)
{
    cancel();
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st = {};
    bool replaces = false;
    if (::lstat(path.constData(), &st) == 0) {
        if (const QString why = refusal(st.st_mode); !why.isEmpty()) {
            *error = why;
            return false;
        }
        // A file its owner made read-only is kept, as writing over it in place would.
        if (::access(path.constData(), W_OK) != 0) {
            *error = qt_error_string(errno);
            return false;
        }
        replaces = true;
    } else if (errno != ENOENT) {
        *error = qt_error_string(errno);
        return false;
    }
    // A file that replaces another is its owner's alone until it has the other's permissions.
    QByteArray temp;
    const int fd = createFileBeside(fileName, replaces ? 0600 : 0666, &temp, error);
    if (fd < 0)
        return false;
    if (replaces && ::fchmod(fd, st.st_mode & 07777) != 0) {
        *error = qt_error_string(errno);
        ::close(fd);
        ::unlink(temp.constData());
        return false;
    }
    m_fd = fd;
    m_temp = temp;
    m_fileName = fileName;
    return true;
}

bool ReplacingFile::commit(QString *error)
{
    if (m_fd < 0) {
        *error = tr("The file is not open.");
        return false;
    }
    // rename() takes the name itself and never follows a link that was put there meanwhile.
    const bool ok = (::fsync(m_fd) == 0 || errno == EINVAL)
        && ::rename(m_temp.constData(), QFile::encodeName(m_fileName).constData()) == 0;
    if (!ok) {
        *error = qt_error_string(errno);
        cancel();
        return false;
    }
    ::close(m_fd);
    m_fd = -1;
    m_temp.clear();
    return true;
}

void ReplacingFile::cancel()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_temp.constData());
    m_fd = -1;
    m_temp.clear();
}

} // namespace orv::system
