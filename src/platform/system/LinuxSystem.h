#pragma once

#include "System.h"

namespace orv::system {

// Linux answers from /proc, /etc/os-release, uname, sysinfo, the dynamic linker and the XDG
// folders.
class LinuxSystem final : public System
{
public:
    constexpr LinuxSystem() = default;

    [[nodiscard]] QString executablePath() const override;
    [[nodiscard]] QString modulePath() const override;
    [[nodiscard]] QStringList arguments() const override;
    [[nodiscard]] QString systemName() const override;
    [[nodiscard]] SystemVersion version() const override;
    [[nodiscard]] QString cpuName() const override;
    [[nodiscard]] std::optional<MemoryStatus> memory() const override;
    [[nodiscard]] QString runtimeFolder() const override;
    [[nodiscard]] QString documentsFolder() const override;

    // The readings of the system's files, apart so any machine's files can be read.
    // PRETTY_NAME, else NAME, of an os-release file; "Linux" when it names neither.
    [[nodiscard]] static QString systemNameFrom(const QString &osRelease);
    // The numbers and the rest of a kernel release such as "6.1.0-18-amd64".
    [[nodiscard]] static SystemVersion versionFrom(const QString &release);
    // The first "model name" of /proc/cpuinfo, else the vendor and the first family, hardware
    // or model line, as processors without a name (ARM, MIPS) describe themselves.
    [[nodiscard]] static QString cpuNameFrom(const QString &cpuinfo);
};

} // namespace orv::system
