#pragma once

#include <QByteArray>

#include <mutex>
#include <thread>

struct xcb_connection_t;

// Another X client that owns the clipboard and serves its text as UTF-8, on a connection and a
// thread of its own, as a browser or a terminal would.
class TXClipboardOwner final
{
public:
    TXClipboardOwner() = default;
    ~TXClipboardOwner();
    TXClipboardOwner(const TXClipboardOwner &) = delete;
    TXClipboardOwner &operator=(const TXClipboardOwner &) = delete;

    // Connects to the X server of DISPLAY; false when none answers.
    [[nodiscard]] bool Open();
    // Takes the clipboard with Text; returns once the server has made this client its owner.
    void SetText(const QByteArray &Text);

private:
    void Serve();

    xcb_connection_t *m_conn = nullptr;
    unsigned m_window = 0;
    unsigned m_clipboard = 0;
    unsigned m_targets = 0;
    unsigned m_utf8 = 0;
    std::mutex m_mutex;
    QByteArray m_text;
    std::thread m_thread;
};
