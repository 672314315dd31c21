/*
 * Reads another program's selection over a private X connection: request queues a Job, merging it
 * with an equal waiting one, and startNext runs the first job by creating a fresh window and
 * asking the owner to convert into a property on it. Events from the connection's socket go
 * through readEvents to selectionNotified, or to propertyChanged for incremental transfers, and
 * takeProperty reads and deletes that property. The single-shot m_bound ends a silent job with an
 * empty answer. finish pops the job, destroys its window, starts the next one and emits the answer
 * for every id merged into it; fail answers everything empty once the connection breaks.
 */
#include "X11ClipboardReader.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace orv::clipboard {

// Defined here and declared in ClipboardReader.cpp, which logs to it too.
Q_LOGGING_CATEGORY(lcClipboard, "orv.clipboard")

namespace {

// More than anyone pastes; an owner offering more is refused rather than held in memory.
constexpr int MaxBytes = 64 * 1024 * 1024;

// xcb allocates its replies with malloc, so each Reply frees its reply with std::free.
struct Free
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T> using Reply = std::unique_ptr<T, Free>;

// Waits for the server's reply; only_if_exists is 0, so the server creates a missing atom. Any
// error gives XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::create(int msBound, QObject *parent,
                                                               QString *reason)
{
    std::unique_ptr<xcb_connection_t, Connection> connection(xcb_connect(nullptr, nullptr));
    // xcb_connect returns a connection object even when it fails, so the error must be checked
    // here; the deleter still disconnects it.
    if (xcb_connection_has_error(connection.get())) {
        *reason = u"no connection to the X server"_s;
        return nullptr;
    }
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // The first screen's root becomes the parent of every request window.
    if (screens.rem == 0) {
        *reason = u"the X server has no screen"_s;
        return nullptr;
    }
    xcb_connection_t *c = connection.get();
    Atoms atoms;
    atoms.clipboard = internAtom(c, "CLIPBOARD");
    atoms.targets = internAtom(c, "TARGETS");
    atoms.utf8String = internAtom(c, "UTF8_STRING");
    atoms.textPlainUtf8 = internAtom(c, "text/plain;charset=utf-8");
    atoms.textPlain = internAtom(c, "text/plain");
    atoms.text = internAtom(c, "TEXT");
    atoms.compoundText = internAtom(c, "COMPOUND_TEXT");
    atoms.incr = internAtom(c, "INCR");
    atoms.property = internAtom(c, "ORV_SELECTION");
    // Only these two atoms must exist for a reader to be made.
    if (atoms.clipboard == XCB_ATOM_NONE || atoms.property == XCB_ATOM_NONE) {
        *reason = u"the X server gave no clipboard atoms"_s;
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<X11ClipboardReader>(
        new X11ClipboardReader(std::move(connection), screens.data->root, atoms, msBound, parent));
}

X11ClipboardReader::X11ClipboardReader(std::unique_ptr<xcb_connection_t, Connection> connection,
                                       xcb_window_t root, const Atoms &atoms, int msBound,
                                       QObject *parent)
    : ClipboardReader(parent)
    , m_connection(std::move(connection))
    , m_root(root)
    , m_atoms(atoms)
    , m_notifier(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read)
{
    // The socket turning readable is the only way events are read; nothing here blocks waiting for
    // one.
    connect(&m_notifier, &QSocketNotifier::activated, this, &X11ClipboardReader::readEvents);
    // Restarted at each conversion and each incremental piece, so the bound limits silence between
    // replies rather than a transfer's whole length.
    m_bound.setSingleShot(true);
    m_bound.setInterval(msBound);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        qCInfo(lcClipboard, "the clipboard's owner did not answer within %d ms: no text",
               m_bound.interval());
        finish({});
    });
}

X11ClipboardReader::~X11ClipboardReader() = default;

quint64 X11ClipboardReader::request(Selection selection, Query query)
{
    const quint64 id = ++m_lastId;
    // After fail every request is answered empty, still queued so the answer never arrives inside
    // request().
    if (m_broken) {
        QMetaObject::invokeMethod(
            this, [this, id] { Q_EMIT answered(id, {}); }, Qt::QueuedConnection);
        return id;
    }
    // A request like one waiting its turn shares that one's answer, so a clipboard changing
    // all the time queues no more than one request of each kind. One like the running request
    // waits: the clipboard may have changed since that one asked.
    const auto waiting = std::find_if(
        m_jobs.begin() + (m_window != XCB_WINDOW_NONE ? 1 : 0), m_jobs.end(),
        [&](const Job &job) { return job.selection == selection && job.query == query; });
    if (waiting != m_jobs.end()) {
        waiting->ids.push_back(id);
        return id;
    }
    // target 0 starts with UTF8_STRING.
    m_jobs.push_back({ selection, query, { id }, 0 });
    startNext();
    return id;
}

void X11ClipboardReader::startNext()
{
    // Keeps one conversion at a time; request calls this after queueing and finish after popping.
    if (m_window != XCB_WINDOW_NONE || m_jobs.empty() || m_broken)
        return;
    xcb_connection_t *c = m_connection.get();
    m_window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A 1×1 input-only window that listens for property changes, which incremental transfers need.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    convert();
}

std::vector<xcb_atom_t> X11ClipboardReader::textTargets() const
{
    // Formats in order of preference; Job::target indexes this list.
    return { m_atoms.utf8String, m_atoms.textPlainUtf8, XCB_ATOM_STRING };
}

void X11ClipboardReader::convert()
{
    const Job &job = m_jobs.front();
    const xcb_atom_t selection
        = job.selection == Selection::Primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : m_atoms.clipboard;
    // HasText asks for the owner's TARGETS list instead of the text.
    const xcb_atom_t target
        = job.query == Query::HasText ? m_atoms.targets : textTargets().at(job.target);
    xcb_convert_selection(m_connection.get(), m_window, selection, target, m_atoms.property,
                          XCB_CURRENT_TIME);
    // xcb buffers requests, so without a flush the conversion might not reach the server until
    // some later request.
    xcb_flush(m_connection.get());
    m_bound.start();
}

void X11ClipboardReader::readEvents()
{
    // A receiver of an answer may destroy the reader.
    const QPointer<X11ClipboardReader> alive(this);
    // One activation may carry many events, so all queued ones are drained.
    while (xcb_generic_event_t *next = xcb_poll_for_event(m_connection.get())) {
        const Reply<xcb_generic_event_t> event(next);
        // Owners send SelectionNotify with SendEvent, which sets the high bit of the type; masking
        // it lets those events match.
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_NOTIFY:
            selectionNotified(*reinterpret_cast<xcb_selection_notify_event_t *>(next));
            break;
        case XCB_PROPERTY_NOTIFY:
            propertyChanged(*reinterpret_cast<xcb_property_notify_event_t *>(next));
            break;
        default:
            break;
        }
        if (!alive)
            return;
    }
    // xcb_poll_for_event returns null both when nothing is queued and when the connection broke,
    // so the error is checked after the loop.
    if (xcb_connection_has_error(m_connection.get()))
        fail(u"the connection to the X server broke"_s);
}

void X11ClipboardReader::selectionNotified(const xcb_selection_notify_event_t &event)
{
    // Events for another window, or arriving during an incremental transfer, are not for the
    // running conversion.
    if (m_window == XCB_WINDOW_NONE || event.requestor != m_window || m_incremental)
        return;
    Job &job = m_jobs.front();
    if (event.property == XCB_ATOM_NONE) {
        // The owner refused that format (or there is no owner): try the next text format.
        if (job.query == Query::Text && job.target + 1 < textTargets().size()) {
            ++job.target;
            convert();
            return;
        }
        finish({});
        return;
    }
    QByteArray data;
    xcb_atom_t type = XCB_ATOM_NONE;
    bool tooLarge = false;
    if (!takeProperty(&data, &type, &tooLarge)) {
        if (tooLarge)
            qCWarning(lcClipboard, "the clipboard's text is larger than %d bytes: not read",
                      MaxBytes);
        finish({});
        return;
    }
    // The owner answered INCR instead of the text; the pieces follow through propertyChanged.
    if (type == m_atoms.incr) {
        // Deleting the property (done as it was read) asks the owner for the first piece.
        m_incremental = true;
        m_received.clear();
        // The bound now waits for the first piece.
        m_bound.start();
        return;
    }
    finish(answerFor(data, type));
}

void X11ClipboardReader::propertyChanged(const xcb_property_notify_event_t &event)
{
    // Only new values on our property count; its deletions, including the ones takeProperty makes,
    // are ignored.
    if (!m_incremental || event.window != m_window || event.atom != m_atoms.property
        || event.state != XCB_PROPERTY_NEW_VALUE)
        return;
    QByteArray piece;
    xcb_atom_t type = XCB_ATOM_NONE;
    bool tooLarge = false;
    // The limit applies to the running total: 60 MiB received plus a 5 MiB piece is over 64 MiB
    // and refused.
    if (!takeProperty(&piece, &type, &tooLarge) || m_received.size() + piece.size() > MaxBytes) {
        qCWarning(lcClipboard,
                  "the clipboard's text could not be read in pieces (over %d bytes "
                  "or unreadable)",
                  MaxBytes);
        finish({});
        return;
    }
    // An empty piece ends the transfer.
    if (piece.isEmpty()) {
        // The type given with the empty last piece decides how the collected bytes are decoded.
        finish(answerFor(m_received, type));
        return;
    }
    m_received += piece;
    m_bound.start();
}

bool X11ClipboardReader::takeProperty(QByteArray *data, xcb_atom_t *type, bool *tooLarge)
{
    xcb_connection_t *c = m_connection.get();
    // delete is set, so reading removes the property, which an incremental owner takes as the cue
    // for the next piece; the length is counted in 32-bit units, so MaxBytes / 4 covers MaxBytes
    // bytes.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 1, m_window, m_atoms.property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, MaxBytes / 4),
                               nullptr));
    // A failed read leaves tooLarge untouched.
    if (!reply)
        return false;
    if (reply->bytes_after > 0) {
        *tooLarge = true;
        // The server deletes the property only when it was read in full, so an oversized one is
        // deleted here explicitly.
        xcb_delete_property(c, m_window, m_atoms.property);
        xcb_flush(c);
        return false;
    }
    // The value's length in bytes.
    const int length = xcb_get_property_value_length(reply.get());
    *data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
    *type = reply->type;
    return true;
}

Answer X11ClipboardReader::answerFor(const QByteArray &data, xcb_atom_t type) const
{
    Answer answer;
    if (m_jobs.front().query == Query::HasText) {
        // TARGETS comes back as a list of atoms; any other type counts as no text.
        if (type != XCB_ATOM_ATOM)
            return answer;
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(data.constData());
        // More text formats are accepted here than convert asks for, since only their presence
        // matters.
        const std::vector<xcb_atom_t> texts
            = { m_atoms.utf8String, m_atoms.textPlainUtf8, m_atoms.textPlain,
                m_atoms.text,       m_atoms.compoundText,  XCB_ATOM_STRING };
        answer.hasText = std::any_of(
            atoms, atoms + data.size() / qsizetype(sizeof(xcb_atom_t)), [&](xcb_atom_t atom) {
                return std::find(texts.begin(), texts.end(), atom) != texts.end();
            });
        return answer;
    }
    QByteArray bytes = data;
    // Some owners count the C string's terminator in.
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    // STRING is Latin-1; every other format is decoded as UTF-8.
    answer.text = type == XCB_ATOM_STRING ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    answer.hasText = !answer.text.isEmpty();
    return answer;
}

void X11ClipboardReader::finish(const Answer &answer)
{
    // Guards against the bound or a late event arriving after the job was finished or failed.
    if (m_window == XCB_WINDOW_NONE || m_jobs.empty())
        return;
    // Moved out before popping, so a receiver that calls request during the emits cannot alter the
    // job being answered.
    const Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_bound.stop();
    // An answer that comes late goes to a window that no longer exists, and is dropped.
    xcb_destroy_window(m_connection.get(), m_window);
    xcb_flush(m_connection.get());
    m_window = XCB_WINDOW_NONE;
    m_incremental = false;
    m_received.clear();
    // The next conversion starts before the emits, so the reader is consistent whatever a receiver
    // does.
    startNext();
    const QPointer<X11ClipboardReader> alive(this);
    for (const quint64 id : job.ids) {
        Q_EMIT answered(id, answer);
        // A receiver may have destroyed the reader; the remaining ids then get no emit.
        if (!alive)
            return;
    }
}

void X11ClipboardReader::fail(const QString &why)
{
    // Once broken, the reader stays broken; the next line logs only once.
    if (m_broken)
        return;
    qCWarning(lcClipboard, "%s: the clipboard reads as empty from now on", qUtf8Printable(why));
    m_broken = true;
    // Stops readEvents being called again on the dead socket.
    m_notifier.setEnabled(false);
    m_bound.stop();
    // The window is left as it is, since the broken connection can carry no more requests.
    m_window = XCB_WINDOW_NONE;
    std::deque<Job> jobs;
    // m_jobs is emptied before the answers are queued; queuing keeps them out of the readEvents
    // call that failed.
    jobs.swap(m_jobs);
    for (const Job &job : jobs) {
        for (const quint64 id : job.ids)
            QMetaObject::invokeMethod(
                this, [this, id] { Q_EMIT answered(id, {}); }, Qt::QueuedConnection);
    }
}

} // namespace orv::clipboard
