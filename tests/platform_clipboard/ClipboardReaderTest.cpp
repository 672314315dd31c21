#include "ClipboardReader.h"

#include "EventPump.h"
#include "SilentClipboardOwner.h"
#include "X11ClipboardReader.h"

#include <QProcess>

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace orv::clipboard;
using namespace Qt::StringLiterals;

namespace {

constexpr int BoundMs = 500;

// The window that owns a selection now.
xcb_window_t OwnerOf(const char *Selection)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(qstrlen(Selection)), Selection), nullptr);
    xcb_get_selection_owner_reply_t *owner = atom
        ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr)
        : nullptr;
    const xcb_window_t window = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(owner);
    std::free(atom);
    xcb_disconnect(c);
    return window;
}

// Puts bytes on a selection from another X client, offered as the given target, and waits
// until that client owns the selection.
bool XClip(const QByteArray &Bytes, const QString &Selection, const QString &Target)
{
    const QByteArray atom = Selection == u"primary"_s ? "PRIMARY" : "CLIPBOARD";
    const xcb_window_t before = OwnerOf(atom.constData());
    QProcess xclip;
    xclip.start(u"xclip"_s, { u"-selection"_s, Selection, u"-target"_s, Target });
    if (!xclip.waitForStarted(10000))
        return false;
    xclip.write(Bytes);
    xclip.closeWriteChannel();
    // xclip leaves a child behind that serves the bytes until another client takes over.
    return xclip.waitForFinished(10000) && xclip.exitCode() == 0 && pumpUntil([&] {
               const xcb_window_t now = OwnerOf(atom.constData());
               return now != XCB_WINDOW_NONE && now != before;
           });
}

class X11Reader : public testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        QString reason;
        reader = X11ClipboardReader::create(BoundMs, nullptr, &reason);
        ASSERT_TRUE(reader) << reason.toStdString();
        QObject::connect(reader.get(), &ClipboardReader::answered, reader.get(),
                         [this](quint64 Id, const Answer &A) {
                             EXPECT_FALSE(answers.contains(Id)) << "answered twice";
                             answers[Id] = A;
                         });
    }

    std::optional<Answer> ask(Selection Which, Query What)
    {
        const quint64 id = reader->request(Which, What);
        // Never inside the request.
        EXPECT_FALSE(answers.contains(id));
        if (!pumpUntil([&] { return answers.contains(id); }, 20000))
            return std::nullopt;
        return answers[id];
    }

    std::unique_ptr<X11ClipboardReader> reader;
    std::map<quint64, Answer> answers;
};

} // namespace

// Each way another program offers text is read whole: UTF-8 on the clipboard or the primary
// selection, Latin-1 offered only as STRING, and a text too large for one property, which
// comes in increments.
TEST_F(X11Reader, ReadsTheTextAnotherProgramOffers)
{
    const QString large = u"Many words in a row, "_s.repeated(150000);
    const struct
    {
        const char *name;
        QString selection;
        QString target;
        QByteArray bytes;
        QString text;
    } cases[] = {
        { "utf-8", u"clipboard"_s, u"UTF8_STRING"_s,
          "Gr\xC3\xBC\xC3\x9F"
          "e \xE2\x80\x93 \xE6\x97\xA5",
          u"Grüße – 日"_s },
        { "primary", u"primary"_s, u"UTF8_STRING"_s, "selected words", u"selected words"_s },
        { "latin-1 only", u"clipboard"_s, u"STRING"_s,
          "Gr\xFC\xDF"
          "e",
          u"Grüße"_s },
        { "incremental", u"clipboard"_s, u"UTF8_STRING"_s, large.toUtf8(), large },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(XClip(c.bytes, c.selection, c.target));
        const Selection which
            = c.selection == u"primary"_s ? Selection::Primary : Selection::Clipboard;
        const std::optional<Answer> text = ask(which, Query::Text);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text.size(), c.text.size());
        EXPECT_TRUE(text->text == c.text);
        EXPECT_TRUE(text->hasText);
        const std::optional<Answer> has = ask(which, Query::HasText);
        ASSERT_TRUE(has);
        EXPECT_TRUE(has->hasText);
    }
}

// An owner that never answers gives no text once the bound has passed, and costs one request
// however often the text is asked for meanwhile; the next owner is read as usual.
TEST_F(X11Reader, ASilentOwnerGivesNoTextAndHoldsNothingUp)
{
    SilentClipboardOwner silent;
    ASSERT_TRUE(silent.isValid());
    const std::optional<Answer> has = ask(Selection::Clipboard, Query::HasText);
    ASSERT_TRUE(has);
    EXPECT_FALSE(has->hasText);

    const quint64 first = reader->request(Selection::Clipboard, Query::Text);
    std::vector<quint64> waiting;
    for (int i = 0; i < 5; ++i)
        waiting.push_back(reader->request(Selection::Clipboard, Query::Text));
    ASSERT_TRUE(pumpUntil([&] { return answers.contains(waiting.back()); }, 20000));
    for (const quint64 id : waiting) {
        ASSERT_TRUE(answers.contains(id));
        EXPECT_TRUE(answers[id].text.isEmpty());
    }
    ASSERT_TRUE(answers.contains(first));
    EXPECT_TRUE(answers[first].text.isEmpty());
    // TARGETS once, then the text once for the running request and once for those that
    // waited together.
    EXPECT_EQ(silent.requestsIgnored(), 3);

    ASSERT_TRUE(XClip("after the silence", u"clipboard"_s, u"UTF8_STRING"_s));
    const std::optional<Answer> text = ask(Selection::Clipboard, Query::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, u"after the silence"_s);

    // A reader going away with a request still open is no fault.
    silent.take();
    (void)reader->request(Selection::Clipboard, Query::Text);
    reader.reset();
    pumpFor(BoundMs * 2);
}
