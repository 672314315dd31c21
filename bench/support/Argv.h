#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// The argument vector posix_spawn and exec take, made from a program and its arguments, owning
// the strings it points to.
class TArgv final
{
public:
    explicit TArgv(const QStringList &Args);
    TArgv(const TArgv &) = delete;
    TArgv &operator=(const TArgv &) = delete;

    // Ends with a null pointer; valid while this lives.
    [[nodiscard]] char *const *Data() const { return m_argv.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_argv;
};
