#pragma once

#include <QString>

class QWidget;

// The single-instance guard of the desktop program: a per-user local socket and a lock file
// held for the whole run. The first instance listens; a later one asks it to come to the front
// and ends. An instance that has begun to end brings nothing forward: a later start then waits
// for its end (a few seconds at most) and runs as the first instance.

// Returns true when this process is the first instance, or when the guard is unavailable (the
// process then runs without it). Returns false after asking the running instance to bring its
// active modal dialog, or else its main window, to the front: the caller then ends with exit
// code 0 before it opens any file of the program folder.
[[nodiscard]] bool CheckPrevInstance();
// The window a later instance brings forward (with its active modal dialog) from now on.
void PublishInstanceWindow(QWidget *Window);
// This instance has begun to end: later starts no longer hand over to it.
void BeginInstanceClose();
// Stops listening and lets go of the guard once the shut-down has written its files; a later
// start becomes the first instance.
void CloseInstanceGuard();
// The socket: in $XDG_RUNTIME_DIR, or a per-user runtime folder when that is not set.
[[nodiscard]] QString InstanceSocketPath();
