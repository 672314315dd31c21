#include "BandForm.h"
#include "BandOptionsHost.h"
#include "CaseName.h"
#include "FormOptions.h"
#include "FormPron.h"
#include "HotkeysPage.h"
#include "OptionPages.h"
#include "PronPage.h"
#include "Pronunciation.h"
#include "RemindersPage.h"
#include "ScopedEnv.h"
#include "SharedSpeech.h"
#include "SystemIntegration.h"
#include "TempRegistry.h"
#include "TestLog.h"
#include "VoicesPage.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxFormLayout.h"
#include "VxListView.h"
#include "WhenModal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString Sec = u"frmOptions"_s;
// What orvdesk keeps in config.ini that the band has no list for.
const QStringList DeskReminders { u"1;0;2027-01-01 10:00;Call home"_s };
const QString DeskHotkey = u"Shift+Ctrl+Alt+Q"_s;

// The band's preferences dialog in a fresh program folder, as the band finds it beside a
// desktop program that keeps reminders and hotkeys; msMain held as a band window holds it.
class BandOptions : public testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(InitCommonLibrary(m_dir.path(), &error)) << error.toStdString();
        QFile::copy(QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data/config.def"_s,
                    m_dir.filePath(u"config.def"_s));
        AppConfig->Rename(m_dir.filePath(u"config.def"_s), true);
        AppConfig->Rename(m_dir.filePath(u"config.ini"_s), false);
        AppConfig->WriteStrings(u"Reminders"_s, DeskReminders);
        AppConfig->WriteString(u"Hotkeys"_s, u"actSpchTTS"_s, DeskHotkey);
        ASSERT_TRUE(AppConfig->UpdateFile());
        CreatePronunciationList(*AppConfig);
        m_speech.emplace();
    }

    void TearDown() override
    {
        dlg.reset();
        host.reset();
        m_speech.reset();
        FreePronunciationList();
        FinalizeCommonLibrary();
    }

    TfrmOptions &open()
    {
        host = std::make_unique<TBandOptionsHost>(**m_speech, QIcon());
        dlg = std::make_unique<TfrmOptions>(*host);
        dlg->show();
        return *dlg;
    }

    template<typename W> W *control(const QString &Name) const
    {
        auto *w = qobject_cast<W *>(FindDesignedComponent(*dlg, Name));
        EXPECT_TRUE(w) << Name.toStdString();
        return w;
    }

    // OK or Apply as the user presses it: the idle pass has enabled it first.
    void press(QPushButton *Button)
    {
        dlg->AppEvntsIdle();
        ASSERT_TRUE(Button->isEnabled()) << Button->objectName().toStdString();
        Button->click();
    }

    // Confirms the next message box (the restore's question).
    void confirmNextBox()
    {
        whenModal<QMessageBox>([](QMessageBox *box) {
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                ADD_FAILURE() << "no OK in " << box->text().toStdString();
        });
    }

    [[nodiscard]] TVxConfig ini() const { return TVxConfig(m_dir.filePath(u"config.ini"_s)); }
    [[nodiscard]] QString logText() const { return readLogText(m_dir.filePath(u"log.txt"_s)); }

    std::unique_ptr<TBandOptionsHost> host;
    std::unique_ptr<TfrmOptions> dlg;

private:
    TempRegistry m_registry;
    QTemporaryDir m_home;
    ScopedEnv m_homeEnv { "HOME", m_home.path().toUtf8() };
    ScopedEnv m_config { "XDG_CONFIG_HOME", m_home.filePath(u"config"_s).toUtf8() };
    ScopedEnv m_data { "XDG_DATA_HOME", m_home.filePath(u"data"_s).toUtf8() };
    QTemporaryDir m_dir;
    std::optional<TSharedSpeech> m_speech;
};

// The controls the band's dialog disables at every idle, in this order.
const QStringList Locked { u"chkAutoNext"_s, u"chkIsRepeat"_s,    u"chkTray"_s,
                           u"grpTray"_s,     u"lblDocDir"_s,      u"edtDocDir"_s,
                           u"grpEdt"_s,      u"grp02Clipboard"_s, u"grp04Hotkeys"_s,
                           u"lblJump"_s,     u"spnJump"_s,        u"cboSpdStp"_s,
                           u"lblSpdStp"_s,   u"grpTypeSpk"_s,     u"grp07CtrlTags"_s,
                           u"grp08Misc"_s,   u"grp09Alarm"_s,     u"grp10Reminders"_s };

TEST(BandOptionsHostTest, LocksTheControlsInTheirOrder)
{
    TVxSpeech speech;
    EXPECT_EQ(TBandOptionsHost(speech, QIcon()).OptLockedControls(), Locked);
}

struct EnablingCase
{
    const char *name;
    // "name=1"/"name=0" sets a check box, "cboOutFmt=n" the output format.
    std::vector<const char16_t *> set;
    std::vector<const char16_t *> enabled;
    std::vector<const char16_t *> disabled;
};

class BandEnabling : public BandOptions, public testing::WithParamInterface<EnablingCase>
{
};

// Only Audio Output, Voices, Pronunciation and the ignore characters stay usable, whatever the
// boxes of the other pages say; the rules of the usable pages run as on the desktop.
TEST_P(BandEnabling, FollowsTheBandsRules)
{
    const EnablingCase &c = GetParam();
    open();
    for (const char16_t *s : c.set) {
        const QStringList kv = QString::fromUtf16(s).split(u'=');
        if (kv[0] == u"cboOutFmt"_s)
            control<TComboBox>(kv[0])->setCurrentIndex(kv[1].toInt());
        else
            control<QCheckBox>(kv[0])->setChecked(kv[1] == u"1"_s);
    }
    dlg->AppEvntsIdle();
    for (const char16_t *name : c.enabled)
        EXPECT_TRUE(control<QWidget>(QString::fromUtf16(name))->isEnabled())
            << QString::fromUtf16(name).toStdString();
    for (const char16_t *name : c.disabled)
        EXPECT_FALSE(control<QWidget>(QString::fromUtf16(name))->isEnabled())
            << QString::fromUtf16(name).toStdString();
    for (const QString &name : Locked)
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    States, BandEnabling,
    testing::Values(
        EnablingCase { "OtherPagesSwitchedOn",
                       { u"chkTray=1", u"chkWatchClipboard=1", u"chkGreeting=1", u"chkHint=1",
                         u"chkAlarm=1", u"chkRmd=1" },
                       { u"cboOutFmt", u"edtOutDir", u"chkAutoOpenOut", u"chkAutoName",
                         u"cboRealTime", u"cboWavFmt5", u"lvVoc", u"btnVocChk", u"btnVocUnchk",
                         u"chkIgnoreChars", u"chkPronEditor" },
                       { u"chkMinToTray", u"btnFont", u"chkWatchClipboard", u"cboDefAction",
                         u"lvHotkey", u"chkKeyToSpeech", u"chkTag5", u"spnVol", u"chkHint",
                         u"edtGreeting", u"chkAutoRun", u"chkContext", u"btnInstIETb", u"chkAlarm",
                         u"chkRmd", u"lvRmd", u"btnRmdNew" } },
        EnablingCase { "Mp3", { u"cboOutFmt=1" }, { u"grpMP3", u"cboKHZ", u"cboKBPS" }, {} },
        EnablingCase { "Wav", { u"cboOutFmt=0" }, {}, { u"grpMP3", u"cboKHZ", u"cboKBPS" } },
        EnablingCase { "IgnoreCharsOn", { u"chkIgnoreChars=1" }, { u"edtIgnoreChars" }, {} },
        EnablingCase { "IgnoreCharsOff", { u"chkIgnoreChars=0" }, {}, { u"edtIgnoreChars" } },
        EnablingCase { "PronOn",
                       { u"chkPronEditor=1" },
                       { u"lblPron", u"lvPron", u"btnPronNew", u"btnPronRestore" },
                       { u"btnPronMod", u"btnPronDel" } },
        EnablingCase { "PronOff",
                       { u"chkPronEditor=0" },
                       {},
                       { u"lblPron", u"lvPron", u"btnPronNew", u"btnPronRestore" } }),
    CaseName());

// The band's Options button opens the preferences dialog modally over the band, as the band
// builds it: Misc and the other desktop pages locked.
TEST_F(BandOptions, OptionsButtonOpensTheBandsDialog)
{
    TBandForm band(nullptr);
    bool miscLocked = false;
    bool audioUsable = false;
    bool opened = false;
    whenModal<TfrmOptions>(
        [&](TfrmOptions *form) {
            opened = true;
            form->AppEvntsIdle();
            miscLocked = !form->findChild<QWidget *>(u"grp08Misc"_s)->isEnabled();
            audioUsable = form->findChild<QWidget *>(u"cboOutFmt"_s)->isEnabled();
            form->Button3->click();
        },
        &band);
    band.tbOptions->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(miscLocked);
    EXPECT_TRUE(audioUsable);
}

// The hotkeys and reminders pages show empty lists; restoring the defaults marks the voices
// changed but not the hotkeys, and OK keeps the desktop's reminders.
TEST_F(BandOptions, RestoreDoesNotMarkTheHotkeysChanged)
{
    open();
    EXPECT_EQ(dlg->findChild<THotkeysPage *>()->lvHotkey->topLevelItemCount(), 0);
    EXPECT_EQ(dlg->findChild<TRemindersPage *>()->lvRmd->topLevelItemCount(), 0);
    dlg->AppEvntsIdle();
    EXPECT_FALSE(dlg->btnOK->isEnabled());

    confirmNextBox();
    dlg->btnDefClick();
    EXPECT_FALSE(dlg->mbHotkeyChanged);
    EXPECT_TRUE(dlg->mbVocChanged);
    EXPECT_FALSE(dlg->mbRmdChanged);
    press(dlg->btnOK);
    QStringList reminders;
    ini().ReadStrings(u"Reminders"_s, &reminders);
    EXPECT_EQ(reminders, DeskReminders);
}

// OK stores what the usable pages changed (voice order, output format, a correction) and
// leaves the desktop's reminders and hotkeys as they are.
TEST_F(BandOptions, OkStoresTheBandsPagesAndKeepsTheDesktopsLists)
{
    open();
    auto *voices = dlg->findChild<TVoicesPage *>();
    ASSERT_GE(voices->lvVoc->topLevelItemCount(), 2);
    const QString second = voices->lvVoc->topLevelItem(1)->text(0);
    voices->lvVoc->setCurrentItem(voices->lvVoc->topLevelItem(1));
    voices->btnVocUpClick();
    control<TComboBox>(u"cboOutFmt"_s)->setCurrentIndex(0);
    const QStringList corrections = *mssPron;
    auto *pron = dlg->findChild<TPronPage *>();
    pron->chkPronEditor->setChecked(true);
    whenModal<TfrmPron>([](TfrmPron *form) {
        form->edtWord->setText(u"Tom"_s);
        form->edtPron->setText(u"Thomas"_s);
        form->chkCase->setChecked(false);
        form->chkWhole->setChecked(true);
        form->btnOk->click();
    });
    pron->btnPronNewClick();
    press(dlg->btnOK);

    const TVxConfig stored = ini();
    EXPECT_EQ(stored.ReadString(Sec, u"cboOutFmt.ItemIndex"_s, QString()), u"0"_s);
    EXPECT_EQ(stored.ReadString(Sec, u"chkPronEditor.Checked"_s, QString()), u"1"_s);
    QStringList keys;
    stored.ReadSection(u"Voices"_s, &keys);
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_TRUE(stored.ReadString(u"Voices"_s, keys.first(), QString()).endsWith(second));
    QStringList list;
    stored.ReadStrings(u"PronunciationCorrections"_s, &list);
    EXPECT_EQ(list, corrections + QStringList { u"1;Tom;Thomas;0;1"_s });
    EXPECT_EQ(*mssPron, list);
    stored.ReadStrings(u"Reminders"_s, &list);
    EXPECT_EQ(list, DeskReminders);
    EXPECT_EQ(stored.ReadString(u"Hotkeys"_s, u"actSpchTTS"_s, QString()), DeskHotkey);
}

// Start at log-in and the text-file commands are never written from inside the browser, even
// when their boxes were changed; the refusal is logged.
TEST_F(BandOptions, NoDesktopIntegrationFromTheBand)
{
    open();
    control<QCheckBox>(u"chkAutoRun"_s)->setChecked(true);
    control<QCheckBox>(u"chkContext"_s)->setChecked(true);
    press(dlg->btnApply);
    EXPECT_FALSE(IsAutoRunInstalled());
    EXPECT_FALSE(IsTxtContextMenuInstalled());
    EXPECT_TRUE(logText().contains(u"cannot be changed from inside another program"_s));
    EXPECT_FALSE(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + u"/autostart"_s)
                     .exists());
}

} // namespace
