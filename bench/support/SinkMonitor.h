#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// Listens to a sound server's sink through its monitor (parec) for as long as it lives, and
// notes when the first audible sample arrives after arm(): when a listener would hear the
// first sound, whichever program played it. Times are steady-clock nanoseconds
// (std::chrono::steady_clock), which every process of the machine shares. The recording is
// read in the caller's event loop: keep it running while waiting for a sound.
class TSinkMonitor final
{
public:
    // A sample this loud is sound: a null sink's silence is exactly 0.
    static constexpr int Loud = 64;
    static constexpr int Rate = 22050;

    TSinkMonitor() = default;
    // Also on an early end: parec must not report into a half-destroyed monitor.
    ~TSinkMonitor();
    Q_DISABLE_COPY_MOVE(TSinkMonitor)

    // Starts recording Monitor ("sink.monitor"); true once audio flows from it.
    [[nodiscard]] bool start(const QString &Monitor);
    void stop();
    // Waits for the next audible sample from now on.
    void arm();
    // When the first audible sample after arm() was played; -1 until one was.
    [[nodiscard]] qint64 heardNs() const { return m_heardNs; }
    // When the last audible sample was played; -1 before any.
    [[nodiscard]] qint64 lastLoudNs() const { return m_lastLoudNs; }
    // Whether the sink has played nothing audible for the last Ms.
    [[nodiscard]] bool silentFor(int Ms) const;

private:
    void read();

    QProcess m_parec;
    QByteArray m_pending;
    qint64 m_frames = 0;
    qint64 m_lastLoudFrame = 0;
    qint64 m_heardNs = -1;
    qint64 m_lastLoudNs = -1;
    bool m_armed = false;
};
