#pragma once

#include "AudioDevice.h"
#include "SpObjectToken.h"
#include "SpeechText.h"

#include <QObject>
#include <QString>

#include <memory>

namespace orv::sapi5 {

class SpFileStream;
class EspeakWorker;

// SpeechVoiceSpeakFlags.
inline constexpr int SVSFDefault = 0;
inline constexpr int SVSFlagsAsync = 1;
inline constexpr int SVSFPurgeBeforeSpeak = 2;
inline constexpr int SVSFIsXML = 8;
inline constexpr int SVSFIsNotXML = 16;

// The voice object over espeak-ng. Speech runs on one worker thread inside the object; its
// events reach the thread that owns the object through queued calls, in order: StartStream,
// Word..., EndStream. Every stream Speak accepts ends with exactly one EndStream, also when it is
// purged, skipped past, fails or the object is destroyed while it runs (then no event is sent).
class SpVoice final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpVoice)

public:
    // Writes a token into the registry for every installed espeak-ng voice that has none.
    // `soundCard` replaces the PulseAudio device (tests pass a paced null device).
    explicit SpVoice(QObject *parent = nullptr,
                     std::unique_ptr<orv::audio::AudioDevice> soundCard = {});
    // Purges the speech and joins the worker; no event is sent afterwards.
    ~SpVoice() override;

    // Starts espeak-ng and reads the voice tokens' hive on a worker thread and returns at once,
    // so that a voice object made later finds them ready.
    static void prepare();

    // False when espeak-ng could not start (no voice data); errorString() says why.
    [[nodiscard]] bool isAvailable() const;
    [[nodiscard]] QString errorString() const { return m_error; }

    // Every installed espeak-ng voice, in espeak-ng's order. The attribute filters are not
    // supported and must be empty.
    [[nodiscard]] SpObjectTokens GetVoices(const QString &requiredAttributes = {},
                                           const QString &optionalAttributes = {}) const;
    [[nodiscard]] SpObjectToken Voice() const { return m_voice; }
    // False when the token names no installed voice.
    [[nodiscard]] bool setVoice(const SpObjectToken &token);

    // -10..10 and 0..100; values outside are clamped, and the clamped value reads back.
    [[nodiscard]] int Rate() const { return m_rate; }
    void setRate(int rate);
    [[nodiscard]] int Volume() const { return m_volume; }
    void setVolume(int volume);

    // nullptr speaks to the sound card. Each Speak takes the stream set then and writes into it
    // on the worker; the stream must live until that speech's EndStream.
    void setAudioOutputStream(SpFileStream *stream);
    [[nodiscard]] SpFileStream *AudioOutputStream() const { return m_output; }

    // Queues `text` (SVSF flags above) and returns its stream number (> 0). Returns 0 with
    // errorString() set when the text is refused (malformed XML), no voice is set, the file
    // stream is not open or no sound server answers. An empty text with
    // SVSFPurgeBeforeSpeak only purges and returns 0 with an empty errorString().
    // Purging ends the running stream (EndStream follows) and also lifts a pause.
    int Speak(const QString &text, int flags = SVSFDefault);
    // Queues the plain text of `runs` as Speak does, taking the runs as the speech goes; word
    // positions are in the runs' source. The XML flags do not apply.
    int Speak(std::shared_ptr<orv::system::SpokenRuns> runs, int flags = SVSFDefault);
    // True once every queued stream ended; false on time-out (-1 waits without one).
    // Events of the finished streams have been posted, not yet delivered.
    bool WaitUntilDone(int msTimeout);

    // Holds the audio where it is, also a file being written; Resume continues from there. A
    // paused voice starts new streams paused.
    void Pause();
    void Resume();
    [[nodiscard]] bool isPaused() const { return m_paused; }
    // Type "Sentence" only: moves `count` sentences forward (negative: back) from the one
    // being heard and restarts synthesis there. Returns the number of sentences moved.
    int Skip(const QString &type, int count);

    // The sound card in use (for its volume, and tests).
    [[nodiscard]] orv::audio::AudioDevice *soundCard() const;

Q_SIGNALS:
    void StartStream(int StreamNumber, qint64 StreamPosition);
    void EndStream(int StreamNumber, qint64 StreamPosition);
    // CharacterPosition and Length in UTF-16 units of the text given to Speak. The words of a
    // file come in batches; should this thread take none while 65,536 more are written, the
    // oldest of them are not raised.
    void Word(int StreamNumber, qint64 StreamPosition, int CharacterPosition, int Length);
    // A stream that failed while it ran (sound server gone, file write failed); EndStream
    // follows.
    void StreamError(int StreamNumber, const QString &Message);

private:
    // Drops the queued and running streams, and lifts a pause.
    void purge();
    int enqueue(SpeechText text, int flags);

    friend class EspeakWorker;

    std::unique_ptr<EspeakWorker> m_worker;
    SpObjectToken m_voice;
    SpFileStream *m_output = nullptr;
    int m_rate = 0;
    int m_volume = 100;
    bool m_paused = false;
    QString m_error;
};

} // namespace orv::sapi5
