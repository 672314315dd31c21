#pragma once

#include <QString>
#include <QStringList>

namespace orv::shell {

// Hands documents, folders and web or mail addresses to the desktop's own handlers. A program
// (an executable file, a script, a desktop entry) is never started this way, whatever path the
// configuration holds; only startProgram starts programs, and only with an argument vector.

// Opens a local path or a file, http, https or mailto address. False with the reason when the
// target is missing, is a program, or no handler took it.
[[nodiscard]] bool openWithDesktop(const QString &target, QString *error);
// Whether opening the file would run code: executable bits, scripts, desktop entries.
[[nodiscard]] bool isProgramFile(const QString &path);
// Starts a program detached from this process, without a shell.
[[nodiscard]] bool startProgram(const QString &program, const QStringList &arguments,
                                QString *error);

} // namespace orv::shell
