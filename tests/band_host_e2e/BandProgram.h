/*
 * Sets up a throwaway program folder for the band host and runs orvbandhost over it. The
 * constructor copies the shipped data, the band library and config.def (as config.ini) into a
 * temporary folder, registers the band, and points the output options at an Output subfolder.
 * Tests then adjust config.ini through setOption, start the host with run, and read config to see
 * what it wrote back. Check isValid before running, since a failed copy skips registration.
 */
#pragma once

#include "ProgramFolder.h"
#include "Registry.h"
#include "TempRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A program folder of the test's own with the band library, the shipped data and a
// config.ini, the band registered in a registry of the test's own, and orvbandhost run over
// it as a user would start it.
class BandProgram
{
public:
    static constexpr const char *BandClsid = "{CFE40ED8-564E-4693-A9D9-80DB70C8E460}";

    // What a run of the browser ended with.
    struct Run
    {
        int exitCode = -1;
        QString errors;
    };

    BandProgram()
    {
        // The shipped data sits two levels above the test data folder, next to the sources.
        const QString data = QStringLiteral(ORV_TEST_DATA_DIR "../../data");
        (void)CopyFolder(data, m_dir.path());
        // config.def is taken from the copy just made, so CopyFolder must run first. Because of
        // the && short-circuit, config.ini is not created when copying the library fails.
        m_ok = QFile::copy(QStringLiteral(ORV_BIN_DIR "orvband.so"), library())
            && QFile::copy(m_dir.filePath(QStringLiteral("config.def")), configFile());
        // The band is only registered when both files are in place, so its InprocServer32 path
        // never names a missing library.
        if (m_ok)
            registerBand();
        // These run even when the copies failed, and setOption then returns without writing
        // because config.ini cannot be opened.
        setOption(QStringLiteral("edtOutDir.Text"), outputFolder());
        setOption(QStringLiteral("chkAutoName.Checked"), QStringLiteral("1"));
        QDir().mkpath(outputFolder());
    }

    // Both the file copies and the test registry must have worked.
    [[nodiscard]] bool isValid() const { return m_ok && m_registry.isValid(); }
    [[nodiscard]] QString folder() const { return m_dir.path(); }
    [[nodiscard]] QString library() const { return m_dir.filePath(QStringLiteral("orvband.so")); }
    [[nodiscard]] QString configFile() const
    {
        return m_dir.filePath(QStringLiteral("config.ini"));
    }
    [[nodiscard]] QString outputFolder() const { return m_dir.filePath(QStringLiteral("Output")); }
    [[nodiscard]] static QString page(const QString &name)
    {
        return QStringLiteral(ORV_TEST_DATA_DIR "band_host/") + name;
    }

    // Sets a key of config.ini; a key of no section given lands in "frmOptions".
    void setOption(const QString &key, const QString &value,
                   const QString &section = QStringLiteral("frmOptions"))
    {
        QFile file(configFile());
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        // The program writes the file back with CRLF line ends.
        const QString lineEnd
            = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        // Splitting on the detected ending keeps the file's own line ends when it is joined back.
        QStringList lines = text.split(lineEnd);
        const QString header = QLatin1Char('[') + section + QLatin1Char(']');
        // Only an exact header line matches, so "[frmOptions] " with a trailing space counts as a
        // different section.
        qsizetype at = lines.indexOf(header);
        if (at < 0) {
            // A missing section is appended at the end of the file, and the key then goes right
            // under it.
            lines << header;
            at = lines.size() - 1;
        }
        qsizetype end = at + 1;
        // The section runs up to the next line starting with '[' or to the end of the file.
        while (end < lines.size() && !lines[end].startsWith(QLatin1Char('[')))
            ++end;
        const QString line = key + QLatin1Char('=') + value;
        bool replaced = false;
        for (qsizetype i = at + 1; i < end; ++i) {
            // Matching on "key=" keeps "chkAutoName.Checked" from matching
            // "chkAutoName.CheckedX=". Every matching line in the section is replaced, not just
            // the first one.
            if (lines[i].startsWith(key + QLatin1Char('='))) {
                lines[i] = line;
                replaced = true;
            }
        }
        if (!replaced)
            lines.insert(at + 1, line);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(lines.join(lineEnd).toUtf8());
    }

    [[nodiscard]] QString config() const
    {
        QFile file(configFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Runs orvbandhost to its end with these arguments.
    [[nodiscard]] static Run run(const QStringList &arguments, int ms = 180000)
    {
        QProcess host;
        host.start(QStringLiteral(ORV_BIN_DIR "orvbandhost"), arguments);
        Run result;
        // On timeout the host is killed, exitCode keeps its -1 and only the error output is
        // returned.
        if (!host.waitForFinished(ms)) {
            host.kill();
            host.waitForFinished();
            result.errors = QString::fromUtf8(host.readAllStandardError());
            return result;
        }
        result.errors = QString::fromUtf8(host.readAllStandardError());
        // A crash also reports -1, so -1 covers timeout, crash, or a real exit code of -1.
        result.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
        return result;
    }

    void unregisterBand()
    {
        // Only the toolbar entry is removed. The CLSID key written by registerBand stays.
        orv::registry::TRegistry toolbars(orv::registry::HKEY_LOCAL_MACHINE);
        if (toolbars.OpenKey(QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"),
                             false))
            toolbars.DeleteValue(QLatin1String(BandClsid));
    }

private:
    void registerBand()
    {
        using namespace orv::registry;
        TRegistry classes(HKEY_CLASSES_ROOT);
        // The true argument lets the key be created. Its unnamed default value becomes the library
        // path in the program folder.
        if (classes.OpenKey(QStringLiteral("CLSID\\") + QLatin1String(BandClsid)
                                + QStringLiteral("\\InprocServer32"),
                            true))
            classes.WriteString(QString(), library());
        TRegistry toolbars(HKEY_LOCAL_MACHINE);
        if (toolbars.OpenKey(QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"),
                             true))
            toolbars.WriteString(QLatin1String(BandClsid), QString());
    }

    QTemporaryDir m_dir;
    TempRegistry m_registry;
    // Set only by the constructor from the two file copies.
    bool m_ok = false;
};
