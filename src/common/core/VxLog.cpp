#include "VxLog.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Speech layers may report from their worker threads; entries must not interleave.
QMutex g_logLock;
int g_logFd = -1;

bool WriteAll(int Fd, const char *Data, qsizetype Size)
{
    while (Size > 0) {
        const ssize_t written = ::write(Fd, Data, static_cast<size_t>(Size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        Data += written;
        Size -= written;
    }
    return true;
}

QByteArray Utf16Le(const QString &S)
{
    QByteArray bytes;
    bytes.resize(S.size() * 2);
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t u = S[i].unicode();
        bytes[2 * i] = static_cast<char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(u >> 8);
    }
    return bytes;
}

void WriteLocked(const QString &S)
{
    if (g_logFd < 0)
        return;
    const QByteArray bytes = Utf16Le(S + u"\r\n"_s);
    WriteAll(g_logFd, bytes.constData(), bytes.size());
}

QString ReadTextFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

bool OpenLog(const QString &FileName)
{
    QMutexLocker locker(&g_logLock);
    if (g_logFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(FileName);
    const int fd
        = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    // Only a regular file is ours to empty: never a device or pipe planted under the name.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0
        || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    static const char bom[] = { '\xFF', '\xFE' };
    if (!WriteAll(fd, bom, sizeof bom)) {
        ::close(fd);
        return false;
    }
    g_logFd = fd;
    return true;
}

void CloseLog()
{
    QMutexLocker locker(&g_logLock);
    if (g_logFd < 0)
        return;
    WriteLocked(QString());
    WriteLocked(u"End of log"_s);
    ::close(g_logFd);
    g_logFd = -1;
}

bool IsLogOpen()
{
    QMutexLocker locker(&g_logLock);
    return g_logFd >= 0;
}

void WriteLog(const QString &S)
{
    QMutexLocker locker(&g_logLock);
    WriteLocked(S);
}

void LogException(const QString &S)
{
    WriteLog(u"EXCEPTION| "_s + S);
}

void WriteLogFmtV(const QString &Fmt, const QVariantList &Args)
{
    QString text;
    if (TryFormat(Fmt, Args, text))
        WriteLog(text);
}

void LogExceptionFmtV(const QString &Fmt, const QVariantList &Args)
{
    QString text;
    if (TryFormat(Fmt, Args, text))
        LogException(text);
}

void LogSystemInfo()
{
    WriteLog(QString());
    WriteLog(u"System Information"_s);
    WriteLog(u"=================="_s);
    WriteLog(u"System: "_s + GetSystemText());
    WriteLog(u"CPU:    "_s + GetCpuName());
    WriteLog(u"Memory: "_s + GetMemoryText());
    WriteLog(QString());
}

QString GetWindowsName()
{
    static const QRegularExpression line(uR"(^(PRETTY_NAME|NAME)=(.*)$)"_s,
                                         QRegularExpression::MultilineOption);
    QString osRelease = ReadTextFile(u"/etc/os-release"_s);
    if (osRelease.isEmpty())
        osRelease = ReadTextFile(u"/usr/lib/os-release"_s);
    QString name;
    QString pretty;
    auto it = line.globalMatch(osRelease);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        (m.captured(1) == u"PRETTY_NAME"_s ? pretty : name) = value;
    }
    if (!pretty.isEmpty())
        return pretty;
    return name.isEmpty() ? u"Linux"_s : name;
}

QString GetSystemText()
{
    // "%s %d.%d.%d %s": name, kernel major, minor and patch level, then the rest of the
    // release ("6.1.0-18-amd64" gives "6.1.0 18-amd64").
    utsname uts {};
    int numbers[3] = { 0, 0, 0 };
    QString rest;
    if (::uname(&uts) == 0) {
        static const QRegularExpression release(
            uR"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?[-+._ ]?(.*)$)"_s);
        const QRegularExpressionMatch m = release.match(QString::fromUtf8(uts.release));
        if (m.hasMatch()) {
            for (int i = 0; i < 3; ++i)
                numbers[i] = m.captured(i + 1).toInt();
            rest = m.captured(4);
        }
    }
    QString text;
    if (!TryFormat(u"%s %d.%d.%d %s"_s,
                   FormatArgs(GetWindowsName(), numbers[0], numbers[1], numbers[2], rest), text))
        return {};
    return text;
}

QString GetCpuName()
{
    const QString cpuinfo = ReadTextFile(u"/proc/cpuinfo"_s);
    QString vendor;
    QString identifier;
    for (const QString &entry : cpuinfo.split(u'\n')) {
        const qsizetype colon = entry.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = entry.left(colon).trimmed();
        const QString value = entry.mid(colon + 1).trimmed();
        if (key == u"model name"_s && !value.isEmpty())
            return value;
        if (key == u"vendor_id"_s && vendor.isEmpty())
            vendor = value;
        else if ((key == u"cpu family"_s || key == u"Hardware"_s || key == u"cpu model"_s)
                 && identifier.isEmpty())
            identifier = value;
    }
    if (vendor.isEmpty() || identifier.isEmpty())
        return vendor + identifier;
    return vendor + u' ' + identifier;
}

QString FormatMemoryText(quint64 TotalBytes, quint64 FreeBytes)
{
    const quint64 total = (TotalBytes + 655360) / 1048576;
    const quint64 free = FreeBytes / 1048576;
    QString text;
    if (!TryFormat(u"Total: %dMB, Free: %dMB"_s, FormatArgs(total, free), text))
        return {};
    return text;
}

QString GetMemoryText()
{
    struct sysinfo info
    {
    };
    if (::sysinfo(&info) != 0)
        return {};
    const quint64 unit = info.mem_unit ? info.mem_unit : 1;
    return FormatMemoryText(quint64(info.totalram) * unit, quint64(info.freeram) * unit);
}
