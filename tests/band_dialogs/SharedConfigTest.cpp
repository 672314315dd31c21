#include "BandOptionsHost.h"
#include "CaseName.h"
#include "EventPump.h"
#include "FormOptions.h"
#include "ProgramFolder.h"
#include "Pronunciation.h"
#include "ScopedEnv.h"
#include "SharedSpeech.h"
#include "TempRegistry.h"
#include "TestLog.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct OrderCase
{
    const char *name;
    // Whether the band confirms its dialog while orvdesk still runs (orvdesk ends last); the
    // band has read config.ini before orvdesk ends in both orders.
    bool bandFirst;
    // Whether the folder has no config.ini yet, so both programs start from config.def.
    bool firstRun;
};

// orvdesk and the band in one program folder, sharing config.ini: orvdesk runs as the real
// program; the band is this process, started as the browser starts it.
class SharedConfig : public testing::TestWithParam<OrderCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid() && m_runtime.isValid());
        const QString data = QStringLiteral(ORV_TEST_DATA_DIR "../../data");
        (void)CopyFolder(data, m_dir.path());
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BIN_DIR "orvdesk"), path(u"orvdesk"_s)));
        // Nothing at start that speaks or waits for the user.
        TVxConfig ini(path(u"config.def"_s));
        ini.SetBool(u"chkGreeting.Checked"_s, false, u"frmOptions"_s);
        ini.SetBool(u"chkTodayTip.Checked"_s, false, u"frmOptions"_s);
        if (!GetParam().firstRun)
            ini.Rename(path(u"config.ini"_s), false);
        ASSERT_TRUE(ini.UpdateFile());
    }

    void TearDown() override
    {
        unloadBand();
        if (m_desk.state() != QProcess::NotRunning) {
            m_desk.kill();
            m_desk.waitForFinished();
        }
    }

    [[nodiscard]] QString path(const QString &Name) const { return m_dir.filePath(Name); }

    void startDesk()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        env.insert(u"HOME"_s, m_runtime.path());
        env.insert(u"XDG_CONFIG_HOME"_s, m_runtime.filePath(u"config"_s));
        m_desk.setProcessEnvironment(env);
        m_desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_desk.setStandardOutputFile(QProcess::nullDevice());
        m_desk.start(path(u"orvdesk"_s), {});
        ASSERT_TRUE(m_desk.waitForStarted());
        // Its log is written once its store is loaded.
        ASSERT_TRUE(pumpUntil([this] {
            return readLogText(path(u"log.txt"_s)).contains(u"System Information"_s);
        })) << "orvdesk did not start";
        pumpFor(500);
    }

    // Ends orvdesk as the session's end does: it closes its window and stores its state.
    void endDesk()
    {
        ::kill(static_cast<pid_t>(m_desk.processId()), SIGTERM);
        ASSERT_TRUE(pumpUntil([this] { return m_desk.state() == QProcess::NotRunning; }));
        EXPECT_EQ(m_desk.exitCode(), 0);
    }

    // The band in this process, loaded by the browser: its Options dialog changes the output
    // format and the ignore characters.
    void bandChangesOptions()
    {
        QString error;
        ASSERT_TRUE(InitCommonLibrary(m_dir.path(), &error, amBand)) << error.toStdString();
        m_bandLoaded = true;
        CreatePronunciationList(*AppConfig);
        m_speech.emplace();
        m_host.emplace(**m_speech, QIcon());
        m_dlg.emplace(*m_host);
        m_dlg->show();
        m_dlg->findChild<TComboBox *>(u"cboOutFmt"_s)->setCurrentIndex(0);
        m_dlg->findChild<QLineEdit *>(u"edtIgnoreChars"_s)->setText(u"#~"_s);
    }

    // OK in the band's dialog, then the browser unloads the band.
    void bandConfirms()
    {
        m_dlg->AppEvntsIdle();
        EXPECT_TRUE(m_dlg->btnOK->isEnabled());
        m_dlg->btnOK->click();
        unloadBand();
    }

    void unloadBand()
    {
        if (!m_bandLoaded)
            return;
        m_bandLoaded = false;
        m_dlg.reset();
        m_host.reset();
        m_speech.reset();
        FreePronunciationList();
        FinalizeCommonLibrary();
    }

private:
    TempRegistry m_registry;
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QProcess m_desk;
    bool m_bandLoaded = false;
    std::optional<TSharedSpeech> m_speech;
    std::optional<TBandOptionsHost> m_host;
    std::optional<TfrmOptions> m_dlg;
};

// Whichever program writes last, from the first run on, config.ini keeps the band's options and
// orvdesk's window state; orvdesk's log stays whole and the band logs to a file of its own.
TEST_P(SharedConfig, BothProgramsChangesSurvive)
{
    startDesk();
    if (HasFatalFailure())
        return;
    bandChangesOptions();
    if (HasFatalFailure())
        return;
    if (GetParam().bandFirst) {
        bandConfirms();
        endDesk();
    } else {
        endDesk();
        bandConfirms();
    }

    const TVxConfig ini(path(u"config.ini"_s));
    EXPECT_EQ(ini.ReadString(u"frmOptions"_s, u"cboOutFmt.ItemIndex"_s, QString()), u"0"_s);
    EXPECT_EQ(ini.ReadString(u"frmOptions"_s, u"edtIgnoreChars.Text"_s, QString()), u"#~"_s);
    EXPECT_FALSE(ini.ReadString(u"frmMain"_s, u"FormInfo"_s, QString()).isEmpty());
    const QString deskLog = readLogText(path(u"log.txt"_s));
    EXPECT_TRUE(deskLog.contains(u"System Information"_s));
    EXPECT_TRUE(deskLog.trimmed().endsWith(u"End of log"_s)) << deskLog.right(200).toStdString();
    EXPECT_TRUE(QFileInfo::exists(path(u"orvband.log"_s)));
}

INSTANTIATE_TEST_SUITE_P(Orders, SharedConfig,
                         testing::Values(OrderCase { "BandWritesWhileDeskRuns", true, false },
                                         OrderCase { "BandWritesAfterDeskEnded", false, false },
                                         OrderCase { "FirstRunBandWritesFirst", true, true },
                                         OrderCase { "FirstRunDeskWritesFirst", false, true }),
                         CaseName());

} // namespace
