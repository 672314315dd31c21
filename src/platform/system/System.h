#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace orv::system {

// The version of the running system as its kernel release gives it: "6.1.0-18-amd64" is major
// 6, minor 1, build 0 and the rest "18-amd64". Missing numbers are 0.
struct SystemVersion
{
    int major = 0;
    int minor = 0;
    int build = 0;
    QString rest;
};

struct MemoryStatus
{
    quint64 totalBytes = 0;
    quint64 freeBytes = 0;
};

// What the program asks the operating system about itself, the machine and the user's folders.
// Every answer is read afresh when asked and none raises.
class System
{
public:
    constexpr System() = default;
    virtual ~System() = default;
    System(const System &) = delete;
    System &operator=(const System &) = delete;

    // The executable file of the process.
    [[nodiscard]] virtual QString executablePath() const = 0;
    // The file of the module this library is linked into: the executable, or the shared
    // library that holds it.
    [[nodiscard]] virtual QString modulePath() const = 0;
    // The arguments as the process was started, the program first.
    [[nodiscard]] virtual QStringList arguments() const = 0;

    // The system's name for people ("Debian GNU/Linux 12 (bookworm)"), never empty.
    [[nodiscard]] virtual QString systemName() const = 0;
    [[nodiscard]] virtual SystemVersion version() const = 0;
    // The processor's name, or its vendor and model when it has no name.
    [[nodiscard]] virtual QString cpuName() const = 0;
    // Physical memory; nothing when the system does not say.
    [[nodiscard]] virtual std::optional<MemoryStatus> memory() const = 0;

    // The user's folder for sockets and other runtime files; empty when there is none.
    [[nodiscard]] virtual QString runtimeFolder() const = 0;
    // The user's documents folder.
    [[nodiscard]] virtual QString documentsFolder() const = 0;
};

// The system every caller asks: the running one, or the one a SystemOverride put in its place.
[[nodiscard]] const System &current();

// Puts another system in place of the running one for the life of the object, then the one
// before back: tests give fixed answers this way. `system` must outlive the object.
class SystemOverride final
{
public:
    explicit SystemOverride(const System &system);
    ~SystemOverride();
    SystemOverride(const SystemOverride &) = delete;
    SystemOverride &operator=(const SystemOverride &) = delete;

private:
    const System *m_previous = nullptr;
};

} // namespace orv::system
