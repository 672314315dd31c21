/*
 * Tests LinuxSystem's parsers on fixed texts: os-release contents for the system name, kernel
 * release strings for the version and cpuinfo text for the processor name. It then checks the live
 * answers on this machine: system facts, memory, this process's paths and arguments, the module
 * path seen from inside a loaded library, and the runtime folder with and without XDG_RUNTIME_DIR.
 */
#include "LinuxSystem.h"

#include "ScopedEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using orv::system::LinuxSystem;

namespace {

TEST(LinuxSystem, NamesTheSystemAsItsOsReleaseFileDoes)
{
    struct TCase
    {
        const char *osRelease;
        QString name;
    };
    // PRETTY_NAME wins over NAME and loses its surrounding single or double quotes; an empty
    // PRETTY_NAME falls back to NAME, and with neither the name is Linux.
    const TCase cases[] = {
        { "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
          u"Debian GNU/Linux 12 (bookworm)"_s },
        { "PRETTY_NAME='Alpine Linux v3.19'\nNAME=Alpine\n", u"Alpine Linux v3.19"_s },
        { "NAME=Gentoo\nID=gentoo\n", u"Gentoo"_s },
        { "PRETTY_NAME=\"\"\nNAME=\"Arch Linux\"\n", u"Arch Linux"_s },
        // A quote that is not closed is part of the name.
        { "PRETTY_NAME=\"Odd\n", u"\"Odd"_s },
        // Only whole lines count, not keys that merely end alike.
        { "ID=void\nMY_PRETTY_NAME=Not this\n", u"Linux"_s },
        { "", u"Linux"_s },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.osRelease);
        EXPECT_EQ(LinuxSystem::systemNameFrom(QString::fromUtf8(c.osRelease)), c.name);
    }
}

TEST(LinuxSystem, TakesTheVersionFromTheKernelRelease)
{
    struct TCase
    {
        QString release;
        int major, minor, build;
        QString rest;
    };
    const TCase cases[] = {
        { u"6.1.0-18-amd64"_s, 6, 1, 0, u"18-amd64"_s },
        { u"6.10.14-linuxkit"_s, 6, 10, 14, u"linuxkit"_s },
        { u"5.15.0+"_s, 5, 15, 0, QString() },
        { u"6.8"_s, 6, 8, 0, QString() },
        { u"4.4.0-19041-Microsoft"_s, 4, 4, 0, u"19041-Microsoft"_s },
        { u"6.6.7.1-rt"_s, 6, 6, 7, u"1-rt"_s },
        { u"unknown"_s, 0, 0, 0, QString() },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.release.toStdString());
        const orv::system::SystemVersion version = LinuxSystem::versionFrom(c.release);
        EXPECT_EQ(version.major, c.major);
        EXPECT_EQ(version.minor, c.minor);
        EXPECT_EQ(version.build, c.build);
        EXPECT_EQ(version.rest, c.rest);
    }
}

TEST(LinuxSystem, NamesTheProcessorAsCpuinfoDescribesIt)
{
    struct TCase
    {
        const char *what;
        const char *cpuinfo;
        QString name;
    };
    // A non-empty model name is taken as it stands; an empty one gives vendor_id and cpu family
    // joined by a space. Hardware and cpu model name boards and routers, vendor_id alone is the
    // last resort, and empty input names nothing.
    const TCase cases[] = {
        { "x86, first processor",
          "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\n"
          "model name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\n\n"
          "processor\t: 1\nmodel name\t: Another\n",
          u"Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"_s },
        { "empty model name", "vendor_id : AuthenticAMD\nmodel name :\ncpu family : 25\n",
          u"AuthenticAMD 25"_s },
        { "ARM board", "Processor : ARMv6-compatible\nHardware : BCM2835\n", u"BCM2835"_s },
        { "MIPS router", "system type : Atheros AR9344\ncpu model : MIPS 74Kc V5.0\n",
          u"MIPS 74Kc V5.0"_s },
        { "vendor only", "vendor_id : GenuineIntel\n", u"GenuineIntel"_s },
        { "unreadable", "", QString() },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinuxSystem::cpuNameFrom(QString::fromUtf8(c.cpuinfo)), c.name);
    }
}

TEST(LinuxSystem, DescribesThisMachine)
{
    const LinuxSystem system;
    EXPECT_FALSE(system.systemName().isEmpty());
    EXPECT_GT(system.version().major, 0);
    EXPECT_FALSE(system.cpuName().isEmpty());
    // The value must be present here, since this machine reports its memory.
    const std::optional<orv::system::MemoryStatus> memory = system.memory();
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(memory->totalBytes, 0u);
    EXPECT_LE(memory->freeBytes, memory->totalBytes);
}

TEST(LinuxSystem, KnowsThisProcess)
{
    const LinuxSystem system;
    EXPECT_EQ(system.executablePath(), QCoreApplication::applicationFilePath());
    // The executable is the module that holds the code here.
    EXPECT_EQ(system.modulePath(), system.executablePath());
    // As started: the test framework has taken its own options out of what Qt holds since.
    const QStringList started = system.arguments();
    ASSERT_FALSE(started.isEmpty());
    EXPECT_EQ(started.first(), QCoreApplication::arguments().first());
    // Every argument Qt still holds must be in started; started may hold more, the framework's own
    // options.
    for (const QString &argument : QCoreApplication::arguments())
        EXPECT_TRUE(started.contains(argument)) << argument.toStdString();
}

TEST(LinuxSystem, ModuleOfALoadedLibraryIsTheLibrary)
{
    // ORV_SYSTEM_PROBE gives the probe library's file, built from SystemProbe.cpp.
    QLibrary probe(QStringLiteral(ORV_SYSTEM_PROBE));
    ASSERT_TRUE(probe.load()) << probe.errorString().toStdString();
    using ModulePath = void (*)(QString *);
    // The probe exports orvProbeModulePath with C linkage, so it resolves by its plain name and
    // fills the QString through the pointer.
    const auto modulePath = reinterpret_cast<ModulePath>(probe.resolve("orvProbeModulePath"));
    ASSERT_NE(modulePath, nullptr);
    QString path;
    modulePath(&path);
    // Both paths are made canonical, so a symbolic link or relative part in either does not make
    // them differ.
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(),
              QFileInfo(QStringLiteral(ORV_SYSTEM_PROBE)).canonicalFilePath());
    probe.unload();
}

TEST(LinuxSystem, RuntimeFolderFromTheEnvironmentElseTheUsers)
{
    const LinuxSystem system;
    {
        const ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/4242");
        // The variable's value is returned as given, whether or not that folder exists.
        EXPECT_EQ(system.runtimeFolder(), u"/run/user/4242"_s);
    }
    const ScopedEnv unset("XDG_RUNTIME_DIR", QByteArray());
    // With the variable given a null value, the answer must be non-empty and match Qt's
    // RuntimeLocation.
    const QString fallback = system.runtimeFolder();
    EXPECT_FALSE(fallback.isEmpty());
    EXPECT_EQ(fallback, QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

} // namespace
