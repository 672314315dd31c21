#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace orv::clipboard {

// The X11 clipboard proper, or the primary selection (what is selected, pasted by the middle
// button).
enum class Selection { Clipboard, Primary };

// What a request wants: the text, or only whether the owner offers text at all.
enum class Query { Text, HasText };

struct Answer
{
    QString text;
    bool hasText = false;
};

// Reads what another program holds on the clipboard without waiting for it: a request returns
// at once, and `answered` follows for it exactly once, from the event loop, when the owner
// replied or the bound ran out. An owner that never answers gives no text, so the window never
// waits on another program.
class ClipboardReader : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClipboardReader)

public:
    explicit ClipboardReader(QObject *parent = nullptr)
        : QObject(parent)
    { }
    ~ClipboardReader() override = default;

    // The request's id, which its answer carries.
    [[nodiscard]] virtual quint64 request(Selection selection, Query query) = 0;

Q_SIGNALS:
    void answered(quint64 id, const orv::clipboard::Answer &answer);
};

// The reader for the running session: X11 selection requests of our own under an X server,
// Qt's clipboard elsewhere (where Qt never asks another program). An owner silent for
// `msBound` milliseconds is taken to have no text.
[[nodiscard]] std::unique_ptr<ClipboardReader> createClipboardReader(int msBound,
                                                                     QObject *parent = nullptr);

} // namespace orv::clipboard
