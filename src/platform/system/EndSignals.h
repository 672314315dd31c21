#pragma once

#include <QObject>

class QSocketNotifier;

namespace orv::system {

// Turns the end signals SIGTERM, SIGINT and SIGHUP into endRequested in the thread of this
// object. A signal handler may do nothing but write, so it writes to a socket pair the event
// loop watches: a signal that arrives before the loop runs waits there until it does. The
// handlers belong to the process, so one object at a time watches; the previous handlers come
// back when it goes.
class EndSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EndSignals)

public:
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

    // False when another object watches already or the system gave no socket pair.
    [[nodiscard]] bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void endRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr; // a child; null while not watching
};

} // namespace orv::system
