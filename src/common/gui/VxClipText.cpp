/*
 * Keeps a may-have-text flag and a table of pending reads, both fed by the reader's answered
 * signal. Each clipboard change sends a new has-text request whose id replaces the last one. Each
 * ReadText files its callback under its own request id until the answer comes.
 */
#include "VxClipText.h"

#include "VxLog.h"

#include <QClipboard>
#include <QGuiApplication>

using orv::clipboard::Answer;
using orv::clipboard::Query;
using orv::clipboard::Selection;

// The destructor resets this when it points at the object being destroyed.
TClipboardText *AppClipboard = nullptr;

TClipboardText::TClipboardText(QObject *AOwner,
                               std::unique_ptr<orv::clipboard::ClipboardReader> Reader)
    : QObject(AOwner)
    , m_reader(Reader ? std::move(Reader) : orv::clipboard::createClipboardReader(BoundMs))
{
    connect(m_reader.get(), &orv::clipboard::ClipboardReader::answered, this,
            &TClipboardText::Answered);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TClipboardText::AskHasText);
    // Asked once at the start, so the flag also covers what was already on the clipboard.
    AskHasText();
}

TClipboardText::~TClipboardText()
{
    if (AppClipboard == this)
        AppClipboard = nullptr;
}

void TClipboardText::ReadText(QObject *Context, std::function<void(const QString &)> Done,
                              Selection Which)
{
    m_waiters.insert(m_reader->request(Which, Query::Text), { Context, std::move(Done) });
}

void TClipboardText::AskHasText()
{
    m_hasTextId = m_reader->request(Selection::Clipboard, Query::HasText);
}

void TClipboardText::Answered(quint64 Id, const Answer &Answer)
{
    // Only the answer to the latest change counts.
    if (Id == m_hasTextId) {
        m_mayHaveText = Answer.hasText;
        return;
    }
    // An answer to an older has-text request has neither id and ends here.
    const auto found = m_waiters.constFind(Id);
    if (found == m_waiters.cend())
        return;
    // Copied and erased before Done runs, so a callback that reads again or throws leaves no stale
    // entry.
    const TWaiter waiter = *found;
    m_waiters.erase(found);
    if (!waiter.context)
        return;
    try {
        waiter.done(Answer.text);
    } catch (...) {
        LogCurrentException(waiter.context);
    }
}
