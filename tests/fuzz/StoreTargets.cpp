// The stores read at every start: the configuration file and the registry's hive files. Each
// gets any bytes; what it loads, written back and loaded again, is what it loaded.
#include "FuzzTarget.h"
#include "RegistryHive.h"
#include "VxConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using orv::registry::RegistryHive;

namespace {

// One folder for the run's files; each input replaces the last. In memory where the system
// has a memory file system, as every write of a store is synced to the disk.
QString scratchFile(const QString &name)
{
    static QTemporaryDir dir(QFileInfo(u"/dev/shm"_s).isDir() ? u"/dev/shm/orv-fuzz-XXXXXX"_s
                                                              : QString());
    return dir.filePath(name);
}

bool writeBytes(const QString &file, const QByteArray &data)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
}

QByteArray readBytes(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void runConfig(const QByteArray &data)
{
    const QString file = scratchFile(u"config.ini"_s);
    if (!writeBytes(file, data))
        return;
    TVxConfig config(file);
    QStringList sections;
    config.ReadSections(&sections);
    // Every lookup walks its section, as the store's own lookups do: a few keys of a few
    // sections keep each input fast.
    for (const QString &section : sections.mid(0, 8)) {
        QStringList keys;
        config.ReadSection(section, &keys);
        for (const QString &key : keys.mid(0, 8)) {
            (void)config.GetBool(key, false, section);
            (void)config.GetInt(key, 0, section);
            (void)config.GetFloat(key, 0.0, section);
            (void)config.GetStr(key, QString(), section);
        }
        QStringList list;
        config.ReadStrings(section, &list);
    }
    // The bytes written, read and written again, stay the same bytes (how stray bytes are
    // shown may change with the lines around them, which the first write may drop).
    FuzzExpect(config.UpdateFile(), "the store could not be written back");
    const QByteArray written = readBytes(file);
    TVxConfig again(file);
    FuzzExpect(again.UpdateFile(), "the store could not be written again");
    FuzzExpect(readBytes(file) == written, "the store written, read and written again changed");
}

void runHive(const QByteArray &data)
{
    const QString file = scratchFile(u"hive.reg"_s);
    if (!writeBytes(file, data))
        return;
    RegistryHive hive;
    QString error;
    if (hive.load(file, &error) != RegistryHive::Loaded)
        return;
    const QString copy = scratchFile(u"copy.reg"_s);
    FuzzExpect(hive.save(copy, &error), "a loaded hive could not be written");
    RegistryHive again;
    FuzzExpect(again.load(copy, &error) == RegistryHive::Loaded, "a written hive does not load");
    const QString twice = scratchFile(u"twice.reg"_s);
    FuzzExpect(again.save(twice, &error), "a reloaded hive could not be written");
    FuzzExpect(readBytes(copy) == readBytes(twice),
               "a hive written, read and written again changed");
}

} // namespace

void AddStoreTargets(TFuzzTargets &targets)
{
    targets.push_back(
        { u"config"_s,
          { "[frmOptions]\r\nchkTray.Checked=1\r\nedtName.Text=\"  two\"\r\n\r\n[Numbers]\r\n"
            "DocIdx=0x1F\r\n; comment\r\n[Documents]\r\n0=/a/b.txt\r\n1=x\\ny\r\n",
            "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0",
            "stray\n[A]\nno equals\n[a]\nK=1\nk=2\n[ B ]\r =\r\n" },
          runConfig });
    targets.push_back({ u"hive"_s,
                        { "Orvanta registry hive 1\n\n[]\n@=\"root\"\n\n[Software\\Run]\n"
                          "\"Orvanta\"=\"\\\"/opt/o\\\"\\n\"\n@=dword:0000002a\n"
                          "\"Path\"=expand:\"%HOME%\"\n",
                          "Orvanta registry hive 1\r\n[A\\B\\C]\r\n[a\\b]\r\n\"x\"=\"y\"\r\n",
                          // A key deeper than a hive may hold.
                          "Orvanta registry hive 1\n[" + QByteArray("k\\").repeated(600) + "]\n" },
                        runHive });
}
