#include "SinkMonitor.h"

#include "SteadyNs.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>

using namespace Qt::StringLiterals;

TSinkMonitor::~TSinkMonitor()
{
    stop();
}

bool TSinkMonitor::start(const QString &Monitor)
{
    QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, &m_parec, [this] { read(); });
    // A short latency: the server hands the monitor's audio over every few milliseconds.
    m_parec.start(u"parec"_s,
                  { u"-d"_s, Monitor, u"--latency-msec=5"_s, u"--raw"_s, u"--format=s16le"_s,
                    u"--channels=1"_s, u"--rate=%1"_s.arg(Rate) });
    if (!m_parec.waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (m_frames == 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return m_frames > 0;
}

void TSinkMonitor::stop()
{
    m_parec.disconnect();
    if (m_parec.state() == QProcess::NotRunning)
        return;
    m_parec.terminate();
    m_parec.waitForFinished(5000);
}

void TSinkMonitor::arm()
{
    m_heardNs = -1;
    m_armed = true;
}

bool TSinkMonitor::silentFor(int Ms) const
{
    return m_frames - m_lastLoudFrame >= qint64(Ms) * Rate / 1000;
}

void TSinkMonitor::read()
{
    const qint64 now = SteadyNs();
    m_pending += m_parec.readAllStandardOutput();
    const qsizetype frames = m_pending.size() / 2;
    const auto *samples = reinterpret_cast<const qint16 *>(m_pending.constData());
    for (qsizetype i = 0; i < frames; ++i) {
        if (std::abs(int(samples[i])) < Loud)
            continue;
        m_lastLoudFrame = m_frames + i;
        // The monitor delivers at the pace of playing: the sample was played as long before
        // this read as the samples after it take to play.
        m_lastLoudNs = now - qint64(frames - i) * 1'000'000'000 / Rate;
        if (m_armed) {
            m_heardNs = m_lastLoudNs;
            m_armed = false;
        }
    }
    m_frames += frames;
    m_pending.remove(0, frames * 2);
}
