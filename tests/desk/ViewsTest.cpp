#include "DeskActions.h"
#include "DeskFixture.h"
#include "DeskViews.h"
#include "FormAbout.h"
#include "FormCustToolbar.h"
#include "FormMini.h"
#include "FormTip.h"
#include "ProductLinks.h"
#include "SpeakSupport.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxLinkLabel.h"
#include "VxListView.h"
#include "VxPageControl.h"
#include "VxShell.h"
#include "VxStatusBar.h"
#include "VxToolbar.h"
#include "VxTrackBar.h"
#include "VxTray.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What the idle pass may enable, each by a short name.
enum TProbe {
    pTTS,
    pTTSClip,
    pTTFClip,
    pPrev,
    pNext,
    pClose,
    pTags,
    pSpd,
    pPit,
    pDefPit,
    pBwd,
    pPau
};
const char *const ProbeNames[] = { "TTS",  "TTSClip", "TTFClip", "Prev",   "Next", "Close",
                                   "Tags", "Spd",     "Pit",     "DefPit", "Bwd",  "Pau" };

bool ProbeEnabled(const TfrmMain &w, TProbe Probe)
{
    switch (Probe) {
    case pTTS:
        return w.actSpchTTS->isEnabled();
    case pTTSClip:
        return w.actSpchTTSClip->isEnabled();
    case pTTFClip:
        return w.actSpchTTFClip->isEnabled();
    case pPrev:
        return w.actSpchPrev->isEnabled();
    case pNext:
        return w.actSpchNext->isEnabled();
    case pClose:
        return w.actFileClose->isEnabled() && w.actFileCloseAll->isEnabled();
    case pTags: {
        const bool on = w.actSpchShortPause->isEnabled();
        for (QAction *a :
             { w.actSpchLongPause, w.actSpchWhisper, w.actSpchMonotone, w.actSpchNormal,
               w.actSpchEmp, w.actSpchVol, w.actSpchSpd, w.actSpchPit })
            EXPECT_EQ(a->isEnabled(), on) << a->objectName().toStdString();
        return on;
    }
    case pSpd:
        return w.trkSpd->isEnabled() && w.actSpchDefSpd->isEnabled();
    case pPit:
        return w.trkPit->isEnabled();
    case pDefPit:
        return w.actSpchDefPit->isEnabled();
    case pBwd:
        return w.actSpchBwd->isEnabled() && w.actSpchFwd->isEnabled();
    case pPau:
        return w.actSpchPau->isEnabled() && w.actSpchStop->isEnabled();
    }
    return false;
}

struct TIdleCase
{
    const char *name;
    int docs;
    int tab;
    bool repeat;
    TSAPIVersion voice;
    TReadType read;
    // The tab shown while document 0 is read.
    int tabWhileRead;
    bool clipText;
    std::vector<TProbe> enabled;
};

class IdleTable : public testing::TestWithParam<TIdleCase>
{
};

const QString LongText = u"A sentence that takes a while to say. "_s.repeated(30);

} // namespace

// The idle pass as a table: documents, tab, repetition, voice family, what is read and the
// clipboard give exactly the listed commands enabled among the probes.
TEST_P(IdleTable, EnablesExactlyTheListedCommands)
{
    const TIdleCase &c = GetParam();
    SpeakFixture fx;
    QStringList names;
    for (int i = 0; i < c.docs; ++i)
        names.append(u"d%1.txt"_s.arg(i));
    TfrmMain &w = c.docs > 0 ? fx.openTexts(names, QStringList(c.docs, LongText), c.tab)
                             : fx.openWindow({});
    if (!fx.selectVoice(c.voice))
        GTEST_SKIP() << "no voice of this family";
    SetOptChk(u"chkIsRepeat"_s, c.repeat);
    QGuiApplication::clipboard()->setText(c.clipText ? u"clip"_s : QString());
    pumpFor(50);
    if (c.read != rtNone) {
        w.Session().TextToX(LongText, c.read, 0, false);
        ASSERT_EQ(w.Session().ReadType(), c.read);
        w.pcMain->setCurrentIndex(c.tabWhileRead);
    }
    w.AppEvntsIdle();
    for (int p = pTTS; p <= pPau; ++p) {
        const bool expected
            = std::find(c.enabled.begin(), c.enabled.end(), TProbe(p)) != c.enabled.end();
        EXPECT_EQ(ProbeEnabled(w, TProbe(p)), expected) << ProbeNames[p];
    }
    if (c.read != rtNone)
        w.Session().EndRunningRequest();
}

INSTANTIATE_TEST_SUITE_P(
    States, IdleTable,
    testing::Values(
        TIdleCase { "NoDocumentClipboardText",
                    0,
                    -1,
                    false,
                    sapi5,
                    rtNone,
                    0,
                    true,
                    { pTTSClip, pTTFClip, pSpd } },
        TIdleCase { "NoDocumentNoClipboard", 0, -1, false, sapi5, rtNone, 0, false, { pSpd } },
        TIdleCase {
            "FirstOfTwo", 2, 0, false, sapi5, rtNone, 0, false, { pTTS, pNext, pClose, pSpd } },
        TIdleCase { "FirstOfTwoRepeating",
                    2,
                    0,
                    true,
                    sapi5,
                    rtNone,
                    0,
                    false,
                    { pTTS, pPrev, pNext, pClose, pSpd } },
        TIdleCase {
            "LastOfTwo", 2, 1, false, sapi5, rtNone, 0, false, { pTTS, pPrev, pClose, pSpd } },
        TIdleCase { "Sapi4Idle",
                    2,
                    0,
                    false,
                    sapi4,
                    rtNone,
                    0,
                    true,
                    { pTTS, pTTSClip, pTTFClip, pNext, pClose, pTags, pSpd, pPit, pDefPit } },
        TIdleCase {
            "Sapi4ReadingTheShownDocument", 2, 0, false, sapi4, rtDoc, 0, true, { pPau, pNext } },
        TIdleCase { "Sapi4ReadingAnotherDocument",
                    2,
                    0,
                    false,
                    sapi4,
                    rtDoc,
                    1,
                    false,
                    { pPau, pPrev, pTags } },
        TIdleCase { "Sapi5ReadingADocument",
                    2,
                    0,
                    false,
                    sapi5,
                    rtDoc,
                    0,
                    false,
                    { pPau, pNext, pSpd, pBwd } },
        TIdleCase { "Sapi5ReadingTheClipboard",
                    2,
                    0,
                    false,
                    sapi5,
                    rtClipboard,
                    0,
                    false,
                    { pPau, pNext, pClose, pSpd, pBwd } }),
    [](const testing::TestParamInfo<TIdleCase> &Info) { return std::string(Info.param.name); });

// A hint goes to status panel 0 and is spoken only when both hint options are on; with
// "chkHint" missing from the configuration it is shown but never spoken.
TEST(Views, HintsAreShownAndSpokenByTheOptions)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"a.txt"_s }, { u"a"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    AppConfig->DeleteKey(u"frmOptions"_s, u"chkHint.Checked"_s);
    SetOptChk(u"chkReadHint"_s, true);
    const auto hint = [&w](const QString &Text) {
        QStatusTipEvent tip(Text);
        QApplication::sendEvent(&w, &tip);
    };
    hint(u"Saves the current document"_s);
    EXPECT_EQ(w.staMain->PanelText(0), u"Saves the current document"_s);
    EXPECT_EQ(w.Session().ReadType(), rtNone);

    SetOptChk(u"chkHint"_s, true);
    hint(u"Closes the current document"_s);
    EXPECT_EQ(w.staMain->PanelText(0), u"Closes the current document"_s);
    EXPECT_EQ(w.Session().ReadType(), rtMisc);
    w.Session().EndRunningRequest();
}

// The option refresh applies every option to the running window, each turned on and then off
// again, so none holds by its starting value; the document being read keeps its reading
// colour; turning the tray off disables Main Window.
TEST(Views, OptionRefreshAppliesEachOption)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"a.txt"_s, u"b.txt"_s }, { LongText, LongText });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    ASSERT_NE(AppTray, nullptr);
    w.Session().TextToX(LongText, rtDoc, 0, false);
    ASSERT_EQ(w.Session().SpokenDoc(), 0);
    const QColor reading = w.GetEditor(0)->palette().color(QPalette::Base);
    ASSERT_NE(reading, QColor(0xFF, 0, 0));

    const std::pair<const char *, std::function<bool()>> options[] = {
        { "chkKeyToSpeech", [&w] { return w.actToolKeyToSpeech->isChecked(); } },
        { "chkWordToSpeech", [&w] { return w.actToolWordToSpeech->isChecked(); } },
        { "chkSentenceToSpeech", [&w] { return w.actToolSentenceToSpeech->isChecked(); } },
        { "chkWatchClipboard", [&w] { return w.actToolWatchClipboard->isChecked(); } },
        { "chkTag5", [&w] { return w.Session().Speech().SAPI5TagsEnabled(); } },
        { "chkTag4", [&w] { return w.Session().Speech().SAPI4TagsEnabled(); } },
        { "chkTray", [] { return AppTray->Active(); } },
        { "chkMinToTray", [] { return AppTray->MinimizeToTray(); } },
        { "chkCloseToTray", [] { return AppTray->CloseToTray(); } },
        { "chkAlarm", [&w] { return w.tmrAR->isActive(); } },
        { "chkRmd", [&w] { return w.tmrAR->isActive(); } },
    };
    const auto refresh = [&w] {
        w.UpdOptCtrls();
        w.AppEvntsIdle();
    };
    for (const bool on : { true, false }) {
        for (const auto &[name, applied] : options)
            SetOptChk(QString::fromLatin1(name), on);
        refresh();
        for (const auto &[name, applied] : options)
            EXPECT_EQ(applied(), on) << name << (on ? " on" : " off");
        EXPECT_EQ(w.actViewMainWnd->isEnabled(), on);
    }
    // Either the alarm or the reminders alone keeps their timer going.
    for (const char *name : { "chkAlarm", "chkRmd" }) {
        SetOptChk(QString::fromLatin1(name), true);
        refresh();
        EXPECT_TRUE(w.tmrAR->isActive()) << name;
        SetOptChk(QString::fromLatin1(name), false);
    }

    AppConfig->SetInt(u"pnlEdtSmpl.Color"_s, 0x0000FF, u"frmOptions"_s);
    AppConfig->SetStr(u"pnlEdtSmpl.Font"_s, u"Courier;0;15;1;0;0;0"_s, u"frmOptions"_s);
    refresh();
    EXPECT_EQ(w.GetEditor(0)->palette().color(QPalette::Base), reading);
    EXPECT_EQ(w.GetEditor(1)->palette().color(QPalette::Base), QColor(0xFF, 0, 0));
    for (int i : { 0, 1 }) {
        EXPECT_EQ(w.GetEditor(i)->font().pointSize(), 15);
        EXPECT_TRUE(w.GetEditor(i)->font().bold());
    }
    w.Session().EndRunningRequest();
}

// Without a notification area (the offscreen platform has none) the window is never hidden:
// not at start by auto-hide, not by closing with close-to-tray, which asks its questions.
TEST(Views, WithoutATrayTheWindowStaysReachable)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({ fx.writeFile(u"a.txt"_s, "a") });
    ASSERT_NE(AppTray, nullptr);
    ASSERT_TRUE(AppTray->Active());
    SetOptChk(u"chkAutoHide"_s, true);
    SetOptChk(u"chkCloseToTray"_s, true);
    w.UpdOptCtrls();
    w.show();
    w.Views().ShowStartWindows();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());

    typeText(w.GetEditor(0), u"changed"_s);
    QStringList asked;
    fx.answerBoxes(u"c"_s, &asked);
    w.close();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(w.isVisible());
}

// The floating bar: not made by a caption or a hide; at its first showing it sits in the
// bottom right corner of the work area, exactly as wide as its buttons, bound to the main
// window's actions, with Speak's menu; it follows the toolbar's buttons when they change
// and keeps its size when none are left.
TEST(Views, FloatingBarFirstPlaceAndSize)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({ fx.writeFile(u"a.txt"_s, "a") });
    SetMiniCaption(u"x"_s);
    HideMini();
    EXPECT_EQ(frmMini, nullptr);
    EXPECT_FALSE(IsMiniVisible());

    w.actViewMini->trigger();
    ASSERT_NE(frmMini, nullptr);
    EXPECT_TRUE(IsMiniVisible());
    EXPECT_TRUE(frmMini->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(frmMini->windowTitle(), u"a"_s);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(frmMini->frameGeometry().bottomRight(), work.bottomRight());
    TToolbar *tb = frmMini->Toolbar();
    EXPECT_EQ(tb->Actions(), TbMiniLayout.toString());
    const auto lastRight
        = [tb] { return tb->widgetForAction(tb->actions().last())->geometry().right() + 1; };
    EXPECT_EQ(frmMini->width(), lastRight());
    EXPECT_EQ(frmMini->height(), tb->height());
    QToolButton *speak = tb->Button(2);
    ASSERT_NE(speak, nullptr);
    EXPECT_EQ(speak->defaultAction(), w.actSpchTTS);
    EXPECT_EQ(speak->menu(), w.pmTTX);

    const int wide = frmMini->width();
    tb->SetActions(u"actSpchTTS;actSpchStop"_s);
    frmMini->AfterSetToolbar();
    EXPECT_LT(frmMini->width(), wide);
    EXPECT_EQ(frmMini->width(), lastRight());
    const QSize narrow = frmMini->size();
    tb->SetActions(QString());
    frmMini->AfterSetToolbar();
    EXPECT_EQ(frmMini->size(), narrow);

    w.actViewMini->trigger();
    EXPECT_FALSE(IsMiniVisible());
    EXPECT_NE(frmMini, nullptr);
}

// The bar's place and buttons reach the store when the main window goes, before the final
// write, in the keys the shipped defaults carry; the next start shows it there.
TEST(Views, FloatingBarLayoutIsStoredWithTheWindow)
{
    QFile def(QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data/config.def"_s);
    ASSERT_TRUE(def.open(QIODevice::ReadOnly));
    const QString shipped = QString::fromUtf8(def.readAll());
    EXPECT_TRUE(shipped.contains(
        u"[frmMini]\nFormInfo=\ntbMini.Actions=\ntbMini.IconOpt=\ntbMini.TextOpt=\n"_s));

    DeskFixture fx;
    for (const QString &key :
         { u"FormInfo"_s, u"tbMini.Actions"_s, u"tbMini.IconOpt"_s, u"tbMini.TextOpt"_s })
        AppConfig->WriteString(u"frmMini"_s, key, QString());
    AppConfig->WriteString(u"frmMain"_s, u"actViewMini.Checked"_s, QString());
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    {
        TfrmMain &w = fx.open({ a });
        w.actViewMini->trigger();
        frmMini->move(40, 50);
        frmMini->Toolbar()->SetActions(u"actSpchStop;-;actSpchTTS"_s);
        frmMini->AfterSetToolbar();
        fx.destroyWindow();
    }
    EXPECT_EQ(frmMini, nullptr);
    EXPECT_EQ(AppConfig->GetStr(u"tbMini.Actions"_s, QString(), u"frmMini"_s),
              u"actSpchStop;-;actSpchTTS"_s);
    EXPECT_TRUE(AppConfig->GetStr(u"FormInfo"_s, QString(), u"frmMini"_s).startsWith(u"40;50;"_s));
    EXPECT_TRUE(AppConfig->GetBool(u"actViewMini.Checked"_s, false, u"frmMain"_s));

    TfrmMain &w = fx.open({ a });
    w.Views().ShowStartWindows();
    ASSERT_TRUE(IsMiniVisible());
    EXPECT_EQ(frmMini->pos(), QPoint(40, 50));
    EXPECT_EQ(frmMini->Toolbar()->Actions(), u"actSpchStop;-;actSpchTTS"_s);
    EXPECT_EQ(frmMini->Toolbar()->Button(2)->menu(), w.pmTTX);
}

// Customising the floating bar while it is hidden shows it for the dialog only; the dialog
// offers the main window's actions; a confirmed change fits the bar again.
TEST(Views, CustomizingAHiddenFloatingBar)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({});
    bool shownDuring = false;
    int offered = 0;
    whenModal<TfrmCustToolbar>([&](TfrmCustToolbar *d) {
        shownDuring = IsMiniVisible();
        offered = d->lvAll->topLevelItemCount();
        d->actClrExecute();
        d->lvAll->setCurrentItem(d->lvAll->topLevelItem(1));
        d->actAddExecute();
        d->actsUpdate();
        d->btnOk->click();
    });
    w.actViewCustMini->trigger();
    EXPECT_TRUE(shownDuring);
    EXPECT_FALSE(IsMiniVisible());
    ASSERT_NE(frmMini, nullptr);
    EXPECT_EQ(frmMini->Toolbar()->Actions(), u"actFileNew"_s);
    EXPECT_EQ(frmMini->width(), frmMini->Toolbar()->Button(0)->geometry().right() + 1);
    // Every action but the eight on the bar, and one separator.
    EXPECT_EQ(offered, int(w.actsMain.size()) - 8 + 1);
}

// The dialog lists the speak toolbar's entries and offers every other action plus one
// separator; Reset and OK give the design layout back, with Speak's menu.
TEST(Views, CustomizingTheSpeakToolbar)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({});
    w.tbSpk->SetActions(u"actSpchStop;-;actFileOpen"_s);
    ASSERT_EQ(w.tbSpk->Button(2)->menu(), nullptr);
    int current = 0;
    int offered = 0;
    whenModal<TfrmCustToolbar>([&](TfrmCustToolbar *d) {
        current = d->lvCur->topLevelItemCount();
        offered = d->lvAll->topLevelItemCount();
        d->actClrExecute();
        d->actRstExecute();
        d->actsUpdate();
        d->btnOk->click();
    });
    w.actViewCustTbSpk->trigger();
    EXPECT_EQ(current, 3);
    EXPECT_EQ(offered, int(w.actsMain.size()) - 2 + 1);
    EXPECT_EQ(w.tbSpk->Actions(), TbSpkLayout.toString());
    EXPECT_EQ(w.tbSpk->Button(2)->menu(), w.pmTTX);
}

// The tip window with three tips and a stored position of 2: the third tip with Next off;
// closing stores 3, the next opening starts again at the first and stores 1; Prev and Next
// go off at the ends.
TEST(Views, TipPositionFollowsTheTips)
{
    DeskFixture fx;
    fx.open({});
    fx.writeFile(u"tips.txt"_s, "First tip.\nSecond tip.\r\nThird tip.\n");
    TfrmTip::SetTodayTipPos(2);
    {
        TfrmTip tip;
        EXPECT_EQ(tip.memTip->Text(), u"Third tip."_s);
        EXPECT_FALSE(tip.btnNext->isEnabled());
        EXPECT_TRUE(tip.btnPrev->isEnabled());
    }
    EXPECT_EQ(TfrmTip::TodayTipPos(), 3);
    {
        TfrmTip tip;
        EXPECT_EQ(tip.memTip->Text(), u"First tip."_s);
        EXPECT_FALSE(tip.btnPrev->isEnabled());
        tip.btnNext->click();
        tip.btnNext->click();
        EXPECT_EQ(tip.memTip->Text(), u"Third tip."_s);
        EXPECT_FALSE(tip.btnNext->isEnabled());
        tip.btnPrev->click();
        tip.btnPrev->click();
        EXPECT_FALSE(tip.btnPrev->isEnabled());
        EXPECT_EQ(TfrmTip::TodayTipPos(), 0);
    }
    EXPECT_EQ(TfrmTip::TodayTipPos(), 1);
    // A position below the first tip is held at the first, and stored so.
    TfrmTip::SetTodayTipPos(-4);
    {
        TfrmTip tip;
        EXPECT_EQ(tip.memTip->Text(), u"First tip."_s);
        EXPECT_EQ(TfrmTip::TodayTipPos(), 0);
    }
}

// Without a tips file the window shows its own tip; the steps stay usable and move only the
// stored position, and each opening still moves it on by one. The start-up box is stored as
// it is clicked.
TEST(Views, TipWithoutATipsFile)
{
    DeskFixture fx;
    fx.open({});
    TfrmTip::SetTodayTipPos(5);
    {
        TfrmTip tip;
        const QString own = tip.memTip->Text();
        EXPECT_FALSE(own.isEmpty());
        EXPECT_TRUE(tip.btnNext->isEnabled());
        EXPECT_TRUE(tip.btnPrev->isEnabled());
        tip.btnNext->click();
        EXPECT_EQ(TfrmTip::TodayTipPos(), 6);
        EXPECT_EQ(tip.memTip->Text(), own);
        EXPECT_TRUE(tip.btnNext->isEnabled());
        EXPECT_FALSE(tip.chkTodayTip->isChecked());
        tip.chkTodayTip->click();
        EXPECT_TRUE(GetOptChk(u"chkTodayTip"_s, false));
    }
    EXPECT_EQ(TfrmTip::TodayTipPos(), 7);
}

// A tips file that is no regular file, or one far too large for tips, is not read: the start
// neither waits on a pipe nor fills the memory, and the window shows its own tip.
TEST(Views, TipsFromAPipeOrAHugeFileAreNotRead)
{
    DeskFixture fx;
    fx.open({});
    QString own;
    {
        TfrmTip tip;
        own = tip.memTip->Text();
    }
    const QString huge = fx.writeFile(u"tips.txt"_s, "Huge tip.\n");
    ASSERT_TRUE(QFile::resize(huge, 64 << 20));
    {
        TfrmTip tip;
        EXPECT_EQ(tip.memTip->Text(), own);
    }

    ASSERT_TRUE(QFile::remove(huge));
    const QByteArray pipe = QFile::encodeName(huge);
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    // A writer waits on the pipe, so a window that opened it would read a tip from it.
    std::thread writer([&pipe] {
        // A reader that only looked and left makes the write fail, and not end the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int fd = ::open(pipe.constData(), O_WRONLY);
        if (fd >= 0) {
            (void)!::write(fd, "Pipe tip.\n", 10);
            ::close(fd);
        }
    });
    {
        TfrmTip tip;
        EXPECT_EQ(tip.memTip->Text(), own);
    }
    // Lets the writer go when nothing read.
    const int release = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(release);
}

// Read speaks the tip; Read is off while anything is read; closing stops the speech only when
// the tip was read during this opening.
TEST(Views, TipReadSpeaksAndClosingStopsOnlyItsOwnReading)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"a.txt"_s }, { LongText });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    fx.writeFile(u"tips.txt"_s, LongText.toUtf8());
    {
        TfrmTip tip;
        tip.AppEvntsIdle();
        EXPECT_TRUE(tip.btnRead->isEnabled());
        tip.btnRead->click();
        EXPECT_EQ(w.Session().ReadType(), rtMisc);
        tip.AppEvntsIdle();
        EXPECT_FALSE(tip.btnRead->isEnabled());
    }
    EXPECT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 10000));

    w.actSpchTTS->trigger();
    ASSERT_EQ(w.Session().ReadType(), rtDoc);
    {
        TfrmTip tip;
        tip.AppEvntsIdle();
        EXPECT_FALSE(tip.btnRead->isEnabled());
    }
    EXPECT_EQ(w.Session().ReadType(), rtDoc);
    w.Session().EndRunningRequest();
}

// Every help page the program opens is shipped: the contents, the tip window's topics and the
// voices page, each an HTML page in help/.
TEST(Views, EveryHelpTopicHasItsPage)
{
    const QString data
        = QDir::cleanPath(QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data"_s) + u'/';
    QStringList topics { u"help.chm"_s };
    for (QStringView topic : HelpTopics)
        topics.append(topic.toString());
    for (const QString &topic : std::as_const(topics)) {
        const QString page = HelpPageFor(data + topic);
        EXPECT_TRUE(page.startsWith(data + u"help/"_s)) << page.toStdString();
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        EXPECT_TRUE(file.readAll().contains("<h1>")) << page.toStdString();
    }
    DeskFixture fx;
    fx.open({});
    EXPECT_TRUE(VoicesPage().startsWith(AppDir + u"help/"_s));
    EXPECT_TRUE(QFile::exists(data + u"help/voices.html"_s));
    EXPECT_TRUE(QFile::exists(data + u"tips.txt"_s));
}

// The about box: the version, the mail link with the subject, the home page; an unknown page
// name leaves the page shown; a missing picture leaves its place empty.
TEST(Views, AboutShowsTheVersionAndLinks)
{
    DeskFixture fx;
    fx.open({});
    TfrmAbout about;
    EXPECT_EQ(about.lblVer->text(), u"Orvanta 4.15.10.1202"_s);
    EXPECT_EQ(about.windowTitle(), u"Orvanta"_s);
    EXPECT_EQ(about.lblEMail->text(), SupportMailAddress());
    EXPECT_EQ(about.lblEMail->URL(),
              u"mailto:"_s + SupportMailAddress() + u"?subject=About%20Orvanta%204.15.10.1202"_s);
    EXPECT_EQ(about.lblHome->URL(), HomePageUrl());
    EXPECT_TRUE(about.imgAbout->pixmap().isNull());
    // A second page shows that a known name switches and an unknown one leaves it.
    auto *credits = new QWidget(about.Notebook1);
    credits->setObjectName(u"Credits"_s);
    about.Notebook1->addWidget(credits);
    ASSERT_EQ(about.Notebook1->currentWidget()->objectName(), u"About"_s);
    about.SetActivePage(u"Credits"_s);
    EXPECT_EQ(about.Notebook1->currentWidget(), credits);
    about.SetActivePage(u"Licence"_s);
    EXPECT_EQ(about.Notebook1->currentWidget(), credits);
    about.SetActivePage(u"About"_s);
    EXPECT_EQ(about.Notebook1->currentWidget()->objectName(), u"About"_s);

    bool shown = false;
    whenModal<TfrmAbout>([&shown](TfrmAbout *box) {
        shown = box->Notebook1->currentWidget()->objectName() == u"About"_s;
        box->btnClose->click();
    });
    fx.window->actHelpAbout->trigger();
    EXPECT_TRUE(shown);
}

// The automatic continuation asks whether there is a next document when a reading ends, not
// what the Next command showed at the last idle pass.
TEST(Views, ContinuationDoesNotFollowTheNextCommandsLastState)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"a.txt"_s, u"b.txt"_s }, { u"one"_s, u"two"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    SetOptChk(u"chkAutoNext"_s, true);
    w.AppEvntsIdle();
    w.actSpchTTS->trigger();
    ASSERT_EQ(w.Session().ReadType(), rtDoc);
    w.actSpchNext->setEnabled(false);
    QObject::disconnect(QAbstractEventDispatcher::instance(),
                        &QAbstractEventDispatcher::aboutToBlock, &w, nullptr);
    ASSERT_TRUE(pumpUntil([&w] { return w.Docs().DocIdx() == 1; }, 30000));
    EXPECT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 30000));
    EXPECT_FALSE(w.actSpchNext->isEnabled());
}
