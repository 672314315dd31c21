#pragma once

#include "ClipboardReader.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace orv::clipboard {

// Selection requests on an X connection of our own, read through the event loop: the owner's
// answer (or its silence until the bound) arrives as events, and nothing here waits on it.
// One conversion runs at a time, each into a fresh window of ours, so a late answer meant for
// an earlier request (sent to a window that is gone) is never taken for a later one. Large
// texts come in increments; a text past a generous size is refused.
class X11ClipboardReader final : public ClipboardReader
{
    Q_OBJECT

public:
    // Null with the reason when the X server cannot be reached.
    [[nodiscard]] static std::unique_ptr<X11ClipboardReader> create(int msBound, QObject *parent,
                                                                    QString *reason);
    ~X11ClipboardReader() override;

    [[nodiscard]] quint64 request(Selection selection, Query query) override;

private:
    struct Atoms
    {
        xcb_atom_t clipboard = XCB_ATOM_NONE;
        xcb_atom_t targets = XCB_ATOM_NONE;
        xcb_atom_t utf8String = XCB_ATOM_NONE;
        xcb_atom_t textPlainUtf8 = XCB_ATOM_NONE;
        xcb_atom_t textPlain = XCB_ATOM_NONE;
        xcb_atom_t text = XCB_ATOM_NONE;
        xcb_atom_t compoundText = XCB_ATOM_NONE;
        xcb_atom_t incr = XCB_ATOM_NONE;
        xcb_atom_t property = XCB_ATOM_NONE; // where owners put their answers to us
    };
    struct Connection
    {
        void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
    };
    struct Job
    {
        Selection selection = Selection::Clipboard;
        Query query = Query::Text;
        std::vector<quint64> ids;
        size_t target = 0; // the text format asked for, of the ones tried in turn
    };

    X11ClipboardReader(std::unique_ptr<xcb_connection_t, Connection> connection, xcb_window_t root,
                       const Atoms &atoms, int msBound, QObject *parent);
    void startNext();
    void convert();
    void readEvents();
    void selectionNotified(const xcb_selection_notify_event_t &event);
    void propertyChanged(const xcb_property_notify_event_t &event);
    // Takes the property off our window; false when it could not be read.
    [[nodiscard]] bool takeProperty(QByteArray *data, xcb_atom_t *type, bool *tooLarge);
    [[nodiscard]] Answer answerFor(const QByteArray &data, xcb_atom_t type) const;
    [[nodiscard]] std::vector<xcb_atom_t> textTargets() const;
    void finish(const Answer &answer);
    void fail(const QString &why);

    std::unique_ptr<xcb_connection_t, Connection> m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    Atoms m_atoms;
    QSocketNotifier m_notifier;
    QTimer m_bound;
    std::deque<Job> m_jobs; // the first one runs while m_window is set
    xcb_window_t m_window = XCB_WINDOW_NONE;
    bool m_incremental = false;
    QByteArray m_received;
    bool m_broken = false;
    quint64 m_lastId = 0;
};

} // namespace orv::clipboard
