/*
 * Checks the accessibility events a TMemo sends as it is typed in, moved through, replaced and
 * made read-only. Listen is installed as Qt's update handler for each test and copies what each
 * event said into g_heard, because the event object is gone once it has been sent. heard() then
 * picks out the events of one type about the fixture's memo. The suite first starts the
 * accessibility bus, since Qt sends nothing to assistive tools until one listens. Each test clears
 * g_heard before the step it checks, so only that step's events count, and TearDown removes the
 * handler before the memo is destroyed.
 */
#include "A11yBus.h"
#include "VxMemo.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What one event said; the event itself lives only while it is being sent.
struct Heard
{
    QAccessible::Event Type = QAccessible::InvalidEvent;
    QObject *Object = nullptr;
    QAccessible::Role Role = QAccessible::NoRole;
    // A -1 here, as in Cursor and the selection fields, marks a value that this type of event does
    // not carry; only the matching case in Listen fills it.
    int Position = -1;
    QString Inserted;
    QString Removed;
    int Cursor = -1;
    int SelStart = -1;
    int SelEnd = -1;
    // Holds which state flags flipped, not their new values: a single read-only switch sets both
    // readOnly and editable here.
    QAccessible::State Changed;
};

// Listen has no test object to reach, so the log is global; SetUp empties it, and tests clear it
// between steps.
std::vector<Heard> g_heard;

void Listen(QAccessibleEvent *Event)
{
    Heard h;
    h.Type = Event->type();
    h.Object = Event->object();
    // An event may carry no interface; Role then stays NoRole.
    if (QAccessibleInterface *iface = Event->accessibleInterface())
        h.Role = iface->role();
    switch (h.Type) {
    case QAccessible::TextInserted: {
        // Each case casts to the event class that goes with its type, so each static_cast is valid
        // only while type and class agree.
        const auto *e = static_cast<QAccessibleTextInsertEvent *>(Event);
        h.Position = e->changePosition();
        h.Inserted = e->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *e = static_cast<QAccessibleTextRemoveEvent *>(Event);
        h.Position = e->changePosition();
        h.Removed = e->textRemoved();
        break;
    }
    // An update reports what left and what came at one position, as SetText does when it replaces
    // the text.
    case QAccessible::TextUpdated: {
        const auto *e = static_cast<QAccessibleTextUpdateEvent *>(Event);
        h.Position = e->changePosition();
        h.Inserted = e->textInserted();
        h.Removed = e->textRemoved();
        break;
    }
    case QAccessible::TextSelectionChanged: {
        const auto *e = static_cast<QAccessibleTextSelectionEvent *>(Event);
        h.SelStart = e->selectionStart();
        h.SelEnd = e->selectionEnd();
        h.Cursor = e->cursorPosition();
        break;
    }
    case QAccessible::StateChanged:
        h.Changed = static_cast<QAccessibleStateChangeEvent *>(Event)->changedStates();
        break;
    case QAccessible::TextCaretMoved:
        h.Cursor = static_cast<QAccessibleTextCursorEvent *>(Event)->cursorPosition();
        break;
    default:
        break;
    }
    // Every event is kept, whatever its object; heard() does the filtering.
    g_heard.push_back(h);
}

class MemoAccessibleEvents : public ::testing::Test
{
protected:
    // Runs once, before any memo of the suite exists.
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(StartAccessibilityBus()); }

    void SetUp() override
    {
        memo.resize(300, 200);
        memo.show();
        // The memo is shown before the log is cleared and before the handler is installed, so
        // events from showing it are not counted.
        g_heard.clear();
        QAccessible::installUpdateHandler(&Listen);
    }

    void TearDown() override { QAccessible::installUpdateHandler(nullptr); }

    // Filters by object as well as by type, because events about other objects land in the same
    // log.
    std::vector<Heard> heard(QAccessible::Event Type) const
    {
        std::vector<Heard> found;
        for (const Heard &h : g_heard) {
            if (h.Type == Type && h.Object == &memo)
                found.push_back(h);
        }
        return found;
    }

    TMemo memo;
};

} // namespace

TEST_F(MemoAccessibleEvents, TypingTellsEachCharacterAndTheCaret)
{
    // Each character is its own insertion at the caret: "a" at 0, then "b" at 1, which leaves the
    // caret at 2.
    QTest::keyClicks(&memo, u"ab"_s);
    const std::vector<Heard> inserted = heard(QAccessible::TextInserted);
    ASSERT_EQ(inserted.size(), 2u);
    EXPECT_EQ(inserted[0].Role, QAccessible::EditableText);
    EXPECT_EQ(inserted[0].Position, 0);
    EXPECT_EQ(inserted[0].Inserted, u"a"_s);
    EXPECT_EQ(inserted[1].Position, 1);
    EXPECT_EQ(inserted[1].Inserted, u"b"_s);
    const std::vector<Heard> caret = heard(QAccessible::TextCaretMoved);
    ASSERT_FALSE(caret.empty());
    EXPECT_EQ(caret.back().Cursor, 2);

    // What a deletion took is gone when it is told; how much it was is not.
    g_heard.clear();
    // Backspace after "ab" removes one character at 1 and leaves the caret at 1; only the size of
    // Removed is checked.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    const std::vector<Heard> removed = heard(QAccessible::TextRemoved);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].Position, 1);
    EXPECT_EQ(removed[0].Removed.size(), 1);
    EXPECT_EQ(heard(QAccessible::TextCaretMoved).back().Cursor, 1);
}

TEST_F(MemoAccessibleEvents, CaretAndSelectionMovesAreTold)
{
    memo.SetText(u"one two three"_s);
    // Clears SetText's own events, so that the caret move is the first event told.
    g_heard.clear();
    memo.setCaretPosition(4);
    ASSERT_FALSE(heard(QAccessible::TextCaretMoved).empty());
    EXPECT_EQ(heard(QAccessible::TextCaretMoved).back().Cursor, 4);

    // The second argument extends a selection from the old caret, so the selection runs from 4 to
    // 7, with the caret at the moving end.
    memo.setCaretPosition(7, true);
    const std::vector<Heard> selected = heard(QAccessible::TextSelectionChanged);
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back().SelStart, 4);
    EXPECT_EQ(selected.back().SelEnd, 7);
    EXPECT_EQ(selected.back().Cursor, 7);

    g_heard.clear();
    // Shift+Left moves the selecting end from 7 to 6, while the start stays at 4.
    QTest::keyClick(&memo, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_FALSE(heard(QAccessible::TextSelectionChanged).empty());
    EXPECT_EQ(heard(QAccessible::TextSelectionChanged).back().SelEnd, 6);
    EXPECT_EQ(heard(QAccessible::TextCaretMoved).back().Cursor, 6);
}

// Loading a document replaces the whole text in one change, and the event carries a bounded
// part of it rather than a copy of every character.
TEST_F(MemoAccessibleEvents, ReplacingTheTextIsOneBoundedUpdate)
{
    memo.SetText(u"old text"_s);
    g_heard.clear();
    // Replacing "old text" with "new" is one update at 0 that removes 8 characters and inserts 3.
    memo.SetText(u"new"_s);
    std::vector<Heard> updated = heard(QAccessible::TextUpdated);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].Position, 0);
    EXPECT_EQ(updated[0].Removed.size(), 8);
    EXPECT_EQ(updated[0].Inserted, u"new"_s);

    // For two million characters, the update must carry more than 1000 and fewer than 200000,
    // taken from the start of the text.
    const QString large = QString(2'000'000, u'x');
    g_heard.clear();
    memo.SetText(large);
    updated = heard(QAccessible::TextUpdated);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_GT(updated[0].Inserted.size(), 1000);
    EXPECT_LT(updated[0].Inserted.size(), large.size() / 10);
    EXPECT_TRUE(large.startsWith(updated[0].Inserted));

    g_heard.clear();
    // Emptying the text is told as a removal rather than an update, and it too carries only part
    // of the two million removed characters.
    memo.SetText(QString());
    const std::vector<Heard> removed = heard(QAccessible::TextRemoved);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_LT(removed[0].Removed.size(), large.size() / 10);
}

// The editor turns read-only while it is read aloud; a reader hears it, and hears it end.
TEST_F(MemoAccessibleEvents, TurningReadOnlyIsTold)
{
    memo.setReadOnly(true);
    std::vector<Heard> changed = heard(QAccessible::StateChanged);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_TRUE(changed[0].Changed.readOnly);
    EXPECT_TRUE(changed[0].Changed.editable);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&memo)->state().readOnly);

    // Setting the same value again tells nothing; switching back tells a second change, after
    // which the memo is editable again.
    memo.setReadOnly(true);
    EXPECT_EQ(heard(QAccessible::StateChanged).size(), 1u);
    memo.setReadOnly(false);
    EXPECT_EQ(heard(QAccessible::StateChanged).size(), 2u);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&memo)->state().editable);
}
