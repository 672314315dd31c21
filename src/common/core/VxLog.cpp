/*
 * The run log's writer: one process-wide locked file guarded by a mutex. OpenLog opens it once and
 * writes a UTF-16LE byte-order mark. WriteLog and its formatted and exception variants then append
 * entries, each encoded by hand and ended with CRLF. CloseLog writes a trailer and closes the
 * file. The system lines combine the platform query's name, kernel version, CPU name and memory
 * figures.
 */
#include "VxLog.h"

#include "LockedFile.h"
#include "System.h"

#include <QMutex>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

QString Demangled(const char *Name)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, released here by free; on a nonzero status the raw
    // mangled name is logged instead.
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(Name, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : Name);
}

// Speech layers may report from their worker threads; entries must not interleave.
QMutex g_logLock;
orv::system::LockedFile g_logFile;

QByteArray Utf16Le(const QString &S)
{
    QByteArray bytes;
    bytes.resize(S.size() * 2);
    for (qsizetype i = 0; i < S.size(); ++i) {
        // Low byte first, then high byte, per UTF-16 code unit: 0x00E9 becomes E9 00, and a
        // surrogate pair passes through as two units.
        const char16_t u = S[i].unicode();
        bytes[2 * i] = static_cast<char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(u >> 8);
    }
    return bytes;
}

void WriteLocked(const QString &S)
{
    g_logFile.write(Utf16Le(S + u"\r\n"_s));
}

} // namespace

bool OpenLog(const QString &FileName)
{
    QMutexLocker locker(&g_logLock);
    // A second OpenLog keeps the open file as it is and does not empty it again.
    if (g_logFile.isOpen())
        return true;
    if (!g_logFile.openEmptied(FileName))
        return false;
    static const char bom[] = { '\xFF', '\xFE' };
    // If the mark cannot be written the file is closed, so IsLogOpen stays false.
    if (!g_logFile.write(QByteArrayView(bom, sizeof bom))) {
        g_logFile.close();
        return false;
    }
    return true;
}

void CloseLog()
{
    QMutexLocker locker(&g_logLock);
    if (!g_logFile.isOpen())
        return;
    // WriteLocked, not WriteLog: the mutex is already held and QMutex is not recursive.
    WriteLocked(QString());
    WriteLocked(u"End of log"_s);
    g_logFile.close();
}

bool IsLogOpen()
{
    QMutexLocker locker(&g_logLock);
    return g_logFile.isOpen();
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
    return orv::system::current().systemName();
}

QString GetSystemText()
{
    // "%s %d.%d.%d %s": name, kernel major, minor and patch level, then the rest of the
    // release ("6.1.0-18-amd64" gives "6.1.0 18-amd64").
    const orv::system::SystemVersion version = orv::system::current().version();
    QString text;
    if (!TryFormat(
            u"%s %d.%d.%d %s"_s,
            FormatArgs(GetWindowsName(), version.major, version.minor, version.build, version.rest),
            text))
        return {};
    return text;
}

QString GetCpuName()
{
    return orv::system::current().cpuName();
}

QString FormatMemoryText(quint64 TotalBytes, quint64 FreeBytes)
{
    // Adding 640 KB before dividing rounds up from 384 KB: 3 MB + 400000 bytes gives 4, and 3 MB +
    // 300000 bytes gives 3; free memory is only truncated.
    const quint64 total = (TotalBytes + 655360) / 1048576;
    const quint64 free = FreeBytes / 1048576;
    QString text;
    if (!TryFormat(u"Total: %dMB, Free: %dMB"_s, FormatArgs(total, free), text))
        return {};
    return text;
}

QString GetMemoryText()
{
    const std::optional<orv::system::MemoryStatus> memory = orv::system::current().memory();
    if (!memory)
        return {};
    return FormatMemoryText(memory->totalBytes, memory->freeBytes);
}

void LogAppException(const QObject *, const std::exception &E)
{
    LogExceptionFmt(u"%s [%s]"_s, QString::fromLocal8Bit(E.what()), Demangled(typeid(E).name()));
}

void LogCurrentException(const QObject *Sender)
{
    try {
        // Rethrowing lets the handlers sort by type; outside a catch block this calls
        // std::terminate.
        throw;
    } catch (const std::exception &e) {
        LogAppException(Sender, e);
    } catch (...) {
        // For a non-standard exception, such as a thrown int, the runtime still gives the type, so
        // "[int]" is logged.
        const std::type_info *type = abi::__cxa_current_exception_type();
        LogExceptionFmt(u"%s [%s]"_s, u"unknown exception"_s,
                        type ? Demangled(type->name()) : u"unknown"_s);
    }
}
