#pragma once

#include "VxFormat.h"

#include <QString>

#include <exception>

class QObject;

// The run log log.txt: UTF-16LE with a byte-order mark, one entry per CRLF-terminated line,
// every entry on disk when the call returns. None of these functions raises or reports a
// failure: an entry that cannot be formatted or written is simply missing.

// Creates FileName afresh and keeps it open. The file is opened without following a symbolic
// link and locked; it is emptied only once the lock is held, so a process that finds the log
// held by another leaves it alone and logs nothing. Returns whether the log is open.
bool OpenLog(const QString &FileName);
// Writes an empty line and "End of log", then closes the log.
void CloseLog();
[[nodiscard]] bool IsLogOpen();

void WriteLog(const QString &S);
void LogException(const QString &S);
void LogSystemInfo();
// Logs "EXCEPTION| message [class]"; shows nothing.
void LogAppException(const QObject *Sender, const std::exception &E);
// The same for the exception being handled now, whatever its type (inside a catch block).
void LogCurrentException(const QObject *Sender);

void WriteLogFmtV(const QString &Fmt, const QVariantList &Args);
void LogExceptionFmtV(const QString &Fmt, const QVariantList &Args);

template<typename... A> void WriteLogFmt(const QString &Fmt, const A &...Args)
{
    WriteLogFmtV(Fmt, FormatArgs(Args...));
}

template<typename... A> void LogExceptionFmt(const QString &Fmt, const A &...Args)
{
    LogExceptionFmtV(Fmt, FormatArgs(Args...));
}

// The parts of the log's system lines. GetWindowsName names the running system as
// /etc/os-release does; the version numbers come from the kernel release.
[[nodiscard]] QString GetWindowsName();
[[nodiscard]] QString GetSystemText();
[[nodiscard]] QString GetCpuName();
[[nodiscard]] QString GetMemoryText();
// "Total: %dMB, Free: %dMB" from byte counts, rounding the total up from 384 KB into a megabyte.
[[nodiscard]] QString FormatMemoryText(quint64 TotalBytes, quint64 FreeBytes);
