#include "DeskViews.h"
#include "EventPump.h"
#include "FormCustToolbar.h"
#include "FormMain.h"
#include "FormMini.h"
#include "FormTip.h"
#include "ProgramFolder.h"
#include "Pronunciation.h"
#include "RealVoices.h"
#include "SinkRecorder.h"
#include "TempRegistry.h"
#include "VoicePanel.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxListView.h"
#include "VxMemo.h"
#include "VxStatusBar.h"
#include "VxToolbar.h"
#include "WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a tool while the window goes on handling its events (xdotool's drags need the program
// to answer meanwhile); what it printed.
QString RunPumping(const QString &Program, const QStringList &Args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Program, Args);
    (void)pumpUntil([&process] { return process.state() == QProcess::NotRunning; }, 60000);
    return QString::fromLocal8Bit(process.readAll());
}

// Runs the event loop for Ms as the program's own loop does, waiting for events, so the
// window's idle passes run meanwhile.
void WaitIdle(int Ms)
{
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The centre of a widget on the screen.
QPoint Centre(const QWidget *W)
{
    return W->mapToGlobal(W->rect().center());
}

void Click(const QPoint &At)
{
    RunPumping(u"xdotool"_s,
               { u"mousemove"_s, QString::number(At.x()), QString::number(At.y()), u"sleep"_s,
                 u"0.2"_s, u"click"_s, u"1"_s });
}

// Presses at From, moves in steps to To and lets go there: a drag as a hand makes it.
void Drag(const QPoint &From, const QPoint &To)
{
    QStringList args { u"mousemove"_s,
                       QString::number(From.x()),
                       QString::number(From.y()),
                       u"sleep"_s,
                       u"0.2"_s,
                       u"mousedown"_s,
                       u"1"_s };
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = From + (To - From) * step / 6;
        args << u"sleep"_s << u"0.15"_s << u"mousemove"_s << QString::number(at.x())
             << QString::number(at.y());
    }
    args << u"sleep"_s << u"0.3"_s << u"mouseup"_s << u"1"_s << u"sleep"_s << u"0.2"_s;
    RunPumping(u"xdotool"_s, args);
}

// What the X server shows in Rect (global coordinates): a screenshot of the screen itself.
QImage Shot(const QRect &Rect)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, Rect.x(), Rect.y(), Rect.width(), Rect.height()).toImage();
}

QRect GlobalRect(const QWidget *W)
{
    return QRect(W->mapToGlobal(QPoint(0, 0)), W->size());
}

// The loudest sample of a recording, 0 for silence.
double MaxAmplitude(const QString &File)
{
    int code = 0;
    const QString stat
        = SinkRunTool(u"sox"_s, { File, u"-n"_s, u"stat"_s }, &code, QProcess::MergedChannels);
    const QRegularExpressionMatch m
        = QRegularExpression(u"Maximum amplitude:\\s+([-0-9.]+)"_s).match(stat);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

QStringList Texts(const TListView *List)
{
    QStringList texts;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        texts.append(List->topLevelItem(i)->text(0));
    return texts;
}

// A program folder made as the build makes one (the shipped data: defaults, help pages,
// tips, icons, sample documents), the common library started over it, and the main window
// on the X server. A restart ends the window and the library, writing config.ini, and starts
// both again from the folder.
class ViewsE2E : public testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        const QString data = QDir::cleanPath(QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data"_s);
        (void)CopyFolder(data, m_dir.path());
        start();
    }

    void TearDown() override { stop(); }

    void start()
    {
        QString error;
        ASSERT_TRUE(InitCommonLibrary(m_dir.path(), &error)) << error.toStdString();
        mssPron = std::make_unique<QStringList>();
        // Speech commands are heard, not interrupted by a greeting.
        SetOptChk(u"chkGreeting"_s, false);
        window = std::make_unique<TfrmMain>();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(pumpUntil([this] { return window->isActiveWindow(); }, 10000));
        window->Views().ShowStartWindows();
        pumpFor(300);
    }

    void stop()
    {
        if (!window)
            return;
        window.reset();
        mssPron.reset();
        FinalizeCommonLibrary();
    }

    void restart()
    {
        stop();
        start();
    }

    QString path(const QString &Name) const { return m_dir.filePath(Name); }

    // Selects an espeak-ng voice; false when there is none.
    bool selectVoice()
    {
        const int voice = FirstVoiceOf(window->Session().Speech(), sapi5);
        if (voice >= 0)
            window->Session().Voices().setVoiceIndex(voice);
        return voice >= 0;
    }

    std::unique_ptr<TfrmMain> window;

private:
    TempRegistry m_registry;
    QTemporaryDir m_dir;
};

} // namespace

// Each View command hides its bar from the screen and shows it again as it was; the cool bar
// goes with its last band.
TEST_F(ViewsE2E, EachViewCommandShowsAndHidesItsBar)
{
    TfrmMain &w = *window;
    const std::pair<QAction *, QWidget *> views[]
        = { { w.actViewTbSpk, w.tbSpk }, { w.actViewTbVoc, w.pnlVoc }, { w.actViewSb, w.staMain } };
    for (const auto &[action, bar] : views) {
        ASSERT_TRUE(bar->isVisible()) << action->objectName().toStdString();
        const QRect area = GlobalRect(bar);
        const QImage shown = Shot(area);
        action->trigger();
        pumpFor(300);
        EXPECT_FALSE(bar->isVisible()) << action->objectName().toStdString();
        EXPECT_NE(Shot(area), shown) << action->objectName().toStdString();
        action->trigger();
        pumpFor(300);
        EXPECT_TRUE(bar->isVisible()) << action->objectName().toStdString();
        EXPECT_EQ(GlobalRect(bar), area) << action->objectName().toStdString();
    }
    // The editor toolbar starts hidden and comes in beside the speak toolbar.
    EXPECT_FALSE(w.tbEdt->isVisible());
    w.actViewTbEdt->trigger();
    pumpFor(300);
    ASSERT_TRUE(w.tbEdt->isVisible());
    EXPECT_NE(Shot(GlobalRect(w.tbEdt)).pixelColor(0, 0), QColor());
    for (QAction *action : { w.actViewTbSpk, w.actViewTbVoc, w.actViewTbEdt })
        action->trigger();
    pumpFor(300);
    EXPECT_FALSE(w.clbrMain->isVisible());
}

// The floating bar opens in the bottom right corner of the screen, above the other windows;
// its Speak button is heard; its place and buttons come back after a restart.
TEST_F(ViewsE2E, FloatingBarSpeaksAndComesBackWhereItWas)
{
    if (!SinkRecorder::serverAvailable())
        GTEST_SKIP() << "needs a PulseAudio server";
    ASSERT_TRUE(selectVoice());
    TfrmMain &w = *window;
    w.actViewMini->trigger();
    ASSERT_TRUE(IsMiniVisible());
    pumpFor(1000);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect outer = frmMini->frameGeometry();
    EXPECT_LE((screen.bottomRight() - outer.bottomRight()).manhattanLength(), 2)
        << "frame at " << outer.x() << "," << outer.y() << " " << outer.width() << "x"
        << outer.height();
    const QString state = RunPumping(
        u"xprop"_s, { u"-id"_s, QString::number(frmMini->winId()), u"_NET_WM_STATE"_s });
    EXPECT_TRUE(state.contains(u"_NET_WM_STATE_ABOVE"_s)) << state.toStdString();
    // The main window stays the active one.
    EXPECT_TRUE(w.isActiveWindow());

    const QString recording = path(u"heard.wav"_s);
    SinkRecorder monitor(recording, u"nullsink.monitor"_s);
    ASSERT_TRUE(monitor.start());
    Click(Centre(frmMini->Toolbar()->Button(2)));
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtDoc; }, 10000));
    pumpFor(2000);
    Click(Centre(frmMini->Toolbar()->Button(4)));
    ASSERT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 10000));
    monitor.stop();
    EXPECT_GT(MaxAmplitude(recording), 0.05);

    RunPumping(u"xdotool"_s,
               { u"windowmove"_s, QString::number(frmMini->winId()), u"200"_s, u"150"_s });
    ASSERT_TRUE(pumpUntil(
        [&outer] { return frmMini->frameGeometry().topLeft() != outer.topLeft(); }, 5000));
    pumpFor(300);
    const QPoint placed = frmMini->pos();
    frmMini->Toolbar()->SetActions(u"actSpchStop;-;actSpchTTS"_s);
    frmMini->AfterSetToolbar();
    const QSize size = frmMini->size();

    restart();
    ASSERT_TRUE(IsMiniVisible());
    pumpFor(500);
    EXPECT_EQ(frmMini->pos(), placed);
    EXPECT_EQ(frmMini->size(), size);
    EXPECT_EQ(frmMini->Toolbar()->Actions(), u"actSpchStop;-;actSpchTTS"_s);
    QFile ini(path(u"config.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("tbMini.Actions=actSpchStop;-;actSpchTTS"));
}

// Stored bounds no screen can show (edited by hand, or kept from a larger set of screens) are
// brought onto the screens at the start, the floating bar's too, and saved so: a window of
// the size of the file would hold gigabytes and take long seconds to come up, every time.
TEST_F(ViewsE2E, StoredBoundsBeyondTheScreensAreBroughtOntoThem)
{
    window->actViewMini->trigger();
    ASSERT_TRUE(IsMiniVisible());
    stop();
    {
        TVxConfig ini(path(u"config.ini"_s));
        ini.WriteString(u"frmMain"_s, u"FormInfo"_s,
                        u"2000000000;2000000000;100000000;100000000"_s);
        ini.WriteString(u"frmMini"_s, u"FormInfo"_s, u"-5;2000000000;100000000;40"_s);
        ASSERT_TRUE(ini.UpdateFile());
    }
    start();
    ASSERT_TRUE(IsMiniVisible());
    QRect screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens |= screen->availableGeometry();
    const auto onScreens = [&screens](const QRect &Bounds) {
        return Bounds.width() <= screens.width() && Bounds.height() <= screens.height()
            && screens.contains(Bounds.topLeft());
    };
    EXPECT_TRUE(onScreens(QRect(window->pos(), window->size())));
    EXPECT_TRUE(onScreens(QRect(frmMini->pos(), frmMini->size())));
    stop();
    const TVxConfig saved(path(u"config.ini"_s));
    for (const QString &form : { u"frmMain"_s, u"frmMini"_s }) {
        const QString bounds = saved.ReadString(form, u"FormInfo"_s, QString());
        const QStringList n = bounds.split(u';');
        ASSERT_EQ(n.size(), 4) << bounds.toStdString();
        EXPECT_TRUE(onScreens(QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt())))
            << form.toStdString() << " " << bounds.toStdString();
    }
    start();
}

// A menu opened from the keyboard shows the states of the document the keys were typed in, as
// one opened with the mouse does; the hint of an item leaves the status bar when the menu closes,
// also while the menu bar stays highlighted.
TEST_F(ViewsE2E, MenusShowTheCurrentStatesAndTakeTheirHintsAlong)
{
    TfrmMain &w = *window;
    TMemo *editor = w.CurEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->isEmpty());
    QGuiApplication::clipboard()->setText(u"pasted"_s);
    for (const bool byKeys : { true, false }) {
        const std::string how = byKeys ? "keys" : "mouse";
        Click(Centre(editor));
        ASSERT_TRUE(pumpUntil([editor] { return QApplication::focusWidget() == editor; }, 5000));
        if (byKeys) {
            RunPumping(u"xdotool"_s, { u"key"_s, u"alt+e"_s });
        } else {
            const QRect title = w.menuBar()->actionGeometry(w.miEdit->menuAction());
            Click(w.menuBar()->mapToGlobal(title.center()));
        }
        ASSERT_TRUE(pumpUntil([&w] { return QApplication::activePopupWidget() == w.miEdit; }, 5000))
            << how;
        WaitIdle(300);
        for (const QAction *action :
             { w.actEditPaste, w.actEditSelAll, w.actEditFind, w.actEditReplace })
            EXPECT_TRUE(action->isEnabled()) << how << " " << action->objectName().toStdString();

        // An item chosen shows its hint; one Escape closes the menu and leaves the bar
        // highlighted, the second leaves the bar.
        if (byKeys) {
            RunPumping(u"xdotool"_s, { u"key"_s, u"Down"_s });
        } else {
            const QRect item = w.miEdit->actionGeometry(w.actEditSelAll);
            RunPumping(u"xdotool"_s,
                       { u"mousemove"_s, QString::number(w.miEdit->mapToGlobal(item.center()).x()),
                         QString::number(w.miEdit->mapToGlobal(item.center()).y()) });
        }
        ASSERT_TRUE(pumpUntil([&w] { return !w.staMain->PanelText(0).isEmpty(); }, 5000)) << how;
        const QString hint = w.staMain->PanelText(0);
        RunPumping(u"xdotool"_s, { u"key"_s, u"Escape"_s });
        ASSERT_TRUE(pumpUntil([] { return !QApplication::activePopupWidget(); }, 5000)) << how;
        WaitIdle(300);
        for (const QString &shown : { hint, w.miEdit->menuAction()->statusTip() })
            EXPECT_NE(w.staMain->PanelText(0), shown) << how << " " << shown.toStdString();
        RunPumping(u"xdotool"_s, { u"key"_s, u"Escape"_s });
    }
}

// Customising the speak toolbar by hand: a button dragged in from the available list lands
// where it was dropped, one dragged out goes; OK changes the bar, and a restart keeps it.
TEST_F(ViewsE2E, DraggingButtonsInAndOutCustomizesTheSpeakToolbar)
{
    TfrmMain &w = *window;
    QStringList afterDrags;
    whenModal<TfrmCustToolbar>([&afterDrags](TfrmCustToolbar *d) {
        pumpFor(500);
        // In: "Speak Clipboard" onto the first entry ("Open...").
        int from = int(Texts(d->lvAll).indexOf(u"Speak Clipboard"_s));
        d->lvAll->scrollToItem(d->lvAll->topLevelItem(from));
        pumpFor(200);
        const QRect source = d->lvAll->visualItemRect(d->lvAll->topLevelItem(from));
        const QRect target = d->lvCur->visualItemRect(d->lvCur->topLevelItem(0));
        Drag(d->lvAll->viewport()->mapToGlobal(source.center()),
             d->lvCur->viewport()->mapToGlobal(target.center()));
        // Out: "Stop" onto the available list.
        from = int(Texts(d->lvCur).indexOf(u"Stop"_s));
        const QRect stop = d->lvCur->visualItemRect(d->lvCur->topLevelItem(from));
        Drag(d->lvCur->viewport()->mapToGlobal(stop.center()),
             d->lvAll->viewport()->mapToGlobal(d->lvAll->viewport()->rect().center()));
        afterDrags = Texts(d->lvCur);
        Click(Centre(d->btnOk));
    });
    w.actViewCustTbSpk->trigger();
    EXPECT_EQ(afterDrags.value(0), u"Speak Clipboard"_s);
    EXPECT_EQ(afterDrags.value(1), u"Open..."_s);
    EXPECT_FALSE(afterDrags.contains(u"Stop"_s));
    const QString expected = u"actSpchTTSClip;actFileOpen;-;actSpchTTS;actSpchPau;-;"
                             u"actSpchBwd;actSpchFwd;-;actSpchPrev;actSpchNext;-;"
                             u"actToolOptions"_s;
    EXPECT_EQ(w.tbSpk->Actions(), expected);
    EXPECT_EQ(w.tbSpk->Button(0)->defaultAction(), w.actSpchTTSClip);

    restart();
    EXPECT_EQ(window->tbSpk->Actions(), expected);
    EXPECT_EQ(window->tbSpk->Button(3)->menu(), window->pmTTX);
}

// Help Topics hands the contents page of help/ to the desktop's opener: a stand-in xdg-open
// first in PATH receives its file URL.
TEST_F(ViewsE2E, HelpTopicsOpensTheContentsPage)
{
    QTemporaryDir bin;
    const QString received = bin.filePath(u"received"_s);
    QFile opener(bin.filePath(u"xdg-open"_s));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + received.toUtf8() + "'\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray searched = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + searched);

    window->actHelpTopics->trigger();
    ASSERT_TRUE(pumpUntil([&received] { return QFile::exists(received); }, 10000));
    pumpFor(200);
    QFile got(received);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    const QString url = QString::fromUtf8(got.readAll()).trimmed();
    EXPECT_EQ(url, QUrl::fromLocalFile(path(u"help/index.html"_s)).toString());
    EXPECT_TRUE(QFile::exists(QUrl(url).toLocalFile()));
    qputenv("PATH", searched);
}

// The tip window's Read button is heard: the current tip goes to the speakers.
TEST_F(ViewsE2E, TipOfTheDayReadsItsTipAloud)
{
    if (!SinkRecorder::serverAvailable())
        GTEST_SKIP() << "needs a PulseAudio server";
    ASSERT_TRUE(selectVoice());
    TfrmMain &w = *window;
    const QString recording = path(u"tip.wav"_s);
    SinkRecorder monitor(recording, u"nullsink.monitor"_s);
    ASSERT_TRUE(monitor.start());
    QString shownTip;
    bool heard = false;
    whenModal<TfrmTip>([&](TfrmTip *tip) {
        pumpFor(500);
        shownTip = tip->memTip->Text();
        Click(Centre(tip->btnRead));
        heard = pumpUntil([&w] { return w.Session().ReadType() == rtMisc; }, 10000);
        pumpFor(2000);
        tip->accept();
    });
    w.actHelpTipOfDay->trigger();
    EXPECT_TRUE(heard);
    // Closing the window stops the tip it read.
    EXPECT_TRUE(pumpUntil([&w] { return w.Session().ReadType() == rtNone; }, 10000));
    monitor.stop();
    EXPECT_FALSE(shownTip.isEmpty());
    EXPECT_GT(MaxAmplitude(recording), 0.05);
    EXPECT_EQ(TfrmTip::TodayTipPos(), 1);
}
