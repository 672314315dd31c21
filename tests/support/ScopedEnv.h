#pragma once

#include <QByteArray>
#include <QtGlobal>

// Puts an environment variable back as it was (set or not) when the object goes.
class ScopedEnv final
{
public:
    // Only keeps the variable; the test may change it at will meanwhile.
    explicit ScopedEnv(const char *name)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    { }
    // Sets the variable to `value`; a null value removes it.
    ScopedEnv(const char *name, const QByteArray &value)
        : ScopedEnv(name)
    {
        if (value.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, value);
    }
    ~ScopedEnv()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};
