#pragma once

#include <QProcess>
#include <QString>

// Records what reaches the PulseAudio null sink "nullsink" through its monitor with parec, and
// measures the recording with sox.
class SinkRecorder final
{
public:
    explicit SinkRecorder(const QString &wavFile);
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
    QProcess m_parec;
};
