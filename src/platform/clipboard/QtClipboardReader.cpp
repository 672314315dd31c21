/*
 * Answers each request from Qt's clipboard through a queued call, so the answer always arrives
 * later from the event loop and never inside request().
 */
#include "QtClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orv::clipboard {

QtClipboardReader::QtClipboardReader(QObject *parent)
    : ClipboardReader(parent)
{ }

quint64 QtClipboardReader::request(Selection selection, Query query)
{
    // Ids count up from 1 per reader.
    const quint64 id = ++m_lastId;
    // Answered from the event loop, as the X11 reader answers, never inside the request.
    QMetaObject::invokeMethod(
        this,
        [this, id, selection, query] {
            const QClipboard::Mode mode
                = selection == Selection::Primary ? QClipboard::Selection : QClipboard::Clipboard;
            Answer answer;
            answer.text = QGuiApplication::clipboard()->text(mode);
            // A HasText query still reads the whole text to decide, then drops it.
            answer.hasText = !answer.text.isEmpty();
            if (query == Query::HasText)
                answer.text.clear();
            Q_EMIT answered(id, answer);
        },
        Qt::QueuedConnection);
    return id;
}

} // namespace orv::clipboard
