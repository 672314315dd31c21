/*
 * Drives the editor from a screen reader's side of the accessibility bus. AtSpiObject wraps one
 * service and object path on a separate connection to that bus, and turns D-Bus method calls and
 * property reads into Qt values. children() walks the AT-SPI tree, and FindWindow goes from the
 * registry's root through each program to the window whose Name matches. The test shows a named
 * TMemo, connects to the accessibility bus as a reader and waits until the registry lists the
 * editor. It then checks the editor's role, text, caret, and word and line ranges, and edits it
 * through AT-SPI.
 */
#include "A11yBus.h"
#include "VxMemo.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <gtest/gtest.h>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kAccessible = u"org.a11y.atspi.Accessible"_s;
const QString kText = u"org.a11y.atspi.Text"_s;
const QString kEditableText = u"org.a11y.atspi.EditableText"_s;
// AT-SPI's numbers for the units a reader asks for.
constexpr uint kBoundaryWordStart = 1;
constexpr uint kBoundaryLineStart = 5;

// One object as a screen reader sees it: it asks the program over the accessibility bus.
class AtSpiObject
{
public:
    AtSpiObject(const QDBusConnection &Bus, QString Service, QString Path)
        : m_bus(Bus)
        , m_service(std::move(Service))
        , m_path(std::move(Path))
    { }

    // A failed call records a test failure but still returns, so callers read the answer through
    // value() or check its size, and an empty answer gives them nothing to misread.
    QList<QVariant> call(const QString &Interface, const QString &Method,
                         const QList<QVariant> &Args = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, Interface, Method);
        message.setArguments(Args);
        // The program answering is this process: its events run while the call waits.
        const QDBusMessage reply = m_bus.call(message, QDBus::BlockWithGui, 10000);
        // An error reply, or a time-out after 10 seconds, fails the current test without stopping
        // it.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << qPrintable(Method + u": "_s + reply.errorMessage());
        return reply.arguments();
    }

    QVariant property(const QString &Interface, const QString &Name) const
    {
        const QList<QVariant> reply
            = call(u"org.freedesktop.DBus.Properties"_s, u"Get"_s, { Interface, Name });
        // Properties.Get returns the value wrapped in a QDBusVariant, which is unwrapped here; an
        // empty reply gives an invalid QVariant, which reads as 0 or as an empty string.
        return reply.isEmpty() ? QVariant() : reply.first().value<QDBusVariant>().variant();
    }

    std::vector<AtSpiObject> children() const
    {
        std::vector<AtSpiObject> found;
        const QList<QVariant> reply = call(kAccessible, u"GetChildren"_s);
        if (reply.isEmpty())
            return found;
        // GetChildren answers an array of (service, object path) structures, read here field by
        // field in that order.
        const QDBusArgument list = reply.first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            // Each child keeps the same connection, so its own children can be asked the same way.
            found.emplace_back(m_bus, service, path.path());
        }
        list.endArray();
        return found;
    }

    // Text and where it lies, as AT-SPI answers a question about a place in a text.
    std::tuple<QString, int, int> textAt(const QString &Method, int Offset, uint Unit) const
    {
        const QList<QVariant> reply = call(kText, Method, { Offset, Unit });
        // The answer is the text with its start and end offsets; any other shape gives an empty
        // string with 0 and 0.
        if (reply.size() != 3)
            return {};
        return { reply[0].toString(), reply[1].toInt(), reply[2].toInt() };
    }

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
};

// The program's window of that name, found as a reader finds it: through the registry.
std::optional<AtSpiObject> FindWindow(const QDBusConnection &Bus, const QString &Name)
{
    // The registry's root stands for the desktop: its children are the programs on the bus, and
    // their children are each program's top-level objects.
    const AtSpiObject desktop(Bus, u"org.a11y.atspi.Registry"_s,
                              u"/org/a11y/atspi/accessible/root"_s);
    for (const AtSpiObject &program : desktop.children()) {
        for (const AtSpiObject &window : program.children()) {
            if (window.property(kAccessible, u"Name"_s).toString() == Name)
                return window;
        }
    }
    return std::nullopt;
}

} // namespace

// The whole way to a screen reader: Qt's AT-SPI bridge over a real accessibility bus asks the
// editor for its text, caret, words and lines, and edits it.
TEST(MemoAtSpi, AReaderReadsAndEditsTheDocumentOverTheBus)
{
    ASSERT_NO_FATAL_FAILURE(StartAccessibilityBus());
    TMemo memo;
    memo.setAccessibleName(u"Document 1"_s);
    memo.resize(400, 300);
    memo.show();
    const QString original = u"First line here.\nSecond line, two words."_s;
    memo.SetText(original);
    memo.setCaretPosition(20);

    // The reader cannot use the session bus for AT-SPI, so it asks org.a11y.Bus for the address of
    // the separate accessibility bus.
    const QDBusReply<QString> address
        = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
    ASSERT_TRUE(address.isValid()) << qPrintable(address.error().message());
    // A named connection of its own, as a screen reader would have.
    const QDBusConnection bus = QDBusConnection::connectToBus(address.value(), u"reader"_s);
    ASSERT_TRUE(bus.isConnected());

    std::optional<AtSpiObject> editor;
    // The bridge lists the window some time after it is shown, so the search is repeated while
    // events run.
    ASSERT_TRUE(
        pumpUntil([&] { return (editor = FindWindow(bus, u"Document 1"_s)).has_value(); }, 20000))
        << "the registry never listed the editor";

    EXPECT_EQ(editor->call(kAccessible, u"GetRoleName"_s).value(0).toString(), u"text"_s);
    EXPECT_EQ(editor->call(kText, u"GetText"_s, { 0, -1 }).value(0).toString(), original);
    EXPECT_EQ(editor->property(kText, u"CharacterCount"_s).toInt(), original.size());
    EXPECT_EQ(editor->property(kText, u"CaretOffset"_s).toInt(), 20);
    // Offset 20 lies in "Second", which runs from 17 to 23 because "First line here.\n" takes 17
    // characters; the line also starts at 17 and ends where the text ends.
    EXPECT_EQ(editor->textAt(u"GetTextAtOffset"_s, 20, kBoundaryWordStart),
              std::make_tuple(u"Second"_s, 17, 23));
    EXPECT_EQ(editor->textAt(u"GetTextAtOffset"_s, 20, kBoundaryLineStart),
              std::make_tuple(u"Second line, two words."_s, 17, int(original.size())));

    editor->call(kText, u"SetCaretOffset"_s, { 5 });
    EXPECT_EQ(memo.caretPosition(), 5);

    // InsertText takes a position, the text and its length: the 5 characters of "Dear " are
    // inserted at 0.
    const QList<QVariant> inserted
        = editor->call(kEditableText, u"InsertText"_s, { 0, u"Dear "_s, 5 });
    EXPECT_TRUE(inserted.value(0).toBool());
    EXPECT_EQ(memo.Text(), u"Dear "_s + original);
    // The insertion went through the editor's undo history, so one undo restores the original
    // text.
    memo.undo();
    EXPECT_EQ(memo.Text(), original);
}
