#include "BandForm.h"
#include "BandOptionsHost.h"
#include "CaseName.h"
#include "EventPump.h"
#include "FormMain.h"
#include "FormOptions.h"
#include "ProgramFolder.h"
#include "Pronunciation.h"
#include "Registry.h"
#include "SharedSpeech.h"
#include "TempRegistry.h"
#include "TestLog.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxDirEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr char BandClsid[] = "{CFE40ED8-564E-4693-A9D9-80DB70C8E460}";

// orvdesk and the band in one program folder, sharing config.ini: one program runs as a real
// process beside this one, which plays the other. Param has `firstRun`: whether the folder has
// no config.ini yet, so both programs start from config.def.
template<typename Param> class SharedFolder : public testing::TestWithParam<Param>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid() && m_runtime.isValid() && m_registry.isValid());
        const QString data = QStringLiteral(ORV_TEST_DATA_DIR "../../data");
        (void)CopyFolder(data, m_dir.path());
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BIN_DIR "orvdesk"), path(u"orvdesk"_s)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BIN_DIR "orvband.so"), path(u"orvband.so"_s)));
        registerBand();
        // Nothing at start that speaks or waits for the user.
        TVxConfig ini(path(u"config.def"_s));
        ini.SetBool(u"chkGreeting.Checked"_s, false, u"frmOptions"_s);
        ini.SetBool(u"chkTodayTip.Checked"_s, false, u"frmOptions"_s);
        if (!this->GetParam().firstRun) {
            ini.Rename(path(u"config.ini"_s), false);
            previousSession(ini);
        }
        ASSERT_TRUE(ini.UpdateFile());
    }

    void TearDown() override
    {
        unloadBand();
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    // What an earlier session left in config.ini besides the defaults.
    virtual void previousSession(TVxConfig &) { }

    [[nodiscard]] QString folder() const { return m_dir.path(); }
    [[nodiscard]] QString path(const QString &Name) const { return m_dir.filePath(Name); }

    // Starts orvdesk as a user does; it has read config.ini once it logs.
    void startDesk()
    {
        start(path(u"orvdesk"_s), {});
        ASSERT_TRUE(pumpUntil([this] {
            return readLogText(path(u"log.txt"_s)).contains(u"System Information"_s);
        })) << "orvdesk did not start";
        pumpFor(500);
    }

    // Starts the browser with the band registered in the folder; the band is in its window once
    // the page is shown.
    void startBrowser()
    {
        start(QStringLiteral(ORV_BIN_DIR "orvbandhost"),
              { u"--page"_s, QStringLiteral(ORV_TEST_DATA_DIR "band_host/plain.html") });
        QString errors;
        ASSERT_TRUE(pumpUntil(
            [&] {
                errors += QString::fromUtf8(m_program.readAllStandardError());
                return errors.contains(u"page shown"_s)
                    || m_program.state() == QProcess::NotRunning;
            },
            180000))
            << "the browser did not show its page: " << errors.toStdString();
        ASSERT_TRUE(errors.contains(u"page shown"_s)) << errors.toStdString();
    }

    // Ends the program as the session's end does: it closes its window and stores its state.
    void endProgram()
    {
        ::kill(static_cast<pid_t>(m_program.processId()), SIGTERM);
        ASSERT_TRUE(pumpUntil([this] { return m_program.state() == QProcess::NotRunning; }))
            << "the program did not end";
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program.exitCode(), 0);
    }

    // The band's library in this process, loaded by the browser.
    void loadBand()
    {
        QString error;
        ASSERT_TRUE(InitCommonLibrary(m_dir.path(), &error, amBand)) << error.toStdString();
        m_bandLoaded = true;
        CreatePronunciationList(*AppConfig);
        speech.emplace();
        host.emplace(**speech, QIcon());
    }

    // The browser unloads the band.
    void unloadBand()
    {
        if (!m_bandLoaded)
            return;
        m_bandLoaded = false;
        dlg.reset();
        band.reset();
        host.reset();
        speech.reset();
        FreePronunciationList();
        FinalizeCommonLibrary();
    }

    std::optional<TSharedSpeech> speech;
    std::optional<TBandOptionsHost> host;
    std::unique_ptr<TBandForm> band;
    std::unique_ptr<TfrmOptions> dlg;

private:
    void start(const QString &Program, const QStringList &Arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        env.insert(u"HOME"_s, m_runtime.path());
        env.insert(u"XDG_CONFIG_HOME"_s, m_runtime.filePath(u"config"_s));
        m_program.setProcessEnvironment(env);
        m_program.setStandardOutputFile(QProcess::nullDevice());
        m_program.start(Program, Arguments);
        ASSERT_TRUE(m_program.waitForStarted());
    }

    // As the band's installation registers it: its class, and a toolbar of the browser.
    void registerBand()
    {
        using namespace orv::registry;
        TRegistry classes(HKEY_CLASSES_ROOT);
        ASSERT_TRUE(
            classes.OpenKey(u"CLSID\\"_s + QLatin1String(BandClsid) + u"\\InprocServer32"_s, true));
        classes.WriteString(QString(), path(u"orvband.so"_s));
        TRegistry toolbars(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(toolbars.OpenKey(u"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"_s, true));
        toolbars.WriteString(QLatin1String(BandClsid), QString());
    }

    TempRegistry m_registry;
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QProcess m_program;
    bool m_bandLoaded = false;
};

struct OrderCase
{
    const char *name;
    // Whether the band confirms its dialog while orvdesk still runs (orvdesk ends last); the
    // band has read config.ini before orvdesk ends in both orders.
    bool bandFirst;
    bool firstRun;
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class SharedConfig : public SharedFolder<OrderCase>
{
protected:
    // The band's Options dialog changes the output format and the ignore characters.
    void bandChangesOptions()
    {
        loadBand();
        if (HasFatalFailure())
            return;
        dlg = std::make_unique<TfrmOptions>(*host);
        dlg->show();
        dlg->findChild<TComboBox *>(u"cboOutFmt"_s)->setCurrentIndex(0);
        dlg->findChild<QLineEdit *>(u"edtIgnoreChars"_s)->setText(u"#~"_s);
    }

    // OK in the band's dialog, then the browser unloads the band.
    void bandConfirms()
    {
        dlg->AppEvntsIdle();
        EXPECT_TRUE(dlg->btnOK->isEnabled());
        dlg->btnOK->click();
        unloadBand();
    }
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
        endProgram();
    } else {
        endProgram();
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

struct ChoiceCase
{
    const char *name;
    // Whether orvdesk's user makes the choices (the band runs in the browser untouched);
    // otherwise the band's user makes them and orvdesk runs untouched.
    bool deskChooses;
    bool firstRun;
};

void PrintTo(const ChoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

// One program's user chooses a voice and an output folder and ends it; the other program, started
// before and never touched, ends after it. It shows the voice it found stored, or the first one in
// place of one no longer installed, and the first-run defaults of an empty output folder, but none
// of that is its user's choice: the choices stay in config.ini. The first-run defaults nobody
// changed are stored.
class UsersChoices : public SharedFolder<ChoiceCase>
{
protected:
    // The voice chosen last session is no longer installed.
    void previousSession(TVxConfig &Ini) override
    {
        Ini.SetInt(u"VocIdx"_s, 9999, u"Numbers"_s);
        Ini.SetStr(u"edtOutDir.Text"_s, path(u"Output/"_s), u"frmOptions"_s);
        Ini.SetStr(u"edtDocDir.Text"_s, path(u"Documents/"_s), u"frmOptions"_s);
    }

    // Chooses the last voice of the box, as the user picks it; its engine index.
    static int chooseLastVoice(QComboBox &Box)
    {
        const int last = Box.count() - 1;
        Box.setCurrentIndex(last);
        Q_EMIT Box.activated(last);
        return Box.itemData(last).toInt();
    }

    // The Preferences dialog of this process's program: a new output folder, then OK.
    void chooseOutputFolder(TOptionsHost &Host, const QString &Folder)
    {
        TfrmOptions options(Host);
        options.show();
        options.findChild<TVxDirEdit *>(u"edtOutDir"_s)->SetText(Folder);
        options.AppEvntsIdle();
        ASSERT_TRUE(options.btnOK->isEnabled());
        options.btnOK->click();
    }

    // orvdesk in this process: its user chooses, then closes it. The engine index of the voice.
    int chooseInDesk(const QString &Folder)
    {
        QString error;
        if (!InitCommonLibrary(folder(), &error)) {
            ADD_FAILURE() << error.toStdString();
            return -1;
        }
        mssPron = std::make_unique<QStringList>();
        auto window = std::make_unique<TfrmMain>();
        window->show();
        const int voice = chooseLastVoice(*window->cbVoc);
        chooseOutputFolder(*window, Folder);
        window.reset();
        mssPron.reset();
        FinalizeCommonLibrary();
        return voice;
    }

    // The band in this process: its user chooses, then the browser unloads it.
    int chooseInBand(const QString &Folder)
    {
        loadBand();
        if (HasFatalFailure())
            return -1;
        band = std::make_unique<TBandForm>(nullptr);
        const int voice = chooseLastVoice(*band->cbVoc);
        chooseOutputFolder(*host, Folder);
        unloadBand();
        return voice;
    }
};

TEST_P(UsersChoices, StayWhenTheOtherProgramEndsLater)
{
    const bool inDesk = GetParam().deskChooses;
    inDesk ? startBrowser() : startDesk();
    if (HasFatalFailure())
        return;
    const QString chosen = path(u"Mine/"_s);
    const int voice = inDesk ? chooseInDesk(chosen) : chooseInBand(chosen);
    if (HasFatalFailure())
        return;
    ASSERT_GT(voice, 0) << "fewer than two voices, or the first one chosen";
    endProgram();

    const TVxConfig ini(path(u"config.ini"_s));
    EXPECT_EQ(ini.GetInt(u"VocIdx"_s, -1, u"Numbers"_s), voice);
    // Nobody chose another document than the first one opened.
    EXPECT_FALSE(ini.ValueExists(u"Numbers"_s, u"DocIdx"_s));
    const auto option = [&ini](const QString &Name) {
        return ini.GetStr(Name + u".Text"_s, QString(), u"frmOptions"_s).toStdString();
    };
    EXPECT_EQ(option(u"edtOutDir"_s), chosen.toStdString());
    EXPECT_EQ(option(u"edtDocDir"_s), path(u"Documents/"_s).toStdString());
    QStringList documents;
    ini.ReadStrings(u"Documents"_s, &documents);
    EXPECT_EQ(documents.join(u'\n').toStdString(),
              QStringList({ path(u"Documents/Sample1.txt"_s), path(u"Documents/Sample2.txt"_s),
                            path(u"Documents/Sample3.txt"_s) })
                  .join(u'\n')
                  .toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, UsersChoices,
    testing::Values(ChoiceCase { "FirstRunBandChoosesDeskEndsLater", false, true },
                    ChoiceCase { "FirstRunDeskChoosesBandEndsLater", true, true },
                    ChoiceCase { "BandChoosesDeskEndsLater", false, false },
                    ChoiceCase { "DeskChoosesBandEndsLater", true, false }),
    CaseName());

} // namespace
