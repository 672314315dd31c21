#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>

// Watches one folder for what a program does to its files (a file made, renamed into the
// folder or out of it, removed, closed after writing), as the kernel reports it (inotify), so a
// benchmark sees the moment a program's output is complete without asking the program.
class TFolderWatch final
{
public:
    explicit TFolderWatch(const QString &Folder);
    ~TFolderWatch();
    TFolderWatch(const TFolderWatch &) = delete;
    TFolderWatch &operator=(const TFolderWatch &) = delete;

    [[nodiscard]] bool IsValid() const { return m_watch >= 0; }

    struct TEvent
    {
        qint64 seenNs = -1; // steady clock, as SteadyNs() gives it; -1: none came in time
        uint32_t mask = 0; // IN_CREATE, IN_MOVED_TO, IN_MOVED_FROM, IN_DELETE, IN_CLOSE_WRITE
        QString name; // the file's name in the folder
    };
    // Waits until an event comes for which Match holds, passing over the others; seenNs is -1
    // after TimeoutMs. Events after the one found wait for the next call.
    TEvent WaitFor(const std::function<bool(const TEvent &)> &Match, int TimeoutMs);
    // Drops every event so far.
    void Clear();

private:
    std::deque<TEvent> m_pending;
    int m_fd = -1;
    int m_watch = -1;
};

// Removes the files of a program's output folder, so the next run starts from an empty one.
void ClearFolder(const QString &Folder);
