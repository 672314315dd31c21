#pragma once

#include "ClipboardReader.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// The clipboard's text, asked for without waiting on the program that holds it. Whether the
// clipboard may hold text is kept from each change (the owner's list of formats, asked in the
// background), for enabling commands; the text itself is read when a command needs it and
// handed over later. An owner that does not answer within BoundMs holds no text.
class TClipboardText final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClipboardText)

public:
    static constexpr int BoundMs = 2000;

    // Without a reader, the one for the running session.
    explicit TClipboardText(QObject *AOwner,
                            std::unique_ptr<orv::clipboard::ClipboardReader> Reader = {});
    ~TClipboardText() override;

    [[nodiscard]] bool MayHaveText() const { return m_mayHaveText; }
    // A text asked for has not been handed over yet.
    [[nodiscard]] bool IsReading() const { return !m_waiters.isEmpty(); }
    // Calls Done once with the text, empty when there is none or the owner did not answer;
    // always later, from the event loop, and not at all once Context is gone.
    void ReadText(QObject *Context, std::function<void(const QString &)> Done,
                  orv::clipboard::Selection Which = orv::clipboard::Selection::Clipboard);

private:
    struct TWaiter
    {
        QPointer<QObject> context;
        std::function<void(const QString &)> done;
    };

    void AskHasText();
    void Answered(quint64 Id, const orv::clipboard::Answer &Answer);

    std::unique_ptr<orv::clipboard::ClipboardReader> m_reader;
    bool m_mayHaveText = false;
    quint64 m_hasTextId = 0;
    QHash<quint64, TWaiter> m_waiters;
};

// The desktop program's clipboard text, made with its main window; null elsewhere.
extern TClipboardText *AppClipboard;
