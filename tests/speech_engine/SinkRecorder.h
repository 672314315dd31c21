#pragma once

#include <QProcess>
#include <QString>

// A null sink of the test's own on the PulseAudio server, made the default sink of the streams
// this process opens while it lives, so tests running side by side never hear each other.
class PrivateSink final
{
public:
    PrivateSink();
    ~PrivateSink();
    Q_DISABLE_COPY_MOVE(PrivateSink)

    [[nodiscard]] bool isValid() const { return !m_module.isEmpty(); }
    [[nodiscard]] QString monitor() const { return m_name + QStringLiteral(".monitor"); }

private:
    QString m_name;
    QString m_module;
    QByteArray m_previous;
};

// Records what reaches a null sink through its monitor with parec, and measures the recording
// with sox.
class SinkRecorder final
{
public:
    SinkRecorder(const QString &wavFile, const QString &monitor);
    ~SinkRecorder();

    // True when a sound server answers.
    [[nodiscard]] static bool serverAvailable();

    // Starts parec and waits until the monitor's audio flows into the file.
    [[nodiscard]] bool start();
    // Ends parec so that it closes the file cleanly.
    void stop();
    // Seconds of the recording above the silence threshold, all silent stretches removed.
    [[nodiscard]] double audibleSeconds() const;

private:
    QString m_file;
    QString m_monitor;
    QProcess m_parec;
};
