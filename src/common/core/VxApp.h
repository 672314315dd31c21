#pragma once

#include "VxConfig.h"

#include <QString>

// Process-wide values of the common library, set by InitCommonLibrary and cleared by
// FinalizeCommonLibrary. Every folder ends with "/".
extern QString AppDir;
extern QString ImagesDir;
extern QString OutputDir;
extern QString BackupDir;
extern QString DataDir;
// The configuration store over AppDir + "config.ini"; null outside the library's lifetime.
extern TVxConfig *AppConfig;

// The application title, also the name of message-box captions and hotkey atoms.
[[nodiscard]] QString AppTitle();
// "4.15.10.1202"
[[nodiscard]] QString AppVersion();

// The folder of the running module (the executable, or the shared library this code is linked
// into), with a trailing "/".
[[nodiscard]] QString GetAppDir();

// The module running the start-up: the desktop program, or the band inside a browser, which
// leaves its host's application name alone and logs to orvband.log, never touching the
// desktop program's log.txt in the same folder.
enum TAppModule { amProgram, amBand };

// Runs the common library's start-up after the single-instance guard: names the application,
// fixes the folders, opens the store (a fresh program folder starts from config.def) and
// recreates the log. Returns false with a message for the user when the store cannot be
// loaded; the process should then end without running FinalizeCommonLibrary's writes.
[[nodiscard]] bool InitCommonLibrary(const QString &ProgramDir, QString *Error,
                                     TAppModule Module = amProgram);
// Writes the store (unless WriteConfig is false: its owner wrote it, or let it go), closes the
// log and clears the folders; safe to call when the start-up did not run or failed.
void FinalizeCommonLibrary(bool WriteConfig = true);
