#pragma once

#include "ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>

// Hides every sound server for the life of the object: the runtime folder is an empty one and
// neither the environment nor the X display names a server.
class NoSoundServer final
{
public:
    NoSoundServer() = default;
    NoSoundServer(const NoSoundServer &) = delete;
    NoSoundServer &operator=(const NoSoundServer &) = delete;

private:
    QTemporaryDir m_empty;
    ScopedEnv m_runtime { "XDG_RUNTIME_DIR", QFile::encodeName(m_empty.path()) };
    ScopedEnv m_server { "PULSE_SERVER", QByteArray() };
    ScopedEnv m_display { "DISPLAY", QByteArray() };
};
