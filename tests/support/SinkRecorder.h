#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <functional>
#include <limits>

// The program's standard output, and through `exitCode` how it ended (-1: crashed or hung).
// sox writes its statistics to the error channel: those callers merge the two.
inline QString SinkRunTool(const QString &program, const QStringList &args, int *exitCode,
                           QProcess::ProcessChannelMode mode = QProcess::SeparateChannels)
{
    QProcess p;
    p.setProcessChannelMode(mode);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        *exitCode = -1;
        return {};
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Polls `done` until it holds or `ms` have passed; whether it holds. The bound only ends a
// wait that would otherwise hang.
inline bool SinkWaitUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// A null sink of the test's own on the PulseAudio server, made the default sink of the streams
// this process opens while it lives, so tests running side by side never hear each other.
class PrivateSink final
{
public:
    PrivateSink()
        : m_name(QStringLiteral("orv_test_sink_%1").arg(QCoreApplication::applicationPid()))
        , m_previous(qgetenv("PULSE_SINK"))
    {
        int code = 0;
        const QString module
            = SinkRunTool(QStringLiteral("pactl"),
                          { QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                            QStringLiteral("sink_name=") + m_name },
                          &code)
                  .trimmed();
        if (code != 0)
            return;
        m_module = module;
        qputenv("PULSE_SINK", m_name.toUtf8());
    }
    ~PrivateSink()
    {
        if (m_module.isEmpty())
            return;
        int code = 0;
        SinkRunTool(QStringLiteral("pactl"), { QStringLiteral("unload-module"), m_module }, &code);
        if (m_previous.isEmpty())
            qunsetenv("PULSE_SINK");
        else
            qputenv("PULSE_SINK", m_previous);
    }
    Q_DISABLE_COPY_MOVE(PrivateSink)

    [[nodiscard]] bool isValid() const { return !m_module.isEmpty(); }
    [[nodiscard]] QString monitor() const { return m_name + QStringLiteral(".monitor"); }

private:
    QString m_name;
    QString m_module;
    QByteArray m_previous;
};

// Records what reaches a null sink through its monitor with parec into a WAVE file (16-bit
// stereo at 44.1 kHz), and measures the recording with sox.
class SinkRecorder final
{
public:
    SinkRecorder(const QString &wavFile, const QString &monitor)
        : m_file(wavFile)
        , m_monitor(monitor)
    { }
    ~SinkRecorder() { stop(); }
    Q_DISABLE_COPY_MOVE(SinkRecorder)

    // True when a sound server answers.
    [[nodiscard]] static bool serverAvailable()
    {
        int code = 0;
        SinkRunTool(QStringLiteral("pactl"), { QStringLiteral("info") }, &code);
        return code == 0;
    }

    // Starts parec and waits until the monitor is being recorded: from then on, everything
    // played to the sink reaches the file.
    [[nodiscard]] bool start()
    {
        m_launched.start();
        // The null sink renders in large blocks unless asked for a short latency.
        m_parec.start(QStringLiteral("parec"),
                      { QStringLiteral("-d"), m_monitor, QStringLiteral("--latency-msec=20"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
                        QStringLiteral("--channels=%1").arg(Channels),
                        QStringLiteral("--file-format=wav"), m_file });
        if (!m_parec.waitForStarted(10000))
            return false;
        // parec writes the file's header before it even reaches the server; only audio in
        // the file shows that its stream is connected and capturing.
        return SinkWaitUntil([this] { return recordedFrames() > 0; }, 10000);
    }

    // Waits until the file holds everything played to the sink before this call, then ends
    // parec so that it closes the file cleanly.
    void stop()
    {
        if (m_parec.state() == QProcess::NotRunning)
            return;
        // The monitor yields audio at real-time pace from the moment parec connected, which
        // came after its launch. Once the file holds as much audio as time has passed since
        // the launch, and the short stretch a null sink renders ahead of time, it holds all
        // that was played before this call, however late parec connected or however far its
        // reading fell behind on a busy machine.
        const qint64 due = (m_launched.elapsed() + RenderedAheadMs) * Rate / 1000;
        (void)SinkWaitUntil([&] { return recordedFrames() >= due; }, 30000);
        ::kill(pid_t(m_parec.processId()), SIGINT);
        if (!m_parec.waitForFinished(10000)) {
            m_parec.kill();
            m_parec.waitForFinished();
        }
    }

    [[nodiscard]] const QString &file() const { return m_file; }

    // Milliseconds since start() began: the clock the recording is placed on.
    [[nodiscard]] qint64 elapsedMs() const { return m_launched.elapsed(); }
    // Notes how much the file holds now. Audio reaches the file no sooner than the sink plays
    // it, so the earliest arrival seen places the recording on elapsedMs(): call this often
    // while the sound of interest plays.
    void track()
    {
        const qint64 now = m_launched.elapsed();
        const double start = double(now) - double(recordedFrames()) * 1000.0 / Rate;
        if (start < m_firstFrameMs)
            m_firstFrameMs = start;
    }
    // The moment in elapsedMs() the recording's first frame was played; only as close as the
    // track() calls made it.
    [[nodiscard]] double firstFrameMs() const { return m_firstFrameMs; }
    [[nodiscard]] static constexpr int rate() { return Rate; }
    [[nodiscard]] static constexpr int channels() { return Channels; }

    // Seconds of the recording above the silence threshold, all silent stretches removed.
    [[nodiscard]] double audibleSeconds() const
    {
        const QString trimmed = m_file + QStringLiteral(".audible.wav");
        int code = 0;
        SinkRunTool(QStringLiteral("sox"),
                    { m_file, trimmed, QStringLiteral("silence"), QStringLiteral("1"),
                      QStringLiteral("0.02"), QStringLiteral("0.5%"), QStringLiteral("-1"),
                      QStringLiteral("0.02"), QStringLiteral("0.5%") },
                    &code);
        if (code != 0)
            return 0;
        const QString stat = SinkRunTool(QStringLiteral("sox"),
                                         { trimmed, QStringLiteral("-n"), QStringLiteral("stat") },
                                         &code, QProcess::MergedChannels);
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("Length \\(seconds\\):\\s*([0-9.]+)")).match(stat);
        return m.hasMatch() ? m.captured(1).toDouble() : 0;
    }

private:
    static constexpr int Rate = 44100;
    static constexpr int Channels = 2;
    static constexpr int BytesPerFrame = Channels * 2;
    // More than the 20 ms the sink renders ahead at our latency, with room for a late start.
    static constexpr qint64 RenderedAheadMs = 250;

    // Frames of audio in the file so far, after the header parec wrote first.
    [[nodiscard]] qint64 recordedFrames() const
    {
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const qsizetype chunk = file.read(4096).indexOf("data");
        if (chunk < 0)
            return 0;
        return qMax<qint64>(file.size() - (chunk + 8), 0) / BytesPerFrame;
    }

    QString m_file;
    QString m_monitor;
    QProcess m_parec;
    QElapsedTimer m_launched;
    double m_firstFrameMs = std::numeric_limits<double>::max();
};
