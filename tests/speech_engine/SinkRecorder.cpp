/*
 * Runs external sound tools for the tests. PrivateSink loads a PulseAudio null sink through pactl
 * and points PULSE_SINK at it, then unloads it and restores the variable on destruction.
 * SinkRecorder runs parec on that sink's monitor into a WAV file, stops it with SIGINT, and
 * measures the audible length with sox. Each tool call goes through runTool. The expected order is
 * sink first, then recorder start, playback, stop, and finally audibleSeconds.
 */
#include "SinkRecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The program's standard output (sox writes its statistics to the error channel: merged).
QString runTool(const QString &program, const QStringList &args, int *exitCode,
                QProcess::ProcessChannelMode mode = QProcess::SeparateChannels)
{
    QProcess p;
    p.setProcessChannelMode(mode);
    p.start(program, args);
    // Waits at most 60 s; a timeout reports -1 with empty output.
    if (!p.waitForFinished(60000)) {
        *exitCode = -1;
        return {};
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

PrivateSink::PrivateSink()
    : m_name(u"orv_engine_test_%1"_s.arg(QCoreApplication::applicationPid()))
    , m_previous(qgetenv("PULSE_SINK"))
{
    int code = 0;
    const QString module
        = runTool(u"pactl"_s, { u"load-module"_s, u"module-null-sink"_s, u"sink_name="_s + m_name },
                  &code)
              .trimmed();
    // On failure m_module stays empty, so isValid() is false and the destructor leaves PULSE_SINK
    // alone.
    if (code != 0)
        return;
    // The trimmed pactl output is kept as the module identifier that unload-module needs.
    m_module = module;
    qputenv("PULSE_SINK", m_name.toUtf8());
}

PrivateSink::~PrivateSink()
{
    if (m_module.isEmpty())
        return;
    int code = 0;
    runTool(u"pactl"_s, { u"unload-module"_s, m_module }, &code);
    // A saved value that was empty, whether unset or set to empty, is restored by unsetting.
    if (m_previous.isEmpty())
        qunsetenv("PULSE_SINK");
    else
        qputenv("PULSE_SINK", m_previous);
}

SinkRecorder::SinkRecorder(const QString &wavFile, const QString &monitor)
    : m_file(wavFile)
    , m_monitor(monitor)
{ }

SinkRecorder::~SinkRecorder()
{
    stop();
}

bool SinkRecorder::serverAvailable()
{
    int code = 0;
    runTool(u"pactl"_s, { u"info"_s }, &code);
    return code == 0;
}

bool SinkRecorder::start()
{
    // The null sink renders in large blocks unless asked for a short latency.
    m_parec.start(u"parec"_s,
                  { u"-d"_s, m_monitor, u"--latency-msec=20"_s, u"--file-format=wav"_s, m_file });
    if (!m_parec.waitForStarted(10000))
        return false;
    // The monitor yields silence at real-time pace once the stream is connected.
    const QDeadlineTimer deadline(10000);
    // Polls every 20 ms for up to 10 s until the file grows past 8192 bytes, meaning audio beyond
    // the header is arriving.
    while (!deadline.hasExpired()) {
        if (QFileInfo(m_file).size() > 8192)
            return true;
        QThread::msleep(20);
    }
    return false;
}

void SinkRecorder::stop()
{
    if (m_parec.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_parec.processId()), SIGINT);
    if (!m_parec.waitForFinished(10000)) {
        m_parec.kill();
        m_parec.waitForFinished();
    }
}

double SinkRecorder::audibleSeconds() const
{
    const QString trimmed = m_file + u".audible.wav"_s;
    int code = 0;
    // The first triple strips leading audio under 0.5% until 0.02 s rises above it; "-1" then
    // removes every later silent stretch of 0.02 s or more.
    runTool(u"sox"_s,
            { m_file, trimmed, u"silence"_s, u"1"_s, u"0.02"_s, u"0.5%"_s, u"-1"_s, u"0.02"_s,
              u"0.5%"_s },
            &code);
    if (code != 0)
        return 0;
    const QString stat
        = runTool(u"sox"_s, { trimmed, u"-n"_s, u"stat"_s }, &code, QProcess::MergedChannels);
    const QRegularExpressionMatch m
        = QRegularExpression(u"Length \\(seconds\\):\\s*([0-9.]+)"_s).match(stat);
    // Unparsable statistics count as 0 seconds.
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}
