#include "AlarmPage.h"
#include "CaptionCheckBox.h"
#include "CaseName.h"
#include "ColorBox.h"
#include "DeskFixture.h"
#include "EventPump.h"
#include "FileBytes.h"
#include "FormOptions.h"
#include "FormRmd.h"
#include "Lame.h"
#include "Notebook.h"
#include "OptionPages.h"
#include "OptionsHost.h"
#include "ReminderRecord.h"
#include "RemindersPage.h"
#include "SamplePanel.h"
#include "ScopedEnv.h"
#include "SmallDisk.h"
#include "SystemIntegration.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxDirEdit.h"
#include "VxFormLayout.h"
#include "VxMsgBox.h"
#include "VxSpinEdit.h"
#include "VxTrackBar.h"
#include "WaveOutVolume.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString Sec = u"frmOptions"_s;

// The main window as the dialog's host, counting the option refreshes it is asked for.
class CountingHost final : public TOptionsHost
{
public:
    explicit CountingHost(TfrmMain &Window)
        : m_window(Window)
    { }
    TVxSpeech &OptSpeech() override { return m_window.Session().Speech(); }
    void InitVocCtrls() override { ++vocRefreshes; }
    void OptTextToX(const QString &, bool) override { }
    QIcon OptSpeakIcon() const override { return {}; }
    QStringList &OptReminders() override { return m_window.mssRmds; }
    void UpdOptCtrls() override
    {
        ++optRefreshes;
        m_window.UpdOptCtrls();
    }
    int vocRefreshes = 0;
    int optRefreshes = 0;

private:
    TfrmMain &m_window;
};

// A list page whose saving fails, standing in for a list that cannot be written.
class FailingPage final : public TOptionsPage
{
public:
    explicit FailingPage(QWidget *parent)
        : TOptionsPage(u"grp03Voices"_s, u" Voices "_s, parent)
    { }
    void SavePage() override { throw std::runtime_error("the voice list cannot be written"); }
    [[nodiscard]] bool AllowsSave() const override { return allows; }
    bool allows = true;
};

// The control's value as the store writes it.
QString ValueOf(TfrmOptions &Dlg, const QString &Name)
{
    QObject *c = FindDesignedComponent(Dlg, Name);
    if (auto *check = qobject_cast<QCheckBox *>(c))
        return check->isChecked() ? u"1"_s : u"0"_s;
    if (auto *combo = qobject_cast<TComboBox *>(c))
        return QString::number(combo->currentIndex());
    if (auto *spin = qobject_cast<TVxSpinEdit *>(c))
        return QString::number(spin->Value());
    if (auto *edit = qobject_cast<QLineEdit *>(c))
        return edit->text();
    if (auto *dir = qobject_cast<TVxDirEdit *>(c))
        return dir->Text();
    if (auto *panel = qobject_cast<TSamplePanel *>(c))
        return QString::number(panel->Color());
    ADD_FAILURE() << "no option control " << Name.toStdString();
    return {};
}

// Sets the control the way a user's change does (change signals included), on its page
// shown as the user sees it.
void SetValue(TfrmOptions &Dlg, const QString &Name, const QString &Value)
{
    QObject *c = FindDesignedComponent(Dlg, Name);
    for (int i = 0; i < OptionsPageCount; ++i)
        if (auto *w = qobject_cast<QWidget *>(c); w && Dlg.Page(i)->parentWidget()->isAncestorOf(w))
            Dlg.nbMain->SetPageIndex(i);
    if (auto *check = qobject_cast<QCheckBox *>(c))
        check->setChecked(Value == u"1"_s);
    else if (auto *combo = qobject_cast<TComboBox *>(c))
        combo->setCurrentIndex(Value.toInt());
    else if (auto *spin = qobject_cast<TVxSpinEdit *>(c))
        spin->Edit()->setText(Value);
    else if (auto *edit = qobject_cast<QLineEdit *>(c))
        edit->setText(Value);
    else if (auto *dir = qobject_cast<TVxDirEdit *>(c))
        dir->Edit()->setText(Value);
    else if (qobject_cast<TSamplePanel *>(c)) {
        // The user sets the sample's colour with the colour box; a colour the list lacks is
        // the custom entry's.
        auto *box = Dlg.findChild<TColorBox *>(u"cboEdtBgCl"_s);
        const int i = box->findData(Value.toInt());
        if (i >= 0) {
            box->setCurrentIndex(i);
            Q_EMIT box->activated(i);
        } else {
            box->SetSelected(Value.toInt());
            Q_EMIT box->OnChange();
        }
    } else
        ADD_FAILURE() << "no option control " << Name.toStdString();
}

class OptionsDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh program folder as the program makes it: config.ini from the shipped defaults.
        QFile::copy(QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data/config.def"_s,
                    fx.path(u"config.def"_s));
        AppConfig->Rename(fx.path(u"config.def"_s), true);
        AppConfig->Rename(fx.path(u"config.ini"_s), false);
        // No greeting: its speech would raise a message of its own without a sound server.
        AppConfig->SetBool(u"chkGreeting.Checked"_s, false, Sec);
        ASSERT_TRUE(AppConfig->UpdateFile());
        fx.open({});
        host = std::make_unique<CountingHost>(*fx.window);
    }

    std::unique_ptr<TfrmOptions> open(const TOptionsPageMakers &Makers = OptionsPageMakers)
    {
        auto dlg = std::make_unique<TfrmOptions>(*host, nullptr, Makers);
        // Spin edits report changes once shown, as in the running dialog.
        dlg->show();
        return dlg;
    }

    // OK or Apply as the user presses it: the idle pass has enabled it first.
    static void press(TfrmOptions &Dlg, QPushButton *Button)
    {
        Dlg.AppEvntsIdle();
        ASSERT_TRUE(Button->isEnabled()) << Button->objectName().toStdString();
        Button->click();
    }

    [[nodiscard]] QByteArray iniBytes() const { return fx.readFile(u"config.ini"_s); }
    // A value as config.ini on disk holds it.
    [[nodiscard]] QString stored(const QString &Key) const
    {
        return TVxConfig(fx.path(u"config.ini"_s)).ReadString(Sec, Key, u"<missing>"_s);
    }

    DeskFixture fx;
    std::unique_ptr<CountingHost> host;
};

} // namespace

// The tree shows the eleven pages at their levels, fully expanded, each node showing its page.
TEST_F(OptionsDialog, TreeChoosesTheElevenPages)
{
    auto dlg = open();
    EXPECT_EQ(dlg->windowTitle(), u"Preferences"_s);
    struct Node
    {
        const char16_t *text;
        int level;
        const char16_t *page;
    };
    const Node nodes[] = {
        { u"General Options", 0, u"grp00General" },
        { u"Audio Output", 1, u"grp01Audio" },
        { u"Clipboard", 1, u"grp02Clipboard" },
        { u"Voices", 1, u"grp03Voices" },
        { u"Hotkeys", 1, u"grp04Hotkeys" },
        { u"Speech Control", 0, u"grp05SpchCtrl" },
        { u"Pronunciation Editor", 1, u"grp06Pron" },
        { u"Control Tags", 1, u"grp07CtrlTags" },
        { u"Misc", 0, u"grp08Misc" },
        { u"Talking Alarm Clock", 1, u"grp09Alarm" },
        { u"Talking Reminders", 1, u"grp10Reminders" },
    };
    int i = 0;
    for (QTreeWidgetItemIterator it(dlg->tvMain); *it; ++it, ++i) {
        ASSERT_LT(i, 11);
        QTreeWidgetItem *node = *it;
        EXPECT_EQ(node->text(0), QString::fromUtf16(nodes[i].text));
        EXPECT_EQ(node->parent() ? 1 : 0, nodes[i].level) << i;
        EXPECT_TRUE(node->childCount() == 0 || node->isExpanded()) << i;
        dlg->tvMain->setCurrentItem(node);
        EXPECT_EQ(dlg->nbMain->currentIndex(), i);
        EXPECT_EQ(dlg->Page(i)->objectName(), QString::fromUtf16(nodes[i].page));
        EXPECT_TRUE(dlg->Page(i)->isVisible()) << i;
    }
    EXPECT_EQ(i, 11);
}

// The help calls each page of the preferences by the name the tree shows, and its list of the
// pages names every one.
TEST_F(OptionsDialog, HelpNamesThePagesAsTheTreeDoes)
{
    auto dlg = open();
    QStringList tree;
    for (QTreeWidgetItemIterator it(dlg->tvMain); *it; ++it)
        tree.append((*it)->text(0));

    const QString help = QDir::cleanPath(QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data/help"_s);
    QStringList named;
    QStringList listed;
    // "the Clipboard page", "The <b>Talking Reminders</b> page", "Options...</b>, Misc,".
    const QRegularExpression pageName(
        u"[Tt]he (?:<b>)?([A-Z][a-z]*(?: [A-Z][a-z]*)*)(?:</b>)? page\\b"_s);
    const QRegularExpression optionsPath(u"<b>Options\\.\\.\\.</b>, ([A-Z][A-Za-z ]*),"_s);
    const QRegularExpression listItem(u"<li>(.*?):"_s);
    const QRegularExpression bold(u"<b>([^<]+)</b>"_s);
    QDirIterator files(help, { u"*.html"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString text = QString::fromUtf8(readFileBytes(files.next()));
        for (const QRegularExpression &re : { pageName, optionsPath })
            for (const QRegularExpressionMatch &m : re.globalMatch(text))
                named.append(m.captured(1));
        const qsizetype preferences = text.indexOf(u"<h2>Preferences</h2>"_s);
        if (preferences < 0)
            continue;
        const QString list
            = text.mid(preferences, text.indexOf(u"</ul>"_s, preferences) - preferences);
        for (const QRegularExpressionMatch &item : listItem.globalMatch(list))
            for (const QRegularExpressionMatch &m : bold.globalMatch(item.captured(1)))
                listed.append(m.captured(1));
    }
    ASSERT_FALSE(named.isEmpty());
    for (const QString &name : std::as_const(named) + listed)
        EXPECT_TRUE(tree.contains(name)) << name.toStdString();
    listed.sort();
    tree.sort();
    EXPECT_EQ(listed, tree);
}

struct RoundTrip
{
    const char *name;
    const char16_t *control;
    const char16_t *key;
    const char16_t *value;
};

class OptionRoundTrip : public OptionsDialog, public testing::WithParamInterface<RoundTrip>
{
};

// A changed option reaches config.ini under its key with OK, and the next dialog shows it.
TEST_P(OptionRoundTrip, ReachesConfigIniAndComesBack)
{
    const RoundTrip &c = GetParam();
    const QString control = QString::fromUtf16(c.control);
    const QString key = QString::fromUtf16(c.key);
    const QString value = QString::fromUtf16(c.value);
    {
        auto dlg = open();
        ASSERT_NE(ValueOf(*dlg, control), value) << "the case must change the value";
        SetValue(*dlg, control, value);
        press(*dlg, dlg->btnOK);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    EXPECT_EQ(stored(key), value);
    auto again = open();
    EXPECT_EQ(ValueOf(*again, control), value);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKey, OptionRoundTrip,
    testing::Values(
        RoundTrip { "AutoNext", u"chkAutoNext", u"chkAutoNext.Checked", u"1" },
        RoundTrip { "IsRepeat", u"chkIsRepeat", u"chkIsRepeat.Checked", u"1" },
        RoundTrip { "Tray", u"chkTray", u"chkTray.Checked", u"0" },
        RoundTrip { "MinToTray", u"chkMinToTray", u"chkMinToTray.Checked", u"1" },
        RoundTrip { "CloseToTray", u"chkCloseToTray", u"chkCloseToTray.Checked", u"1" },
        RoundTrip { "AutoHide", u"chkAutoHide", u"chkAutoHide.Checked", u"1" },
        RoundTrip { "EditorColor", u"pnlEdtSmpl", u"pnlEdtSmpl.Color", u"12632256" },
        RoundTrip { "EditorSystemColor", u"pnlEdtSmpl", u"pnlEdtSmpl.Color", u"-16777201" },
        RoundTrip { "OutFmt", u"cboOutFmt", u"cboOutFmt.ItemIndex", u"0" },
        RoundTrip { "OutDir", u"edtOutDir", u"edtOutDir.Text", u"/tmp/audio out/" },
        RoundTrip { "AutoOpenOut", u"chkAutoOpenOut", u"chkAutoOpenOut.Checked", u"0" },
        RoundTrip { "AutoName", u"chkAutoName", u"chkAutoName.Checked", u"1" },
        RoundTrip { "KHZ", u"cboKHZ", u"cboKHZ.ItemIndex", u"8" },
        RoundTrip { "KBPS", u"cboKBPS", u"cboKBPS.ItemIndex", u"17" },
        RoundTrip { "RealTime", u"cboRealTime", u"cboRealTime.ItemIndex", u"7" },
        RoundTrip { "WavFmt5", u"cboWavFmt5", u"cboWavFmt5.ItemIndex", u"64" },
        RoundTrip { "WatchClipboard", u"chkWatchClipboard", u"chkWatchClipboard.Checked", u"0" },
        RoundTrip { "IgnoreSame", u"chkIgnoreSameClipboard", u"chkIgnoreSameClipboard.Checked",
                    u"0" },
        RoundTrip { "IgnoreSelf", u"chkIgnoreSelfClipboard", u"chkIgnoreSelfClipboard.Checked",
                    u"0" },
        RoundTrip { "IgnoreLen", u"chkIgnoreLen", u"chkIgnoreLen.Checked", u"0" },
        RoundTrip { "IgnoreLenValue", u"spnIgnoreLen", u"spnIgnoreLen.Value", u"999" },
        RoundTrip { "IgnoreStart", u"chkIgnoreStart", u"chkIgnoreStart.Checked", u"0" },
        RoundTrip { "IgnoreStartText", u"edtIgnoreStart", u"edtIgnoreStart.Text",
                    u"mailto:;file://" },
        RoundTrip { "IgnoreContain", u"chkIgnoreContain", u"chkIgnoreContain.Checked", u"1" },
        RoundTrip { "IgnoreContainText", u"edtIgnoreContain", u"edtIgnoreContain.Text",
                    u"password;\"quoted\"" },
        RoundTrip { "Prompt", u"chkPrompt", u"chkPrompt.Checked", u"0" },
        RoundTrip { "PromptDelay", u"spnPromptDelay", u"spnPromptDelay.Value", u"1" },
        RoundTrip { "DefAction", u"cboDefAction", u"cboDefAction.ItemIndex", u"3" },
        RoundTrip { "Jump", u"spnJump", u"spnJump.Value", u"2" },
        RoundTrip { "SpdStp", u"cboSpdStp", u"cboSpdStp.ItemIndex", u"4" },
        RoundTrip { "IgnoreChars", u"chkIgnoreChars", u"chkIgnoreChars.Checked", u"1" },
        RoundTrip { "IgnoreCharsText", u"edtIgnoreChars", u"edtIgnoreChars.Text", u"*#;=" },
        RoundTrip { "KeyToSpeech", u"chkKeyToSpeech", u"chkKeyToSpeech.Checked", u"1" },
        RoundTrip { "WordToSpeech", u"chkWordToSpeech", u"chkWordToSpeech.Checked", u"1" },
        RoundTrip { "SentenceToSpeech", u"chkSentenceToSpeech", u"chkSentenceToSpeech.Checked",
                    u"1" },
        RoundTrip { "Tag5", u"chkTag5", u"chkTag5.Checked", u"0" },
        RoundTrip { "Tag4", u"chkTag4", u"chkTag4.Checked", u"0" },
        RoundTrip { "ShortPau", u"spnShortPau", u"spnShortPau.Value", u"999" },
        RoundTrip { "LongPau", u"spnLongPau", u"spnLongPau.Value", u"1" },
        RoundTrip { "Spd", u"spnSpd", u"spnSpd.Value", u"510" },
        RoundTrip { "Pit", u"spnPit", u"spnPit.Value", u"37" },
        RoundTrip { "Vol", u"spnVol", u"spnVol.Value", u"65535" },
        RoundTrip { "Hint", u"chkHint", u"chkHint.Checked", u"0" },
        RoundTrip { "ReadHint", u"chkReadHint", u"chkReadHint.Checked", u"1" },
        RoundTrip { "Greeting", u"chkGreeting", u"chkGreeting.Checked", u"1" },
        RoundTrip { "GreetingText", u"edtGreeting", u"edtGreeting.Text", u"Hello there" },
        RoundTrip { "TodayTip", u"chkTodayTip", u"chkTodayTip.Checked", u"1" },
        RoundTrip { "DocDir", u"edtDocDir", u"edtDocDir.Text", u"/tmp/My Documents/" }),
    CaseName());

// Values out of a control's range are held to it, and texts to their 250 characters.
TEST_F(OptionsDialog, LimitsHoldTheValues)
{
    auto dlg = open();
    auto *clip = dlg->findChild<TClipboardPage *>();
    auto *tags = dlg->findChild<TCtrlTagsPage *>();
    auto *spch = dlg->findChild<TSpchCtrlPage *>();
    ASSERT_TRUE(clip && tags && spch);
    struct Range
    {
        TVxSpinEdit *spin;
        int min, max;
    };
    for (const Range &r :
         { Range { clip->spnIgnoreLen, 2, 999 }, Range { clip->spnPromptDelay, 1, 999 },
           Range { spch->spnJump, 1, 999 }, Range { tags->spnShortPau, 1, 999 },
           Range { tags->spnLongPau, 1, 999 }, Range { tags->spnSpd, 30, 510 },
           Range { tags->spnPit, 37, 400 }, Range { tags->spnVol, 0, 65535 } }) {
        r.spin->SetValue(r.min - 1);
        EXPECT_EQ(r.spin->Value(), r.min) << r.spin->objectName().toStdString();
        r.spin->SetValue(r.max + 1);
        EXPECT_EQ(r.spin->Value(), r.max) << r.spin->objectName().toStdString();
    }
    for (QLineEdit *edit : { clip->edtIgnoreStart, clip->edtIgnoreContain, spch->edtIgnoreChars }) {
        edit->setText(QString(300, u'x'));
        EXPECT_EQ(edit->text().size(), 250) << edit->objectName().toStdString();
    }
    ASSERT_EQ(WavFormatNames().size(), 65);
    EXPECT_EQ(WavFormatNames()[16], u"SAFT22kHz8BitMono"_s);
    EXPECT_EQ(WavFormatNames()[36], u"SAFTTrueSpeech_8kHz1BitMono"_s);
    EXPECT_EQ(WavFormatNames()[37], u"SAFTCCITT_ALaw_8kHzMono"_s);
    EXPECT_EQ(WavFormatNames()[64], u"SAFTGSM610_44kHzMono"_s);
}

struct EnablingCase
{
    const char *name;
    // Check boxes set before the idle pass, "name=1" or "name=0"; "cboOutFmt=n" sets the format.
    std::vector<const char16_t *> set;
    std::vector<const char16_t *> enabled;
    std::vector<const char16_t *> disabled;
};

class EnablingRules : public OptionsDialog, public testing::WithParamInterface<EnablingCase>
{
};

// The idle pass enables each control from the boxes that govern it.
TEST_P(EnablingRules, FollowTheBoxes)
{
    const EnablingCase &c = GetParam();
    auto dlg = open();
    for (const char16_t *s : c.set) {
        const QStringList kv = QString::fromUtf16(s).split(u'=');
        SetValue(*dlg, kv[0], kv[1]);
    }
    dlg->AppEvntsIdle();
    auto widget = [&](const char16_t *name) {
        return qobject_cast<QWidget *>(FindDesignedComponent(*dlg, QString::fromUtf16(name)));
    };
    for (const char16_t *name : c.enabled) {
        ASSERT_TRUE(widget(name)) << QString::fromUtf16(name).toStdString();
        EXPECT_TRUE(widget(name)->isEnabled()) << QString::fromUtf16(name).toStdString();
    }
    for (const char16_t *name : c.disabled) {
        ASSERT_TRUE(widget(name)) << QString::fromUtf16(name).toStdString();
        EXPECT_FALSE(widget(name)->isEnabled()) << QString::fromUtf16(name).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, EnablingRules,
    testing::Values(
        EnablingCase { "TrayOn", { u"chkTray=1" }, { u"chkTray", u"grpTray", u"chkAutoHide" }, {} },
        EnablingCase { "TrayOff",
                       { u"chkTray=0" },
                       { u"chkTray" },
                       { u"grpTray", u"chkMinToTray", u"chkCloseToTray", u"chkAutoHide" } },
        EnablingCase { "Mp3", { u"cboOutFmt=1" }, { u"grpMP3", u"cboKHZ", u"cboKBPS" }, {} },
        EnablingCase { "Wav",
                       { u"cboOutFmt=0" },
                       { u"cboRealTime", u"cboWavFmt5" },
                       { u"grpMP3", u"cboKHZ", u"cboKBPS" } },
        EnablingCase { "WatchAllOn",
                       { u"chkWatchClipboard=1", u"chkIgnoreLen=1", u"chkPrompt=1",
                         u"chkIgnoreStart=1", u"chkIgnoreContain=1" },
                       { u"chkWatchClipboard", u"chkIgnoreSameClipboard", u"chkIgnoreLen",
                         u"spnIgnoreLen", u"spnPromptDelay", u"edtIgnoreStart", u"edtIgnoreContain",
                         u"cboDefAction" },
                       {} },
        EnablingCase {
            "WatchOnBoxesOff",
            { u"chkWatchClipboard=1", u"chkIgnoreLen=0", u"chkPrompt=0", u"chkIgnoreStart=0",
              u"chkIgnoreContain=0" },
            { u"chkIgnoreLen", u"chkPrompt", u"chkIgnoreStart", u"chkIgnoreContain",
              u"cboDefAction" },
            { u"spnIgnoreLen", u"spnPromptDelay", u"edtIgnoreStart", u"edtIgnoreContain" } },
        EnablingCase { "WatchOff",
                       { u"chkWatchClipboard=0", u"chkIgnoreLen=1", u"chkPrompt=1",
                         u"chkIgnoreStart=1", u"chkIgnoreContain=1" },
                       { u"chkWatchClipboard" },
                       { u"chkIgnoreSameClipboard", u"chkIgnoreSelfClipboard", u"chkIgnoreLen",
                         u"spnIgnoreLen", u"chkPrompt", u"spnPromptDelay", u"edtIgnoreStart",
                         u"edtIgnoreContain", u"cboDefAction" } },
        EnablingCase { "IgnoreCharsOn", { u"chkIgnoreChars=1" }, { u"edtIgnoreChars" }, {} },
        EnablingCase { "IgnoreCharsOff",
                       { u"chkIgnoreChars=0" },
                       { u"chkIgnoreChars" },
                       { u"edtIgnoreChars" } },
        EnablingCase { "GreetingAndHintOn",
                       { u"chkGreeting=1", u"chkHint=1" },
                       { u"edtGreeting", u"chkReadHint" },
                       {} },
        EnablingCase { "GreetingAndHintOff",
                       { u"chkGreeting=0", u"chkHint=0" },
                       { u"btnInstIETb", u"btnUninstIETb" },
                       { u"edtGreeting", u"chkReadHint" } }),
    CaseName());

// OK and Apply wait for a change, and for every page to allow saving.
TEST_F(OptionsDialog, OkAndApplyFollowTheChangesAndThePages)
{
    TOptionsPageMakers makers = OptionsPageMakers;
    makers[3]
        = [](TOptionsHost &, QWidget *Parent) -> TOptionsPage * { return new FailingPage(Parent); };
    auto dlg = open(makers);
    auto *voices = static_cast<FailingPage *>(dlg->Page(3));
    auto okEnabled = [&] {
        dlg->AppEvntsIdle();
        EXPECT_EQ(dlg->btnOK->isEnabled(), dlg->btnApply->isEnabled());
        return dlg->btnOK->isEnabled();
    };
    EXPECT_FALSE(okEnabled());
    SetValue(*dlg, u"chkAutoNext"_s, u"1"_s);
    EXPECT_TRUE(okEnabled());
    voices->allows = false;
    EXPECT_FALSE(okEnabled());
    voices->allows = true;
    dlg->mbOtherChanged = false;
    EXPECT_FALSE(okEnabled());
    // A list page's change counts as well, under its own flag.
    for (int page : { 3, 4, 6, 10 }) {
        Q_EMIT dlg->Page(page)->Changed();
        EXPECT_TRUE(okEnabled()) << page;
        EXPECT_FALSE(dlg->mbOtherChanged) << page;
    }
    EXPECT_TRUE(dlg->mbVocChanged && dlg->mbHotkeyChanged && dlg->mbPronChanged
                && dlg->mbRmdChanged);
    EXPECT_TRUE(dlg->btnDef->isEnabled());
    EXPECT_TRUE(dlg->Button3->isEnabled());
}

// Cancel leaves config.ini and the store as they were, whatever was changed.
TEST_F(OptionsDialog, CancelWritesNothing)
{
    const QByteArray before = iniBytes();
    const QString storeBefore = AppConfig->ToText();
    {
        auto dlg = open();
        SetValue(*dlg, u"spnJump"_s, u"5"_s);
        SetValue(*dlg, u"chkAutoNext"_s, u"1"_s);
        dlg->Button3->click();
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
    }
    EXPECT_EQ(iniBytes(), before);
    EXPECT_EQ(AppConfig->ToText(), storeBefore);
    EXPECT_EQ(host->optRefreshes, 0);
}

// The page shown at closing is shown at the next opening; an index naming no page opens the
// first.
TEST_F(OptionsDialog, RemembersThePageShown)
{
    {
        auto dlg = open();
        EXPECT_EQ(dlg->nbMain->currentIndex(), 0);
        QTreeWidgetItemIterator it(dlg->tvMain);
        for (int i = 0; i < 7; ++i)
            ++it;
        dlg->tvMain->setCurrentItem(*it);
        dlg->Button3->click();
    }
    EXPECT_EQ(AppConfig->GetInt(u"nbMain.PageIndex"_s, -1, Sec), 7);
    {
        auto dlg = open();
        EXPECT_EQ(dlg->nbMain->currentIndex(), 7);
        EXPECT_EQ(dlg->tvMain->currentItem()->text(0), u"Control Tags"_s);
    }
    for (int stored : { 11, 42, -1 }) {
        AppConfig->SetInt(u"nbMain.PageIndex"_s, stored, Sec);
        auto dlg = open();
        EXPECT_EQ(dlg->nbMain->currentIndex(), 0) << stored;
        EXPECT_EQ(dlg->tvMain->currentItem()->text(0), u"General Options"_s) << stored;
    }
}

// Apply saves and refreshes the program, leaves the dialog open and waits for the next
// change; switching back and applying again saves the old value.
TEST_F(OptionsDialog, ApplySwitchBackApply)
{
    auto dlg = open();
    SetValue(*dlg, u"spnJump"_s, u"4"_s);
    press(*dlg, dlg->btnApply);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(stored(u"spnJump.Value"_s), u"4"_s);
    EXPECT_EQ(host->optRefreshes, 1);
    dlg->AppEvntsIdle();
    EXPECT_FALSE(dlg->btnApply->isEnabled());
    SetValue(*dlg, u"spnJump"_s, u"1"_s);
    press(*dlg, dlg->btnApply);
    EXPECT_EQ(stored(u"spnJump.Value"_s), u"1"_s);
    EXPECT_EQ(host->optRefreshes, 2);
}

// The lists changed in the dialog are saved with OK, the voice list followed by the main
// window's voice controls; unchanged lists are left alone.
TEST_F(OptionsDialog, OkSavesTheChangedListsOnly)
{
    struct RecordingPage final : TOptionsPage
    {
        RecordingPage(const QString &Name, QWidget *parent)
            : TOptionsPage(Name, QString(), parent)
        { }
        void SavePage() override { ++saves; }
        int saves = 0;
    };
    TOptionsPageMakers makers = OptionsPageMakers;
    makers[3] = [](TOptionsHost &, QWidget *P) -> TOptionsPage * {
        return new RecordingPage(u"grp03Voices"_s, P);
    };
    makers[4] = [](TOptionsHost &, QWidget *P) -> TOptionsPage * {
        return new RecordingPage(u"grp04Hotkeys"_s, P);
    };
    makers[6] = [](TOptionsHost &, QWidget *P) -> TOptionsPage * {
        return new RecordingPage(u"grp06Pron"_s, P);
    };
    makers[10] = [](TOptionsHost &, QWidget *P) -> TOptionsPage * {
        return new RecordingPage(u"grp10Reminders"_s, P);
    };
    auto dlg = open(makers);
    auto saves = [&](int page) { return static_cast<RecordingPage *>(dlg->Page(page))->saves; };
    Q_EMIT dlg->Page(3)->Changed();
    Q_EMIT dlg->Page(6)->Changed();
    press(*dlg, dlg->btnApply);
    EXPECT_EQ(saves(3), 1);
    EXPECT_EQ(saves(4), 0);
    EXPECT_EQ(saves(6), 1);
    EXPECT_EQ(saves(10), 0);
    EXPECT_EQ(host->vocRefreshes, 1);
    Q_EMIT dlg->Page(10)->Changed();
    press(*dlg, dlg->btnOK);
    EXPECT_EQ(saves(3), 1);
    EXPECT_EQ(saves(10), 1);
    EXPECT_EQ(host->vocRefreshes, 1);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// A list that cannot be saved is reported; the dialog stays open with every value, nothing
// after the failing step runs, and the next OK tries again.
TEST_F(OptionsDialog, FailingListKeepsTheDialogOpen)
{
    TOptionsPageMakers makers = OptionsPageMakers;
    makers[3]
        = [](TOptionsHost &, QWidget *Parent) -> TOptionsPage * { return new FailingPage(Parent); };
    const QByteArray before = iniBytes();
    auto dlg = open(makers);
    SetValue(*dlg, u"spnJump"_s, u"3"_s);
    Q_EMIT dlg->Page(3)->Changed();
    QStringList texts;
    fx.answerBoxes(u"o"_s, &texts);
    press(*dlg, dlg->btnOK);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(u"the voice list cannot be written"_s)) << texts[0].toStdString();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(ValueOf(*dlg, u"spnJump"_s), u"3"_s);
    EXPECT_EQ(iniBytes(), before);
    EXPECT_EQ(host->optRefreshes, 0);
    EXPECT_TRUE(dlg->mbVocChanged);
    dlg->AppEvntsIdle();
    EXPECT_TRUE(dlg->btnOK->isEnabled());
}

// A config.ini that cannot be written is reported and the dialog stays open; once the disk
// has room, OK saves the values still shown.
TEST_F(OptionsDialog, FailedWriteOfConfigIniKeepsTheDialogOpen)
{
    SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << SmallDisk::NotMounted;
    const QString ini = disk.filePath(u"config.ini"_s);
    AppConfig->Rename(ini, false);
    ASSERT_TRUE(AppConfig->UpdateFile());
    const QByteArray before = readFileBytes(ini);
    ASSERT_TRUE(disk.fill());
    auto dlg = open();
    SetValue(*dlg, u"edtGreeting"_s, QString(2000, u'g'));
    QStringList texts;
    fx.answerBoxes(u"o"_s, &texts);
    press(*dlg, dlg->btnOK);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(readFileBytes(ini), before);
    EXPECT_EQ(host->optRefreshes, 0);
    EXPECT_EQ(ValueOf(*dlg, u"edtGreeting"_s), QString(2000, u'g'));
    ASSERT_TRUE(QFile::remove(disk.filePath(u"filler"_s)));
    press(*dlg, dlg->btnOK);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(TVxConfig(ini).ReadString(Sec, u"edtGreeting.Text"_s, QString()),
              QString(2000, u'g'));
    EXPECT_EQ(host->optRefreshes, 1);
}

// Restoring shows the shipped defaults but stores nothing: Cancel leaves config.ini and the
// store as they were; OK takes the defaults over and keeps the user's corrections.
TEST_F(OptionsDialog, RestoreIsKeptOnlyByOk)
{
    AppConfig->SetInt(u"spnJump.Value"_s, 7, Sec);
    AppConfig->SetBool(u"chkTag5.Checked"_s, false, Sec);
    AppConfig->WriteStrings(u"PronunciationCorrections"_s, { u"1;Dr.;Doctor;1;1"_s });
    AppConfig->WriteStrings(u"Reminders"_s, { u"1;0;2027-01-01 10:00;Call home"_s });
    ASSERT_TRUE(AppConfig->UpdateFile());
    const QByteArray before = iniBytes();
    const QString storeBefore = AppConfig->ToText();
    {
        auto dlg = open();
        EXPECT_EQ(ValueOf(*dlg, u"spnJump"_s), u"7"_s);
        fx.answerBoxes(u"o"_s);
        dlg->btnDefClick();
        EXPECT_EQ(ValueOf(*dlg, u"spnJump"_s), u"1"_s);
        EXPECT_EQ(ValueOf(*dlg, u"chkTag5"_s), u"1"_s);
        dlg->AppEvntsIdle();
        EXPECT_TRUE(dlg->btnOK->isEnabled());
        dlg->Button3->click();
    }
    EXPECT_EQ(iniBytes(), before);
    EXPECT_EQ(AppConfig->ToText(), storeBefore);
    EXPECT_EQ(host->optRefreshes, 0);
    {
        auto dlg = open();
        fx.answerBoxes(u"o"_s);
        dlg->btnDefClick();
        SetValue(*dlg, u"chkAutoNext"_s, u"1"_s);
        press(*dlg, dlg->btnOK);
    }
    EXPECT_EQ(stored(u"spnJump.Value"_s), u"1"_s);
    EXPECT_EQ(stored(u"chkTag5.Checked"_s), u"1"_s);
    EXPECT_EQ(stored(u"chkAutoNext.Checked"_s), u"1"_s);
    const TVxConfig ini(fx.path(u"config.ini"_s));
    QStringList list;
    ini.ReadStrings(u"PronunciationCorrections"_s, &list);
    EXPECT_EQ(list, QStringList { u"1;Dr.;Doctor;1;1"_s });
    ini.ReadStrings(u"Reminders"_s, &list);
    EXPECT_EQ(list, QStringList { u"1;0;2027-01-01 10:00;Call home"_s });
    EXPECT_EQ(host->optRefreshes, 1);
}

// OK after restoring the defaults plays and shows the default volume at once, as config.ini
// holds it from then on.
TEST_F(OptionsDialog, RestoredVolumeTakesEffectWithOk)
{
    TfrmMain &w = *fx.window;
    w.trkVol->setValue(40);
    ASSERT_EQ(GetWaveOutVolume(), 40 * 65535 / 100);
    {
        auto dlg = open();
        fx.answerBoxes(u"o"_s);
        dlg->btnDefClick();
        press(*dlg, dlg->btnOK);
    }
    EXPECT_EQ(TVxConfig(fx.path(u"config.ini"_s)).GetInt(u"Volume"_s, 0, u"Numbers"_s), 100);
    EXPECT_EQ(w.trkVol->value(), 100);
    EXPECT_EQ(w.lblVol->text(), u"Volume (100%):"_s);
    EXPECT_EQ(GetWaveOutVolume(), 65535);
}

// The lists of the pages show their column captions whole, and the hotkeys' descriptions.
TEST_F(OptionsDialog, ListColumnsShowTheirCaptionsWhole)
{
    auto dlg = open();
    // Each page is shown once, as the user goes through them.
    for (QTreeWidgetItemIterator it(dlg->tvMain); *it; ++it)
        dlg->tvMain->setCurrentItem(*it);
    for (const QString &name : { u"lvPron"_s, u"lvHotkey"_s, u"lvVoc"_s, u"lvRmd"_s }) {
        auto *list = dlg->findChild<QTreeWidget *>(name);
        ASSERT_NE(list, nullptr) << name.toStdString();
        for (int i = 0; i < list->columnCount(); ++i)
            EXPECT_GE(list->header()->sectionSize(i), list->header()->sectionSizeHint(i))
                << name.toStdString() << " " << list->headerItem()->text(i).toStdString();
    }
    auto *hotkeys = dlg->findChild<QTreeWidget *>(u"lvHotkey"_s);
    EXPECT_GE(hotkeys->columnWidth(2),
              static_cast<const QAbstractItemView *>(hotkeys)->sizeHintForColumn(2));
}

// The band changed a setting in config.ini that this program still holds at its default: the
// restored defaults win over it all the same, and the band's other settings stay.
TEST_F(OptionsDialog, RestoredDefaultsWinOverTheBandsChanges)
{
    ASSERT_TRUE(AppConfig->UpdateFile());
    ASSERT_EQ(stored(u"spnJump.Value"_s), u"1"_s);
    TVxConfig band(fx.path(u"config.ini"_s));
    band.SetInt(u"spnJump.Value"_s, 5, Sec);
    band.SetBool(u"MiniIEBar"_s, true, u"Switchs"_s);
    ASSERT_TRUE(band.UpdateFile());
    {
        auto dlg = open();
        fx.answerBoxes(u"o"_s);
        dlg->btnDefClick();
        press(*dlg, dlg->btnOK);
    }
    EXPECT_EQ(stored(u"spnJump.Value"_s), u"1"_s);
    EXPECT_TRUE(TVxConfig(fx.path(u"config.ini"_s)).GetBool(u"MiniIEBar"_s, false, u"Switchs"_s));
}

// Restoring asks first; refused, or without a defaults file, it changes nothing.
TEST_F(OptionsDialog, RestoreRefusedOrWithoutDefaultsChangesNothing)
{
    AppConfig->SetInt(u"spnJump.Value"_s, 7, Sec);
    const QString storeBefore = AppConfig->ToText();
    auto dlg = open();
    QStringList texts;
    fx.answerBoxes(u"c"_s, &texts);
    dlg->btnDefClick();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], u"Are you sure you want to restore the default settings?"_s);
    EXPECT_EQ(ValueOf(*dlg, u"spnJump"_s), u"7"_s);

    ASSERT_TRUE(QFile::remove(fx.path(u"config.def"_s)));
    texts.clear();
    fx.answerBoxes(u"oo"_s, &texts);
    dlg->btnDefClick();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].contains(u"config.def"_s)) << texts[1].toStdString();
    EXPECT_EQ(ValueOf(*dlg, u"spnJump"_s), u"7"_s);
    dlg->AppEvntsIdle();
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    dlg->Button3->click();
    EXPECT_EQ(AppConfig->ToText(), storeBefore);
}

struct Mp3Case
{
    const char *name;
    int khz;
    const char16_t *kbps;
    // The bit rate shown afterwards and the message, empty for none.
    const char16_t *shown;
    const char16_t *message;
};

class Mp3Check : public OptionsDialog, public testing::WithParamInterface<Mp3Case>
{
};

// A bit rate the sample rate cannot take falls back to 128 with a message naming the rates
// it is for.
TEST_P(Mp3Check, RefusesBitRatesOfTheOtherRates)
{
    const Mp3Case &c = GetParam();
    auto dlg = open();
    auto *audio = dlg->findChild<TAudioPage *>();
    ASSERT_TRUE(audio);
    audio->cboKHZ->setCurrentIndex(c.khz);
    audio->cboKHZChange();
    EXPECT_EQ(audio->cboKBPS->currentText(), u"128"_s);
    audio->cboKBPS->setCurrentIndex(audio->cboKBPS->findText(QString::fromUtf16(c.kbps)));
    QStringList texts;
    const QString message = QString::fromUtf16(c.message);
    if (!message.isEmpty())
        fx.answerBoxes(u"o"_s, &texts);
    audio->cboKBPSChange();
    EXPECT_EQ(audio->cboKBPS->currentText(), QString::fromUtf16(c.shown));
    EXPECT_EQ(texts, message.isEmpty() ? QStringList() : QStringList { message });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3Check,
    testing::Values(Mp3Case { "At22_05_192", 4, u"192", u"128", u"Only for 32KHZ~48KHZ Mode." },
                    Mp3Case { "At22_05_160", 4, u"160", u"160", u"" },
                    Mp3Case { "At8_8", 0, u"8", u"8", u"" },
                    Mp3Case { "At24_320", 5, u"320", u"128", u"Only for 32KHZ~48KHZ Mode." },
                    Mp3Case { "At44_1_144", 7, u"144", u"128", u"Only for 8KHZ~24KHZ Mode." },
                    Mp3Case { "At32_32", 6, u"32", u"32", u"" },
                    Mp3Case { "At48_256", 8, u"256", u"256", u"" },
                    Mp3Case { "At48_320", 8, u"320", u"320", u"" },
                    Mp3Case { "At48_8", 8, u"8", u"128", u"Only for 8KHZ~24KHZ Mode." },
                    Mp3Case { "At48_16", 8, u"16", u"128", u"Only for 8KHZ~24KHZ Mode." },
                    Mp3Case { "At48_24", 8, u"24", u"128", u"Only for 8KHZ~24KHZ Mode." },
                    Mp3Case { "At48_144", 8, u"144", u"128", u"Only for 8KHZ~24KHZ Mode." }),
    CaseName());

// Only the user's choice runs the check: values set by the program, loading included, are
// taken as they are.
TEST_F(OptionsDialog, Mp3CheckRunsOnlyForTheUsersChoice)
{
    AppConfig->SetInt(u"cboKHZ.ItemIndex"_s, 8, Sec);
    AppConfig->SetInt(u"cboKBPS.ItemIndex"_s, 0, Sec);
    auto dlg = open();
    auto *audio = dlg->findChild<TAudioPage *>();
    EXPECT_EQ(audio->cboKBPS->currentText(), u"8"_s);
    audio->cboKHZ->setCurrentIndex(0);
    EXPECT_EQ(audio->cboKBPS->currentText(), u"8"_s);
    // The user's choice of a sample rate, then of a bit rate through the list.
    audio->cboKHZ->setCurrentIndex(8);
    Q_EMIT audio->cboKHZ->activated(8);
    EXPECT_EQ(audio->cboKBPS->currentText(), u"128"_s);
    audio->cboKBPS->setCurrentIndex(1);
    QStringList texts;
    fx.answerBoxes(u"o"_s, &texts);
    Q_EMIT audio->cboKBPS->activated(1);
    EXPECT_EQ(texts, QStringList { u"Only for 8KHZ~24KHZ Mode."_s });
    EXPECT_EQ(audio->cboKBPS->currentText(), u"128"_s);
}

// The font dialog marks the dialog changed whether it is confirmed or cancelled, and the
// colour box follows the sample's colour and sets it.
TEST_F(OptionsDialog, EditorAppearance)
{
    AppConfig->SetInt(u"pnlEdtSmpl.Color"_s, clBtnFace, Sec);
    auto dlg = open();
    auto *general = dlg->findChild<TGeneralPage *>();
    ASSERT_TRUE(general);
    EXPECT_EQ(general->cboEdtBgCl->Selected(), clBtnFace);
    EXPECT_EQ(general->cboEdtBgCl->currentText(), u"Button Face"_s);

    whenModal<QFontDialog>([](QFontDialog *d) { d->reject(); });
    general->btnFont->click();
    EXPECT_TRUE(dlg->mbOtherChanged);
    dlg->AppEvntsIdle();
    EXPECT_TRUE(dlg->btnOK->isEnabled());

    dlg->mbOtherChanged = false;
    whenModal<QFontDialog>([](QFontDialog *d) {
        d->setCurrentFont(QFont(u"DejaVu Serif"_s, 14));
        d->accept();
    });
    general->btnFont->click();
    EXPECT_TRUE(dlg->mbOtherChanged);
    EXPECT_EQ(general->pnlEdtSmpl->font().pointSize(), 14);

    dlg->mbOtherChanged = false;
    const int navy = general->cboEdtBgCl->findText(u"Navy"_s);
    general->cboEdtBgCl->setCurrentIndex(navy);
    Q_EMIT general->cboEdtBgCl->activated(navy);
    EXPECT_EQ(general->pnlEdtSmpl->Color(), 0x800000);
    EXPECT_TRUE(dlg->mbOtherChanged);
    press(*dlg, dlg->btnOK);
    EXPECT_EQ(stored(u"pnlEdtSmpl.Color"_s), u"8388608"_s);
    EXPECT_TRUE(stored(u"pnlEdtSmpl.Font"_s).startsWith(u"DejaVu Serif;"_s))
        << stored(u"pnlEdtSmpl.Font"_s).toStdString();
}

// OK applies the editor colour to the open documents at once.
TEST_F(OptionsDialog, OkAppliesTheEditorColourToOpenDocuments)
{
    const QString doc = fx.writeFile(u"a.txt"_s, "Some text.");
    fx.destroyWindow();
    host.reset();
    TfrmMain &w = fx.open({ doc });
    host = std::make_unique<CountingHost>(w);
    auto dlg = open();
    SetValue(*dlg, u"pnlEdtSmpl"_s, QString::number(0x00C0FF));
    press(*dlg, dlg->btnOK);
    TMemo *editor = w.GetEditor(0);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0x00));
}

// The window's Options command opens the dialog with the window as its host.
TEST_F(OptionsDialog, ToolsOptionsOpensTheDialog)
{
    QString title;
    int pages = 0;
    whenModal<TfrmOptions>([&](TfrmOptions *d) {
        title = d->windowTitle();
        pages = d->nbMain->count();
        d->Button3->click();
    });
    fx.window->actToolOptions->trigger();
    EXPECT_EQ(title, u"Preferences"_s);
    EXPECT_EQ(pages, 11);
}

// Start at log-in and the text-file commands live in desktop entries of a home of the test's
// own.
class OptionsIntegration : public OptionsDialog
{
protected:
    static QString autostartFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + u"/autostart"_s;
    }

    QTemporaryDir m_home;
    ScopedEnv m_homeEnv { "HOME", m_home.path().toUtf8() };
    ScopedEnv m_config { "XDG_CONFIG_HOME", m_home.filePath(u"config"_s).toUtf8() };
    ScopedEnv m_data { "XDG_DATA_HOME", m_home.filePath(u"data"_s).toUtf8() };
};

// The boxes show what is installed, not what config.ini says, also after restoring the
// defaults; OK and Apply install and remove what the boxes changed, against the state last
// applied.
TEST_F(OptionsIntegration, BoxesShowAndChangeWhatIsInstalled)
{
    SetAutoRun(true);
    ASSERT_EQ(AppConfig->GetStr(u"chkAutoRun.Checked"_s, QString(), Sec), u"0"_s);
    auto dlg = open();
    auto *misc = dlg->findChild<TMiscPage *>();
    ASSERT_TRUE(misc);
    EXPECT_TRUE(misc->chkAutoRun->isChecked());
    EXPECT_FALSE(misc->chkContext->isChecked());
    fx.answerBoxes(u"o"_s);
    dlg->btnDefClick();
    EXPECT_TRUE(misc->chkAutoRun->isChecked());
    dlg->Button3->click();
    EXPECT_TRUE(IsAutoRunInstalled());

    dlg = open();
    misc = dlg->findChild<TMiscPage *>();
    misc->chkAutoRun->setChecked(false);
    misc->chkContext->setChecked(true);
    press(*dlg, dlg->btnApply);
    EXPECT_FALSE(IsAutoRunInstalled());
    EXPECT_TRUE(IsTxtContextMenuInstalled());
    misc->chkAutoRun->setChecked(true);
    misc->chkContext->setChecked(false);
    press(*dlg, dlg->btnApply);
    EXPECT_TRUE(IsAutoRunInstalled());
    EXPECT_FALSE(IsTxtContextMenuInstalled());
    // Nothing changed since: another Apply leaves the entries alone.
    SetAutoRun(false);
    SetValue(*dlg, u"chkAutoNext"_s, u"1"_s);
    press(*dlg, dlg->btnApply);
    EXPECT_FALSE(IsAutoRunInstalled());
}

// An autostart entry that cannot be written is reported: the dialog stays open, the steps
// after it are not run, and the next OK tries again.
TEST_F(OptionsIntegration, FailedAutostartKeepsTheDialogOpen)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(autostartFolder()).absolutePath()));
    // A file where the autostart folder belongs: no entry can be written, even by root.
    ASSERT_TRUE(writeFileBytes(autostartFolder(), "not a folder"));
    const QByteArray before = iniBytes();
    auto dlg = open();
    auto *misc = dlg->findChild<TMiscPage *>();
    misc->chkAutoRun->setChecked(true);
    SetValue(*dlg, u"spnJump"_s, u"6"_s);
    QStringList texts;
    fx.answerBoxes(u"o"_s, &texts);
    press(*dlg, dlg->btnOK);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(u"auto-launch"_s)) << texts[0].toStdString();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->mbAutoRunOld);
    EXPECT_TRUE(misc->chkAutoRun->isChecked());
    EXPECT_EQ(iniBytes(), before);
    EXPECT_EQ(host->optRefreshes, 0);

    ASSERT_TRUE(QFile::remove(autostartFolder()));
    press(*dlg, dlg->btnOK);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(IsAutoRunInstalled());
    EXPECT_EQ(stored(u"spnJump.Value"_s), u"6"_s);
}

// The alarm and reminders pages through the dialog: an interval of 0 keeps OK disabled; a new
// reminder reaches the window's list and section "Reminders" on disk with OK, and the window's
// one-second timer runs from then on.
TEST_F(OptionsDialog, AlarmAndRemindersPagesSaveThroughOk)
{
    auto dlg = open();
    auto *reminders = static_cast<TRemindersPage *>(dlg->Page(10));
    auto *alarm = static_cast<TAlarmPage *>(dlg->Page(9));
    // The number box takes typing once its page was shown.
    dlg->findChild<TNotebook *>(u"nbMain"_s)->SetPageIndex(9);
    alarm->chkAlarm->setChecked(true);
    alarm->spnAlarmInterval->Edit()->setText(u"0"_s);
    dlg->AppEvntsIdle();
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    alarm->spnAlarmInterval->Edit()->setText(u"15"_s);

    reminders->chkRmd->setChecked(true);
    whenModal<TfrmRmd>(
        [](TfrmRmd *entry) {
            entry->dtDate->setDate(QDate(2026, 12, 1));
            entry->dtTime->setTime(QTime(15, 0, 0));
            entry->mmoRmd->setPlainText(u"Tea time"_s);
            entry->btnOk->click();
        },
        dlg.get());
    reminders->btnRmdNewClick();
    press(*dlg, dlg->btnOK);

    const QStringList expected { u"1;Reminder #1;Once;"_s
                                 + ReminderDateTimeText(QDate(2026, 12, 1), QTime(15, 0))
                                 + u";Tea time"_s };
    EXPECT_EQ(fx.window->mssRmds, expected);
    QStringList onDisk;
    TVxConfig(fx.path(u"config.ini"_s)).ReadStrings(u"Reminders"_s, &onDisk);
    EXPECT_EQ(onDisk, expected);
    EXPECT_EQ(stored(u"spnAlarmInterval.Value"_s), u"15"_s);
    EXPECT_TRUE(fx.window->tmrAR->isActive());
}
