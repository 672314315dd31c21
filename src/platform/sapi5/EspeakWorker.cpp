#include "EspeakWorker.h"

#include "Espeak.h"
#include "SpFileStream.h"
#include "SpVoice.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace orv::sapi5 {

namespace {

// The words of a file the voice's thread has not taken yet, at most (a couple of megabytes):
// should that thread be blocked while a book is written, the oldest give way.
constexpr size_t FileWordsKept = size_t(1) << 16;

// A file's words go to the voice's thread at most this often: each call wakes that thread,
// and woken at every chance it would spend more on waking than the words are worth, while the
// window shows the way only a few times a second.
constexpr std::chrono::milliseconds FileWordsEvery { 50 };

struct Word
{
    int start = 0;
    int length = 0;
    qint64 position = 0; // byte offset in the audio stream
};

} // namespace

struct EspeakWorker::FileWords
{
    struct Word
    {
        int stream = 0;
        qint64 position = 0;
        int start = 0;
        int length = 0;
    };

    std::mutex mutex;
    std::deque<Word> words;
    // A call to raise the words is on its way.
    bool posted = false;
    // When the last call went; used by the worker thread only.
    std::chrono::steady_clock::time_point lastPost;

    // On the voice's thread.
    void raise(SpVoice *owner)
    {
        std::deque<Word> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(words);
            posted = false;
        }
        // A receiver may destroy the voice.
        const QPointer<SpVoice> alive(owner);
        for (const Word &word : taken) {
            if (!alive)
                return;
            Q_EMIT owner->Word(word.stream, word.position, word.start, word.length);
        }
    }
};

EspeakWorker::EspeakWorker(SpVoice *owner, std::unique_ptr<orv::audio::AudioDevice> device)
    : m_owner(owner)
    , m_device(std::move(device))
    , m_marked(*m_device)
{
    m_thread = std::thread([this] { run(); });
}

EspeakWorker::~EspeakWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    purge();
    m_changed.notify_all();
    m_thread.join();
    m_device->close();
}

void EspeakWorker::enqueue(Request request)
{
    {
        std::lock_guard lock(m_mutex);
        m_failed = false;
        m_queue.push_back(std::move(request));
    }
    m_changed.notify_all();
}

void EspeakWorker::purge()
{
    std::deque<Request> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
        if (m_running) {
            m_purged = true;
            m_marked.cancel();
        }
    }
    // A stream that never started still ends once.
    for (const Request &request : dropped)
        postEnd(request.stream, 0);
    m_changed.notify_all();
}

bool EspeakWorker::waitUntilDone(int msTimeout)
{
    std::unique_lock lock(m_mutex);
    const auto done = [&] { return m_queue.empty() && !m_running; };
    if (msTimeout < 0)
        m_changed.wait(lock, done);
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(msTimeout), done))
        return false;
    return !m_failed;
}

void EspeakWorker::setPaused(bool paused)
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    if (paused)
        m_device->pause();
    else
        m_device->resume();
    m_changed.notify_all();
}

int EspeakWorker::skipSentences(int count)
{
    std::lock_guard lock(m_mutex);
    if (!m_running || m_running->file || count == 0)
        return 0;
    const SpeechText &text = m_running->text;
    std::lock_guard textLock(m_textMutex);
    const int skipping = m_skipTo.load();
    const int current = skipping >= 0 ? skipping : text.sentenceAt(std::max(m_heard.load(), 0));
    // Past the last sentence is the end: the speech ends there.
    const int target = text.findSentences(std::max(current + count, 0));
    m_skipTo = target;
    m_marked.cancel();
    return target - current;
}

void EspeakWorker::run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                return;
            request = std::move(m_queue.front());
            m_queue.pop_front();
            request.text.stopWhen(&m_purged);
            m_running = &request;
            m_purged = false;
            m_skipTo = -1;
            m_heard = -1;
        }
        QString error;
        const bool ok = speak(request, &error);
        postFileWords(true);
        m_fileWords.reset();
        // What a file was given goes to the disk here, before its end is told: for a long
        // text that takes a while, which the voice's thread (a window's) never waits for when
        // it closes the file. A failure shows when the file is closed.
        if (request.file)
            request.file->sync();
        if (!ok)
            postError(request.stream, error);
        postEnd(request.stream, request.file ? 0 : m_marked.playedFrames() * 2);
        // A fresh stream now, not when the next speech is waiting for its first audio.
        if (!request.file)
            m_marked.restart();
        {
            std::lock_guard lock(m_mutex);
            m_running = nullptr;
            m_failed = m_failed || !ok;
        }
        m_changed.notify_all();
    }
}

bool EspeakWorker::speak(Request &request, QString *error)
{
    postStart(request.stream);
    int sentence = 0;
    for (;;) {
        if (!request.file)
            m_marked.restart();
        const Outcome outcome = speakFrom(request, sentence, error);
        if (outcome == Outcome::Failed)
            return false;
        if (m_purged)
            return true;
        const int target = m_skipTo.exchange(-1);
        if (target < 0)
            return true;
        if (!hasSentence(request, target))
            return true;
        sentence = target;
    }
}

EspeakWorker::Outcome EspeakWorker::speakFrom(Request &request, int sentence, QString *error)
{
    const orv::audio::PcmFormat format = Espeak::format();
    std::vector<Word> words;
    OriginMap origins;
    qint64 streamSamples = 0; // of this stream before the current piece
    qint64 pieceSamples = 0;
    bool failed = false;
    m_marked.setMarkHandler([&](qint64 tag) {
        const Word &word = words[size_t(tag)];
        m_heard = word.start;
        postWord(request.stream, word.position, word.start, word.length);
    });
    const auto stopping
        = [&] { return m_purged.load() || (!request.file && m_marked.isCancelled()); };
    const Espeak::Sink sink = [&](const short *pcm, int count,
                                  const std::vector<EspeakWord> &found) {
        if (request.file) {
            // A paused file waits here, as the sound card's stream waits corked, with the
            // words written so far on their way.
            std::unique_lock lock(m_mutex);
            if (m_paused && !m_purged) {
                lock.unlock();
                postFileWords(true);
                lock.lock();
                m_changed.wait(lock, [&] { return !m_paused || m_purged; });
            }
        }
        if (stopping())
            return false;
        std::vector<orv::audio::StreamMark> marks;
        for (const EspeakWord &spoken : found) {
            // Positions count code points of the SSML from 1; map them back to the text given.
            const int first = spoken.position - 1;
            const TextOrigin start = origins.at(first);
            if (start.start < 0)
                continue;
            int end = start.end;
            for (int i = std::min(first + spoken.length, origins.size()) - 1; i > first; --i) {
                if (const TextOrigin last = origins.at(i); last.start >= 0) {
                    end = last.end;
                    break;
                }
            }
            const qint64 position = (streamSamples + spoken.sample) * 2;
            if (request.file) {
                queueFileWord(request.stream, position, start.start, end - start.start);
                continue;
            }
            words.push_back({ start.start, end - start.start, position });
            marks.push_back({ spoken.sample - pieceSamples, qint64(words.size() - 1) });
        }
        const auto *bytes = reinterpret_cast<const char *>(pcm);
        const qint64 size = qint64(count) * 2;
        pieceSamples += count;
        if (request.file) {
            postFileWords(false);
            if (count > 0 && !request.file->write(format, bytes, size)) {
                *error = request.file->errorString();
                failed = true;
                return false;
            }
            return true;
        }
        if (!m_marked.write(bytes, size, marks)) {
            if (!m_marked.isCancelled() && !m_purged) {
                *error = m_device->errorString();
                failed = true;
            }
            return false;
        }
        return true;
    };
    const int volume = std::clamp(request.volume, 0, 100);
    for (int first = sentence; hasSentence(request, first);) {
        int last = 0;
        QByteArray ssml;
        {
            // The text finds its sentences as they are asked for; a skip reads them too.
            std::lock_guard lock(m_textMutex);
            // A file is never read again behind the piece being made.
            if (request.file)
                request.text.forgetBefore(first);
            last = request.text.pieceEnd(first, PieceChars);
            ssml = request.text.ssml(first, last, &origins);
        }
        pieceSamples = 0;
        if (!Espeak::synthesize(ssml, request.voice, Espeak::wordsPerMinute(request.rate), volume,
                                sink, error)
            || failed)
            return Outcome::Failed;
        if (stopping())
            return Outcome::Stopped;
        streamSamples += pieceSamples;
        first = last;
    }
    if (!request.file && !m_marked.finish()) {
        if (m_marked.isCancelled() || m_purged)
            return Outcome::Stopped;
        *error = m_device->errorString();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

bool EspeakWorker::hasSentence(const Request &request, int sentence)
{
    std::lock_guard lock(m_textMutex);
    return request.text.findSentences(sentence + 1) > sentence;
}

void EspeakWorker::postStart(int stream)
{
    SpVoice *owner = m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, stream] { Q_EMIT owner->StartStream(stream, 0); }, Qt::QueuedConnection);
}

void EspeakWorker::postEnd(int stream, qint64 position)
{
    SpVoice *owner = m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, stream, position] { Q_EMIT owner->EndStream(stream, position); },
        Qt::QueuedConnection);
}

void EspeakWorker::postWord(int stream, qint64 position, int start, int length)
{
    SpVoice *owner = m_owner;
    QMetaObject::invokeMethod(
        owner,
        [owner, stream, position, start, length] {
            Q_EMIT owner->Word(stream, position, start, length);
        },
        Qt::QueuedConnection);
}

void EspeakWorker::queueFileWord(int stream, qint64 position, int start, int length)
{
    if (!m_fileWords)
        m_fileWords = std::make_shared<FileWords>();
    {
        std::lock_guard lock(m_fileWords->mutex);
        if (m_fileWords->words.size() >= FileWordsKept)
            m_fileWords->words.pop_front();
        m_fileWords->words.push_back({ stream, position, start, length });
    }
}

void EspeakWorker::postFileWords(bool now)
{
    if (!m_fileWords)
        return;
    const auto time = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_fileWords->mutex);
        if (m_fileWords->posted || m_fileWords->words.empty()
            || (!now && time - m_fileWords->lastPost < FileWordsEvery))
            return;
        m_fileWords->posted = true;
        m_fileWords->lastPost = time;
    }
    SpVoice *owner = m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, words = m_fileWords] { words->raise(owner); }, Qt::QueuedConnection);
}

void EspeakWorker::postError(int stream, const QString &message)
{
    SpVoice *owner = m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, stream, message] { Q_EMIT owner->StreamError(stream, message); },
        Qt::QueuedConnection);
}

} // namespace orv::sapi5
