/*
 * Answers questions about the process and the machine from live sources (/proc, uname, sysinfo,
 * os-release files and the dynamic linker), falling back to Qt's own values when a source cannot
 * be read. Parsing lives in the static ...From functions, which take plain text, so any machine's
 * files can be read through them.
 */
#include "LinuxSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <dlfcn.h>
#include <link.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

using namespace Qt::StringLiterals;

namespace orv::system {

namespace {

QString readTextFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An unreadable file gives an empty string, which systemName takes as a missing file.
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString LinuxSystem::executablePath() const
{
    const QString path = QFile::symLinkTarget(u"/proc/self/exe"_s);
    return path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
}

QString LinuxSystem::modulePath() const
{
    // Any address inside this library names the module it is linked into; the executable's own
    // entry in the link map has no name.
    Dl_info info {};
    link_map *map = nullptr;
    // RTLD_DL_LINKMAP makes dladdr1 fill map with the link-map entry of the object that holds the
    // given address.
    if (::dladdr1(reinterpret_cast<void *>(&LinuxSystem::versionFrom), &info,
                  reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP)
        && map && map->l_name && map->l_name[0])
        return QFile::decodeName(map->l_name);
    return executablePath();
}

QStringList LinuxSystem::arguments() const
{
    QFile file(u"/proc/self/cmdline"_s);
    if (!file.open(QIODevice::ReadOnly))
        return QCoreApplication::arguments();
    QByteArray bytes = file.readAll();
    // Each argument ends with a NUL, so without the chop "a\0b\0" would split into "a", "b" and an
    // empty third argument.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList args;
    for (const QByteArray &arg : bytes.split('\0'))
        args.append(QString::fromLocal8Bit(arg));
    return args;
}

QString LinuxSystem::systemName() const
{
    QString osRelease = readTextFile(u"/etc/os-release"_s);
    if (osRelease.isEmpty())
        osRelease = readTextFile(u"/usr/lib/os-release"_s);
    return systemNameFrom(osRelease);
}

SystemVersion LinuxSystem::version() const
{
    utsname uts {};
    if (::uname(&uts) != 0)
        return {};
    return versionFrom(QString::fromUtf8(uts.release));
}

QString LinuxSystem::cpuName() const
{
    return cpuNameFrom(readTextFile(u"/proc/cpuinfo"_s));
}

std::optional<MemoryStatus> LinuxSystem::memory() const
{
    struct sysinfo info
    {
    };
    if (::sysinfo(&info) != 0)
        return std::nullopt;
    // sysinfo counts memory in units of mem_unit bytes; totalram 1000 with mem_unit 4096 gives
    // 4096000 bytes, and a unit of 0 is taken as 1.
    const quint64 unit = info.mem_unit ? info.mem_unit : 1;
    return MemoryStatus { quint64(info.totalram) * unit, quint64(info.freeram) * unit };
}

QString LinuxSystem::runtimeFolder() const
{
    const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!dir.isEmpty())
        return dir;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString LinuxSystem::documentsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString LinuxSystem::systemNameFrom(const QString &osRelease)
{
    // MultilineOption makes ^ and $ match at each line, and a later line of the same key
    // overwrites an earlier one.
    static const QRegularExpression line(uR"(^(PRETTY_NAME|NAME)=(.*)$)"_s,
                                         QRegularExpression::MultilineOption);
    QString name;
    QString pretty;
    auto it = line.globalMatch(osRelease);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2).trimmed();
        // Only a matching pair of quotes is stripped: "\"Debian 12\"" becomes Debian 12, while a
        // lone quote is kept.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        (m.captured(1) == u"PRETTY_NAME"_s ? pretty : name) = value;
    }
    if (!pretty.isEmpty())
        return pretty;
    return name.isEmpty() ? u"Linux"_s : name;
}

SystemVersion LinuxSystem::versionFrom(const QString &release)
{
    // "6.1.0-18-amd64" gives 6, 1, 0 and, after the '-' is consumed, rest "18-amd64"; for "5.10"
    // the empty third capture gives 0, and a release not starting with a digit gives all zeros.
    static const QRegularExpression pattern(uR"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?[-+._ ]?(.*)$)"_s);
    const QRegularExpressionMatch m = pattern.match(release);
    if (!m.hasMatch())
        return {};
    return { m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4) };
}

QString LinuxSystem::cpuNameFrom(const QString &cpuinfo)
{
    QString vendor;
    QString identifier;
    for (const QString &entry : cpuinfo.split(u'\n')) {
        const qsizetype colon = entry.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = entry.left(colon).trimmed();
        const QString value = entry.mid(colon + 1).trimmed();
        if (key == u"model name"_s && !value.isEmpty())
            return value;
        if (key == u"vendor_id"_s && vendor.isEmpty())
            vendor = value;
        else if ((key == u"cpu family"_s || key == u"Hardware"_s || key == u"cpu model"_s)
                 && identifier.isEmpty())
            identifier = value;
    }
    // The space is added only when both parts exist, so a lone vendor or a lone identifier comes
    // back as it is.
    if (vendor.isEmpty() || identifier.isEmpty())
        return vendor + identifier;
    return vendor + u' ' + identifier;
}

} // namespace orv::system
