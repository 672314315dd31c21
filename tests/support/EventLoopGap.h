#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The longest the event loop went without turning since this was made: a window that waits on
// another program shows as a long gap.
class EventLoopGap final
{
public:
    EventLoopGap()
    {
        m_sinceTick.start();
        QObject::connect(&m_ticks, &QTimer::timeout, &m_ticks,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_ticks.start(20);
    }
    Q_DISABLE_COPY_MOVE(EventLoopGap)

    [[nodiscard]] qint64 longestMs() const { return m_longest; }

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};
