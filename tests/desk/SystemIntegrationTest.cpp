#include "SystemIntegration.h"

#include "FileBytes.h"
#include "ScopedEnv.h"
#include "ScopedValue.h"
#include "VxApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The desktop's folders in a temporary home, and a program folder whose name holds what an
// Exec line must quote or escape. GLib cannot load an entry whose program path holds "%" (it
// looks the program up before it undoes the "%%"), so that escape is shown by the Exec line
// table of the platform tests and by the "%" in the chosen file's name here.
class SystemIntegration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QStandardPaths::setTestModeEnabled(false);
        ASSERT_TRUE(QDir().mkpath(programDir()));
    }
    void TearDown() override { QStandardPaths::setTestModeEnabled(true); }

    QString programDir() const
    {
        return m_root.filePath(u"my \"prog\" $HOME `id` it's\\here"_s) + u'/';
    }
    QString autostartDir() const { return m_root.filePath(u"config/autostart"_s); }
    QString applicationsDir() const { return m_root.filePath(u"data/applications"_s); }
    QStringList entries(const QString &Dir) const
    {
        return QDir(Dir).entryList({ u"*.desktop"_s }, QDir::Files, QDir::Name);
    }

    // A program in the program folder that writes the arguments it received, each ended by a
    // NUL byte, into `Name`.args at the temporary root.
    QString writeStandIn(const QString &Name) const
    {
        const QString out = m_root.filePath(Name + u".args"_s);
        const QString program = programDir() + Name;
        const QByteArray script = "#!/bin/sh\nfor a; do printf '%s\\0' \"$a\"; done > '"
            + out.toUtf8() + ".part' && mv '" + out.toUtf8() + ".part' '" + out.toUtf8() + "'\n";
        EXPECT_TRUE(writeFileBytes(program, script));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return out;
    }

    // Launches the entry as a desktop does and returns the arguments the program received.
    static QList<QByteArray> launch(const QString &Entry, const QStringList &Files,
                                    const QString &ArgsFile)
    {
        QProcess gio;
        gio.start(u"gio"_s, QStringList { u"launch"_s, Entry } + Files);
        EXPECT_TRUE(gio.waitForFinished(30000));
        EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().constData();
        // gio returns once the program is started, not when it ends.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ArgsFile); }, 30000));
        QList<QByteArray> args = readFileBytes(ArgsFile).split('\0');
        args.removeLast();
        QFile::remove(ArgsFile);
        return args;
    }

    static void expectValid(const QString &Entry)
    {
        QProcess validate;
        validate.start(u"desktop-file-validate"_s, { Entry });
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().constData();
    }

    QTemporaryDir m_root;
    ScopedEnv m_config { "XDG_CONFIG_HOME", m_root.filePath(u"config"_s).toUtf8() };
    ScopedEnv m_data { "XDG_DATA_HOME", m_root.filePath(u"data"_s).toUtf8() };
    ScopedValue<QString> m_appDir { AppDir, programDir() };
};

TEST_F(SystemIntegration, AutoRunEntryStartsTheProgramAndGoesAloneWhenTurnedOff)
{
    const QString args = writeStandIn(u"orvdesk"_s);
    ASSERT_TRUE(QDir().mkpath(autostartDir()));
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n";
    ASSERT_TRUE(writeFileBytes(autostartDir() + u"/other.desktop"_s, foreign));

    EXPECT_FALSE(IsAutoRunInstalled());
    SetAutoRun(true);
    EXPECT_TRUE(IsAutoRunInstalled());
    QStringList written = entries(autostartDir());
    ASSERT_EQ(written.size(), 2) << qPrintable(written.join(u' '));
    written.removeOne(u"other.desktop"_s);
    const QString entry = autostartDir() + u'/' + written.first();
    expectValid(entry);
    EXPECT_EQ(launch(entry, {}, args), QList<QByteArray> {});

    SetAutoRun(false);
    EXPECT_FALSE(IsAutoRunInstalled());
    EXPECT_EQ(entries(autostartDir()), QStringList { u"other.desktop"_s });
    EXPECT_EQ(readFileBytes(autostartDir() + u"/other.desktop"_s), foreign);
    // Turning off what is already off is no failure.
    SetAutoRun(false);
}

TEST_F(SystemIntegration, TextFileVerbsRunTheSpeakerWithTheirSwitchAndTheFile)
{
    const QString args = writeStandIn(u"orvspeak"_s);
    ASSERT_TRUE(QDir().mkpath(applicationsDir()));
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Editor\nExec=ed %f\n"
                               "MimeType=text/plain;\n";
    ASSERT_TRUE(writeFileBytes(applicationsDir() + u"/editor.desktop"_s, foreign));
    const QString text = m_root.filePath(u"a \"b\" $c %d.txt"_s);
    ASSERT_TRUE(writeFileBytes(text, "Hello\n"));

    EXPECT_FALSE(IsTxtContextMenuInstalled());
    SetTxtContextMenu(true);
    EXPECT_TRUE(IsTxtContextMenuInstalled());
    const QStringList written = entries(applicationsDir());
    ASSERT_EQ(written.size(), 4) << qPrintable(written.join(u' '));

    QMap<QString, QByteArray> switchOfCaption;
    for (const QString &name : written) {
        if (name == u"editor.desktop"_s)
            continue;
        const QString entry = applicationsDir() + u'/' + name;
        SCOPED_TRACE(qPrintable(name));
        expectValid(entry);
        const QByteArray bytes = readFileBytes(entry);
        EXPECT_TRUE(bytes.contains("\nMimeType=text/plain;\n"));
        const QList<QByteArray> received = launch(entry, { text }, args);
        ASSERT_EQ(received.size(), 2);
        EXPECT_EQ(received.at(1), text.toUtf8());
        const qsizetype name0 = bytes.indexOf("\nName=") + 6;
        switchOfCaption.insert(
            QString::fromUtf8(bytes.mid(name0, bytes.indexOf('\n', name0) - name0)),
            received.at(0));
    }
    const QMap<QString, QByteArray> expected { { u"Read Aloud"_s, "/tts" },
                                               { u"Read to WAV"_s, "/ttw" },
                                               { u"Read to MP3"_s, "/ttm" } };
    EXPECT_EQ(switchOfCaption, expected);

    SetTxtContextMenu(false);
    EXPECT_FALSE(IsTxtContextMenuInstalled());
    EXPECT_EQ(entries(applicationsDir()), QStringList { u"editor.desktop"_s });
    EXPECT_EQ(readFileBytes(applicationsDir() + u"/editor.desktop"_s), foreign);
}

TEST_F(SystemIntegration, VerbsAreOfferedOnlyWhileTheSpeakerIsThere)
{
    SetTxtContextMenu(true);
    QProcess gio;
    gio.start(u"gio"_s, { u"launch"_s, applicationsDir() + u"/orvanta-read-aloud.desktop"_s });
    ASSERT_TRUE(gio.waitForFinished(30000));
    EXPECT_NE(gio.exitCode(), 0);
    SetTxtContextMenu(false);
}

// Each failure is thrown with a message for the user, and leaves nothing half written.
TEST_F(SystemIntegration, FailuresSayWhy)
{
    // The folders cannot be made where a file stands.
    ASSERT_TRUE(writeFileBytes(m_root.filePath(u"config"_s), "x"));
    ASSERT_TRUE(writeFileBytes(m_root.filePath(u"data"_s), "x"));
    EXPECT_THROW(SetAutoRun(true), std::runtime_error);
    EXPECT_THROW(SetTxtContextMenu(true), std::runtime_error);
    EXPECT_FALSE(IsAutoRunInstalled());
    EXPECT_FALSE(IsTxtContextMenuInstalled());
    ASSERT_TRUE(QFile::remove(m_root.filePath(u"config"_s)));
    ASSERT_TRUE(QFile::remove(m_root.filePath(u"data"_s)));

    ScopedValue<QString> brokenDir(AppDir, m_root.filePath(u"a\nb"_s) + u'/');
    try {
        SetAutoRun(true);
        ADD_FAILURE() << "a program folder with a line break was taken";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"auto-launch"_s)) << e.what();
    }
    EXPECT_THROW(SetTxtContextMenu(true), std::runtime_error);
    EXPECT_TRUE(entries(autostartDir()).isEmpty());
    EXPECT_TRUE(entries(applicationsDir()).isEmpty());
}

} // namespace
