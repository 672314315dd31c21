#pragma once

#include <QFile>
#include <QTemporaryDir>

// Hides every sound server for the life of the object: the runtime folder is an empty one and
// neither the environment nor the X display names a server.
class NoSoundServer final
{
public:
    NoSoundServer()
        : m_runtime(qgetenv("XDG_RUNTIME_DIR"))
        , m_server(qgetenv("PULSE_SERVER"))
        , m_display(qgetenv("DISPLAY"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_empty.path()));
        qunsetenv("PULSE_SERVER");
        qunsetenv("DISPLAY");
    }
    ~NoSoundServer()
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime);
        if (!m_server.isEmpty())
            qputenv("PULSE_SERVER", m_server);
        if (!m_display.isEmpty())
            qputenv("DISPLAY", m_display);
    }
    NoSoundServer(const NoSoundServer &) = delete;
    NoSoundServer &operator=(const NoSoundServer &) = delete;

private:
    QTemporaryDir m_empty;
    QByteArray m_runtime;
    QByteArray m_server;
    QByteArray m_display;
};
