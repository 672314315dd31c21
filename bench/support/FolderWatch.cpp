/*
 * Wraps one nonblocking inotify descriptor watching a single folder. WaitFor polls that descriptor
 * up to a deadline, stamps every event of one read with the same steady-clock time, and queues
 * them; it hands back the first event Match accepts and keeps the rest queued for later calls.
 * Clear drains what the kernel already has and empties the queue.
 */
#include "FolderWatch.h"

#include "MapWatch.h"

#include <QDir>
#include <QFile>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

TFolderWatch::TFolderWatch(const QString &Folder)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // When inotify can not be set up, m_watch stays -1, IsValid is false and WaitFor returns at
    // once.
    if (m_fd >= 0)
        m_watch = inotify_add_watch(m_fd, QFile::encodeName(Folder).constData(),
                                    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE
                                        | IN_CLOSE_WRITE);
}

TFolderWatch::~TFolderWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

TFolderWatch::TEvent TFolderWatch::WaitFor(const std::function<bool(const TEvent &)> &Match,
                                           int TimeoutMs)
{
    const qint64 deadline = SteadyNs() + qint64(TimeoutMs) * 1'000'000;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        while (!m_pending.empty()) {
            const TEvent event = m_pending.front();
            m_pending.pop_front();
            if (Match(event))
                return event;
        }
        const qint64 left = deadline - SteadyNs();
        if (m_watch < 0 || left <= 0)
            return {};
        pollfd fd { m_fd, POLLIN, 0 };
        (void)poll(&fd, 1, int(left / 1'000'000) + 1);
        // After a timed-out poll the nonblocking read gives -1, and no event is added.
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        const qint64 seen = SteadyNs();
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Each record is the fixed header followed by len bytes of padded name.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // IN_ISDIR is dropped, so a mask compares the same for files and folders.
            m_pending.push_back({ seen, event->mask & ~uint32_t(IN_ISDIR),
                                  event->len > 0 ? QFile::decodeName(event->name) : QString() });
        }
    }
}

void TFolderWatch::Clear()
{
    (void)WaitFor([](const TEvent &) { return false; }, 1);
    m_pending.clear();
}

void ClearFolder(const QString &Folder)
{
    for (const QString &name : QDir(Folder).entryList(QDir::Files))
        QFile::remove(Folder + u'/' + name);
}
