#pragma once

#include "AudioDevice.h"
#include "MarkedStream.h"
#include "SpeechText.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace orv::sapi5 {

class SpFileStream;
class SpVoice;

// The voice's one worker thread: takes the queued texts in turn, has espeak-ng speak them
// into the sound card (paced, words raised as heard) or a file stream, and posts the
// voice's events to the voice's thread.
class EspeakWorker final
{
public:
    struct Request
    {
        int stream = 0;
        SpeechText text;
        QString voice;
        int rate = 0;
        int volume = 100;
        SpFileStream *file = nullptr;
    };

    // Long texts go to espeak-ng a few thousand characters at a time: the first audio comes as
    // soon for a book as for a line, and memory does not grow with the text.
    static constexpr int PieceChars = 4000;

    EspeakWorker(SpVoice *owner, std::unique_ptr<orv::audio::AudioDevice> device);
    ~EspeakWorker();
    Q_DISABLE_COPY_MOVE(EspeakWorker)

    [[nodiscard]] orv::audio::AudioDevice &device() { return *m_device; }
    void enqueue(Request request);
    // Drops the queued texts and ends the running one.
    void purge();
    [[nodiscard]] bool waitUntilDone(int msTimeout);
    [[nodiscard]] int skipSentences(int count);
    // Holds the audio where it is: the sound card's stream, and a file's writing.
    void setPaused(bool paused);

private:
    enum class Outcome { Done, Stopped, Failed };

    void run();
    [[nodiscard]] bool speak(Request &request, QString *error);
    [[nodiscard]] Outcome speakFrom(Request &request, int sentence, QString *error);
    [[nodiscard]] bool hasSentence(const Request &request, int sentence);
    void postStart(int stream);
    void postEnd(int stream, qint64 position);
    void postWord(int stream, qint64 position, int start, int length);
    // Queues a word written to a file, for the voice's thread to raise with the others queued.
    void queueFileWord(int stream, qint64 position, int start, int length);
    // Sends the queued words to the voice's thread: now, or when the last went a while ago.
    void postFileWords(bool now);
    void postError(int stream, const QString &message);

    SpVoice *m_owner = nullptr;
    std::unique_ptr<orv::audio::AudioDevice> m_device;
    orv::audio::MarkedStream m_marked;

    std::mutex m_mutex;
    // Guards the running text, whose sentences the worker finds as it goes and a skip reads.
    // Finding them may take long where the text is made as it is read, so nothing else waits
    // for this lock: it is taken alone, or after m_mutex.
    std::mutex m_textMutex;
    std::condition_variable m_changed;
    std::deque<Request> m_queue;
    const Request *m_running = nullptr;
    bool m_quit = false;
    bool m_failed = false;
    bool m_paused = false;
    std::atomic<bool> m_purged = false;
    std::atomic<int> m_skipTo = -1;
    std::atomic<int> m_heard = -1; // position of the word heard last

    // A file is written far faster than it is heard: its words wait here, a few bytes each,
    // for one queued call a while that raises them all, not a queued call each. Used by the worker
    // thread only; a stream's end starts a new batch, so no word passes the end.
    struct FileWords;
    std::shared_ptr<FileWords> m_fileWords;
    std::thread m_thread;
};

} // namespace orv::sapi5
