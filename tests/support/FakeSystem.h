#pragma once

#include "System.h"

namespace orv::system {

// Fixed answers in place of the running system's for the life of the object. The fields start
// as a plausible machine; a test changes the ones it is about.
class FakeSystem final : public System
{
public:
    FakeSystem() = default;

    QString executable = QStringLiteral("/opt/orvanta/orvdesk");
    QString module = executable;
    QStringList args { executable };
    QString name = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    SystemVersion systemVersion { 6, 1, 0, QStringLiteral("18-amd64") };
    QString cpu = QStringLiteral("Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz");
    std::optional<MemoryStatus> memoryStatus = MemoryStatus { 536248320, 104857600 };
    QString runtime = QStringLiteral("/run/user/1000");
    QString documents = QStringLiteral("/home/user/Documents");

    [[nodiscard]] QString executablePath() const override { return executable; }
    [[nodiscard]] QString modulePath() const override { return module; }
    [[nodiscard]] QStringList arguments() const override { return args; }
    [[nodiscard]] QString systemName() const override { return name; }
    [[nodiscard]] SystemVersion version() const override { return systemVersion; }
    [[nodiscard]] QString cpuName() const override { return cpu; }
    [[nodiscard]] std::optional<MemoryStatus> memory() const override { return memoryStatus; }
    [[nodiscard]] QString runtimeFolder() const override { return runtime; }
    [[nodiscard]] QString documentsFolder() const override { return documents; }

private:
    SystemOverride m_override { *this };
};

} // namespace orv::system
