/*
 * Turns the page's asynchronous runJavaScript into a blocking call. It starts the script, then
 * runs a local event loop until the answer, a time-out, the page's destruction or the program's
 * end stops it, and afterwards tells these cases apart. The answer lives in shared state that the
 * callback also holds, so a callback that comes late writes there after the caller has returned
 * and touches nothing else.
 */
#include "PageScript.h"

#include "BandHostLog.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

namespace {

// Outlives the wait: an answer that comes after the time-out lands here and is dropped.
struct TScriptAnswer
{
    bool arrived = false;
    QVariant value;
    QEventLoop *loop = nullptr;
};

} // namespace

using namespace orv::com;

HRESULT RunPageScript(QWebEnginePage *page, const QString &script, QVariant *result, int timeoutMs)
{
    if (!page) {
        qCWarning(lcBandHost) << "no page to run a script in";
        return E_FAIL;
    }
    QPointer<QWebEnginePage> alive(page);
    auto answer = std::make_shared<TScriptAnswer>();
    QEventLoop loop;
    answer->loop = &loop;
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->arrived = true;
        answer->value = value;
        if (answer->loop)
            answer->loop->quit();
    });
    bool timedOut = false;
    // The callback may already have run inside runJavaScript; in that case no wait is needed.
    if (!answer->arrived) {
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
        timeout.start(timeoutMs);
        loop.exec();
    }
    // Cleared before returning, so a callback that arrives later finds no loop to quit; this loop
    // ends with the function.
    answer->loop = nullptr;
    // Checked first: an answer counts for nothing once the page was destroyed during the wait.
    if (!alive) {
        qCWarning(lcBandHost) << "the page closed while a script ran in it";
        return E_FAIL;
    }
    if (answer->arrived) {
        if (result)
            *result = answer->value;
        return S_OK;
    }
    if (timedOut) {
        qCWarning(lcBandHost) << "the page did not answer a script within" << timeoutMs << "ms";
        return E_FAIL;
    }
    // Only the program's end stops every event loop, this wait's among them.
    qCInfo(lcBandHost) << "a script's answer is no longer awaited: the browser is closing";
    return E_ABORT;
}
