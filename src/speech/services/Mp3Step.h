#pragma once

#include "Lame.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// The MP3 step of a reading into an MP3 file, as both programs run it: the encoder works on a
// thread of its own while the window goes on, and cancelling ends it with the audio kept as a
// WAVE file beside the MP3's name (see WavToMp3). Used from one thread, the window's.
class TMp3Step final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMp3Step)

public:
    explicit TMp3Step(QObject *parent = nullptr);
    // A running step is cancelled and waited for: no MP3 and no temporary file stays, the audio
    // stays as a WAVE file.
    ~TMp3Step() override;

    // Starts encoding WavFile into Mp3File with the rate and bit rate of options cboKHZ and
    // cboKBPS, and returns at once; finished follows. WavFile is removed once the MP3 is made.
    // False, and nothing started, while a step runs.
    [[nodiscard]] bool start(const QString &WavFile, const QString &Mp3File);
    [[nodiscard]] bool isRunning() const;
    // Ends the running step as cancelled and waits for the encoder's end, which comes within
    // a fraction of a second; finished is not emitted for it. Returns what the step did.
    TMp3Result cancel();

Q_SIGNALS:
    // The step ended by itself, successfully or not.
    void finished(const TMp3Result &Result);

private:
    [[nodiscard]] TMp3Result collect();

    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<TMp3Result> m_result;
    std::atomic<bool> m_cancel = false;
    // Tells a step's late end from the end of the step running now.
    int m_run = 0;
};
