#include "HeadlessRun.h"

#include "BandRow.h"
#include "BrowserWindow.h"
#include "PageScript.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QWebEnginePage>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int WatchMs = 100;
// A band that has not started reading this long after the command never will.
constexpr int StartTicks = 30000 / WatchMs;
// A bound for one reading, so a run without a user always ends.
constexpr int ReadingTicks = 600000 / WatchMs;
// A page still loading this long after its load began never finishes: one of its parts hangs.
constexpr int LoadBoundMs = 60000;

void Report(const QString &line)
{
    std::fprintf(stderr, "orvbandhost: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

// Selects the first place the text stands in the page, within one text node when it can,
// else across elements as the browser's own search finds it.
QString SelectScript(const QString &text)
{
    const QByteArray quoted = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return uR"js((function (wanted) {
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(wanted);
        if (at >= 0) {
            const range = document.createRange();
            range.setStart(node, at);
            range.setEnd(node, at + wanted.length);
            const selection = window.getSelection();
            selection.removeAllRanges();
            selection.addRange(range);
            return true;
        }
    }
    return window.find(wanted);
}))js"_s + u'('
        + QString::fromUtf8(quoted) + u"[0])"_s;
}

} // namespace

THeadlessRun::THeadlessRun(TBrowserWindow &window, THeadlessOptions options)
    : m_window(window)
    , m_options(std::move(options))
{
    m_watch.setInterval(WatchMs);
    connect(&m_watch, &QTimer::timeout, this, &THeadlessRun::Watch);
    m_loadBound.setSingleShot(true);
    m_loadBound.setInterval(LoadBoundMs);
    connect(&m_loadBound, &QTimer::timeout, this, &THeadlessRun::LoadTookTooLong);
}

QString THeadlessRun::ActionName(const QString &invoke)
{
    if (invoke == u"speak"_s)
        return u"actTTS"_s;
    if (invoke == u"wav"_s)
        return u"actTTW"_s;
    if (invoke == u"mp3"_s)
        return u"actTTM"_s;
    return {};
}

void THeadlessRun::Start()
{
    if (m_options.page.isEmpty()) {
        QTimer::singleShot(0, this, &THeadlessRun::Invoke);
        return;
    }
    connect(m_window.page(), &QWebEnginePage::loadFinished, this, &THeadlessRun::PageLoaded);
    // Counted from the first load's start, so the engine's own start on a busy machine is not,
    // nor restarted by a page that keeps sending the view elsewhere.
    connect(m_window.page(), &QWebEnginePage::loadStarted, this, [this] {
        if (!m_loaded && !m_loadBound.isActive())
            m_loadBound.start();
    });
    m_window.Navigate(m_options.page);
}

void THeadlessRun::LoadTookTooLong()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Finish(NotFound,
           u"the page %1 did not finish loading within %2 s"_s.arg(m_options.page)
               .arg(LoadBoundMs / 1000));
}

void THeadlessRun::PageLoaded(bool ok)
{
    // Only the first page counts: a band's Home or the user may open others later.
    if (m_loaded)
        return;
    m_loaded = true;
    m_loadBound.stop();
    if (!ok) {
        Finish(NotFound, u"the page %1 could not be loaded"_s.arg(m_options.page));
        return;
    }
    Report(u"page shown: %1"_s.arg(m_window.page()->title()));
    if (!m_options.select.isEmpty()) {
        QVariant found;
        if (orv::com::FAILED(RunPageScript(m_window.page(), SelectScript(m_options.select), &found))
            || !found.toBool()) {
            Finish(NotFound, u"the text to select is not in the page"_s);
            return;
        }
    }
    Invoke();
}

QAction *THeadlessRun::BandAction(const QString &name) const
{
    for (QWidget *window : m_window.bandRow()->bandWindows()) {
        if (auto *action = window->findChild<QAction *>(name))
            return action;
    }
    return nullptr;
}

bool THeadlessRun::Idle() const
{
    return m_speak && m_speak->isEnabled() && !(m_stop && m_stop->isEnabled());
}

void THeadlessRun::Invoke()
{
    if (m_options.invoke.isEmpty()) {
        Finish(Done, QString());
        return;
    }
    QAction *command = BandAction(ActionName(m_options.invoke));
    m_speak = BandAction(u"actTTS"_s);
    m_stop = BandAction(u"actStop"_s);
    if (!command || !m_speak) {
        Finish(NotFound, u"no band offers the command %1"_s.arg(m_options.invoke));
        return;
    }
    // A reading into a file may start and end inside the command itself.
    connect(m_speak, &QAction::changed, this, [this] {
        if (!Idle())
            m_seenBusy = true;
    });
    m_watch.start();
    m_invoked = true;
    command->trigger();
}

void THeadlessRun::Watch()
{
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        Report(u"message: %1"_s.arg(box->text()));
        m_messageShown = true;
        box->reject();
    }
    if (!m_invoked)
        return;
    if (!Idle())
        m_seenBusy = true;
    ++m_watchTicks;
    if (m_seenBusy && Idle()) {
        m_watch.stop();
        Finish(Done, u"the band is idle again"_s);
    } else if (!m_seenBusy && (m_messageShown || m_watchTicks > StartTicks)) {
        m_watch.stop();
        Finish(BandRefused, u"the band did not start reading"_s);
    } else if (m_watchTicks > ReadingTicks) {
        m_watch.stop();
        Finish(BandRefused, u"the band is still reading after ten minutes"_s);
    }
}

void THeadlessRun::Finish(int code, const QString &why)
{
    if (!why.isEmpty())
        Report(why);
    if (m_options.quitWhenIdle)
        QCoreApplication::exit(code);
}
