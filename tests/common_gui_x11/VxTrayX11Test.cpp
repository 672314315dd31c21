#include "VxTray.h"

#include <QApplication>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 15000;

// A notification area on the test's X server, as a desktop panel provides one.
class TTrayHost
{
public:
    TTrayHost()
    {
        m_proc.setProgram(u"trayer"_s);
        m_proc.setArguments({ u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s,
                              u"pixel"_s, u"--width"_s, u"200"_s, u"--height"_s, u"32"_s,
                              u"--SetDockType"_s, u"true"_s });
        m_proc.setStandardOutputFile(QProcess::nullDevice());
        m_proc.setStandardErrorFile(QProcess::nullDevice());
        m_proc.start();
    }
    ~TTrayHost() { Stop(); }
    TTrayHost(const TTrayHost &) = delete;
    TTrayHost &operator=(const TTrayHost &) = delete;

    [[nodiscard]] bool Started() { return m_proc.waitForStarted(WaitMs); }
    void Stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(WaitMs)) {
            m_proc.kill();
            m_proc.waitForFinished(WaitMs);
        }
    }

private:
    QProcess m_proc;
};

bool XdoClickAt(QPoint Global, int Clicks)
{
    return QProcess::execute(u"xdotool"_s,
                             { u"mousemove"_s, QString::number(Global.x()),
                               QString::number(Global.y()), u"click"_s, u"--repeat"_s,
                               QString::number(Clicks), u"--delay"_s, u"60"_s, u"1"_s })
        == 0;
}

// Where the icon sits on the screen: the embedded icon window's geometry is relative to the
// tray host, so ask the X server for its root position.
QPoint IconCentre()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0)
            continue;
        QProcess xdo;
        xdo.start(u"xdotool"_s,
                  { u"getwindowgeometry"_s, u"--shell"_s, QString::number(widget->winId()) });
        if (!xdo.waitForFinished(WaitMs) || xdo.exitCode() != 0)
            return {};
        QMap<QString, int> v;
        for (const QString &line : QString::fromLatin1(xdo.readAllStandardOutput()).split(u'\n'))
            v[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
        return { v[u"X"_s] + v[u"WIDTH"_s] / 2, v[u"Y"_s] + v[u"HEIGHT"_s] / 2 };
    }
    return {};
}

// Clicks the icon once it sits still in the tray; apart from the click before, so that the
// two never make a double click.
bool XdoClick(int Clicks = 1)
{
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QPoint at;
    QPoint before(-1, -1);
    const bool still = QTest::qWaitFor(
        [&] {
            before = at;
            at = IconCentre();
            QTest::qWait(100);
            return at.x() > 0 && at == before;
        },
        WaitMs);
    return still && XdoClickAt(at, Clicks);
}

} // namespace

// One test, so that no other test of this run starts or stops the tray host meanwhile.
TEST(TrayX11, HidesToTrayOnlyWhileATrayHostRuns)
{
    if (QStandardPaths::findExecutable(u"trayer"_s).isEmpty()
        || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        GTEST_SKIP() << "trayer and xdotool are needed";
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QMainWindow w;
    w.resize(300, 200);
    TVxTray tray(&w);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, WaitMs));
    tray.SetActive(true);
    tray.SetMinimizeToTray(true);

    // No tray host: minimising and switching never hide the window.
    w.showMinimized();
    QTest::qWait(300);
    EXPECT_TRUE(w.isVisible());
    tray.SwitchApp();
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.isMinimized(); }, WaitMs));
    tray.SwitchApp();
    QTest::qWait(300);
    EXPECT_TRUE(w.isVisible());
    tray.RestoreApp();
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.isMinimized(); }, WaitMs));

    // With a tray host the icon appears, minimising hides and a click restores.
    TTrayHost host;
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, WaitMs));
    ASSERT_TRUE(tray.CanHideToTray());

    w.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, WaitMs));
    ASSERT_TRUE(XdoClick());
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.isVisible() && !w.isMinimized(); }, WaitMs));

    // A click on the icon of a shown window sends it to the tray, the next one brings it back.
    ASSERT_TRUE(XdoClick());
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, WaitMs));
    ASSERT_TRUE(XdoClick());
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.isVisible(); }, WaitMs));

    // A double click toggles once.
    ASSERT_TRUE(XdoClick(2));
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, WaitMs));
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(XdoClick());
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.isVisible(); }, WaitMs));

    // The host goes away: the window stays reachable.
    host.Stop();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, WaitMs));
    tray.SwitchApp();
    QTest::qWait(300);
    EXPECT_TRUE(w.isVisible());
}
