/*
 * Implements the recording sink. Every notification goes through add, which appends an Event and
 * then calls onEvent. The other members read that list, or pump the Qt event loop so that queued
 * notifications reach the test thread.
 */
#include "RecordingSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using namespace orv::sapi4;

// The event is stored before onEvent runs, so a handler that releases the engine still finds its
// own event recorded. Returns S_OK every time.
HRESULT RecordingSink::add(Kind kind, quint32 value, const QString &text)
{
    m_events.push_back({ kind, value, text });
    if (onEvent)
        onEvent(kind);
    return S_OK;
}

// Stores the error's code as the event value and its message as the text.
HRESULT RecordingSink::Error(const std::shared_ptr<ITTSErrorW> &error)
{
    quint32 code = 0;
    QString message;
    error->GetErrorInfo(&code, &message);
    return add(Err, code, message);
}

HRESULT RecordingSink::Warning(const std::shared_ptr<ITTSErrorW> &warning)
{
    quint32 code = 0;
    QString message;
    warning->GetErrorInfo(&code, &message);
    return add(Warn, code, message);
}

int RecordingSink::count(Kind kind) const
{
    return int(std::count_if(m_events.begin(), m_events.end(),
                             [kind](const Event &e) { return e.kind == kind; }));
}

// Halving turns the reported byte offsets into UTF-16 indexes. For example, offset 12 becomes
// position 6.
std::vector<quint32> RecordingSink::words() const
{
    std::vector<quint32> positions;
    for (const Event &e : m_events) {
        if (e.kind == Word)
            positions.push_back(e.value / 2);
    }
    return positions;
}

// done is checked before each round, so a condition that already holds returns true without
// pumping. The time is checked only between rounds, so the wait may run past boundMs by up to one
// round: 20 ms of events plus a 2 ms sleep.
bool RecordingSink::waitFor(const std::function<bool()> &done, int boundMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

bool RecordingSink::waitForStops(int stops) const
{
    return waitFor([this, stops] { return count(Stop) >= stops; });
}

// Always runs for at least ms milliseconds, whatever arrives in that time.
void RecordingSink::pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// names is indexed by Kind, so its order must match the enum exactly.
std::string RecordingSink::describe() const
{
    static const char *const names[] = { "attrib",  "start", "stop", "error", "warning",
                                         "started", "done",  "mark", "word",  "visual" };
    std::string text;
    for (const Event &e : m_events)
        text += std::string(names[e.kind]) + "(" + std::to_string(e.value) + ") ";
    return text;
}
