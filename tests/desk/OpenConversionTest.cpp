/*
 * Checks that opening documents which need conversion leaves the main window running, that the
 * progress dialog's Cancel ends a conversion without touching documents already open, that refused
 * inputs end in a message box, and that an Open right after Cancel starts at once. DeskFixture
 * supplies the files, the window and the message-box answers. pumpUntil runs events until its
 * condition holds, so every check after an open waits on it rather than on the call returning.
 */
#include "DeskFixture.h"
#include "EventPump.h"
#include "PdfBytes.h"
#include "VxConfig.h"
#include "ZipBytes.h"

#include <QAbstractButton>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns null when no progress dialog shows, so tests can both wait for one to appear and check
// that it has gone.
QProgressDialog *progressDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QProgressDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// A converter that takes its time stands for one working through a large file: the
// window goes on, its progress dialog's Cancel ends the conversion, and the documents
// already open are as they were.
TEST(OpenConversion, WindowGoesOnWhileAConversionRunsAndCancelEndsIt)
{
    DeskFixture fx;
    // The script named pdftotext only sleeps 600 seconds, so the conversion of slow.pdf cannot
    // finish by itself and only Cancel ends it.
    const QString converter = fx.writeFile(u"pdftotext"_s, "#!/bin/sh\nexec /bin/sleep 600\n");
    // Owner-only permissions that include execute, so the script can be run.
    QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString mine = fx.writeFile(u"mine.txt"_s, "mine");
    const QString slow = fx.writeFile(u"slow.pdf"_s, SharedStreamPdf(1, 1, "slow"));
    const QString after = fx.writeFile(u"after.txt"_s, "after");
    TfrmMain &w = fx.open({ mine });
    // Typing marks the open document modified; the checks after Cancel show that this edit and
    // flag survive.
    typeText(w.GetEditor(0), u"mine, changed"_s);

    w.Files().OpenFiles({ slow, after });
    EXPECT_TRUE(w.Files().IsConverting());
    // A 5 ms timer that keeps ticking proves the event loop is not blocked; 20 ticks means at
    // least about 100 ms of running while converting.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { ++ticks; });
    ticker.start(5);
    ASSERT_TRUE(pumpUntil([&] { return ticks >= 20 && progressDialog(); }));
    EXPECT_TRUE(w.Files().IsConverting());
    EXPECT_TRUE(progressDialog()->labelText().contains(u"slow.pdf"_s));

    // Cancel is the dialog's only button; asserting one button makes sure the click hits it.
    const auto buttons = progressDialog()->findChildren<QAbstractButton *>();
    ASSERT_EQ(buttons.size(), 1);
    buttons.front()->click();
    ASSERT_TRUE(pumpUntil([&] { return !w.Files().IsConverting(); }));

    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_EQ(DocNames(w.Docs()), QStringList { mine });
    EXPECT_EQ(w.GetEditor(0)->Text(), u"mine, changed"_s);
    EXPECT_TRUE(w.Docs().IsMdf(0));
    // No slow.txt means the cancelled conversion wrote no output.
    EXPECT_FALSE(QFile::exists(fx.path(u"slow.txt"_s)));
}

// Hostile documents chosen in the Open dialog end in a message; the documents open before
// stay, and one that converts well opens after a refused one is dismissed.
TEST(OpenConversion, HostileDocumentsEndInAMessage)
{
    DeskFixture fx;
    const QString mine = fx.writeFile(u"mine.txt"_s, "mine");
    // 60000 nested w:t elements, far past the 1000 levels the expected message names.
    const int depth = 60000;
    const QByteArray deep
        = DocxBytes(WordDocumentXml("<w:p><w:r>" + QByteArray("<w:t>").repeated(depth)
                                    + QByteArray("</w:t>").repeated(depth) + "</w:r></w:p>"));
    const QString deepDoc = fx.writeFile(u"deep.doc"_s, deep);
    const QString flood
        = fx.writeFile(u"flood.pdf"_s, SharedStreamPdf(1400, 300, QByteArray(80, 'x')));
    const QString page
        = fx.writeFile(u"page.html"_s, "<body>if a < b then &&&&" + QByteArray(100000, '&'));
    // Converted text is written into the fixture folder, which is where page.txt is expected
    // below.
    SetOptStr(u"edtDocDir"_s, fx.path({}));
    TfrmMain &w = fx.open({ mine });

    QStringList texts;
    // Each message box's text is appended to texts, so their count shows how many boxes appeared.
    fx.answerBoxes(u"o"_s, &texts);
    fx.chooseInFileDialog(deepDoc);
    w.actFileOpen->trigger();
    ASSERT_TRUE(pumpUntil([&] { return !w.Files().IsConverting() && texts.size() == 1; }));
    EXPECT_TRUE(texts[0].contains(u"nested more than 1000 deep"_s)) << texts[0].toStdString();

    fx.answerBoxes(u"o"_s, &texts);
    w.Files().OpenFiles({ flood });
    // A larger timeout of 120000 ms, because flood.pdf takes long to read.
    ASSERT_TRUE(pumpUntil([&] { return !w.Files().IsConverting() && texts.size() == 2; }, 120000));
    EXPECT_TRUE(texts[1].contains(u"more than 32 MB of text"_s)) << texts[1].toStdString();

    w.Files().OpenFiles({ page });
    ASSERT_TRUE(pumpUntil([&] { return !w.Files().IsConverting(); }));
    ASSERT_EQ(DocNames(w.Docs()), (QStringList { mine, fx.path(u"page.txt"_s) }));
    EXPECT_TRUE(w.GetEditor(1)->Text().startsWith(u"if a < b then &&&&&"_s));
    EXPECT_EQ(w.GetEditor(0)->Text(), u"mine"_s);
    // Still two messages: page.html converted and opened without showing any.
    EXPECT_EQ(texts.size(), 2);
}

// Open right after Cancel: the new document converts at once, beside the cancelled work that is
// still ending, and opens; the cancelled one opens nothing.
TEST(OpenConversion, OpenAfterCancelStartsAtOnce)
{
    DeskFixture fx;
    const QString converter = fx.writeFile(u"pdftotext"_s, "#!/bin/sh\nexec /bin/sleep 600\n");
    QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString slow = fx.writeFile(u"slow.pdf"_s, SharedStreamPdf(1, 1, "slow"));
    const QString page = fx.writeFile(u"page.html"_s, "<body>the page</body>");
    SetOptStr(u"edtDocDir"_s, fx.path({}));
    TfrmMain &w = fx.open({});
    QStringList texts;
    fx.answerBoxes(u"o"_s, &texts);

    w.Files().OpenFiles({ slow });
    ASSERT_TRUE(pumpUntil([&] { return progressDialog() != nullptr; }));
    const auto buttons = progressDialog()->findChildren<QAbstractButton *>();
    ASSERT_EQ(buttons.size(), 1);
    buttons.front()->click();
    // Called before any events run, so the cancelled conversion is still ending while this one
    // starts.
    w.Files().OpenFiles({ page });
    EXPECT_TRUE(w.Files().IsConverting());
    // Waits for either a document or a message, so a failure reports which one came instead of
    // only timing out.
    ASSERT_TRUE(pumpUntil([&] { return w.Docs().DocCnt() == 1 || !texts.isEmpty(); }))
        << "the page opened after Cancel never came in";
    ASSERT_TRUE(texts.isEmpty()) << texts.join(u"\n"_s).toStdString();
    EXPECT_EQ(DocNames(w.Docs()), QStringList { fx.path(u"page.txt"_s) });
    EXPECT_EQ(w.GetEditor(0)->Text(), u"the page"_s);
    ASSERT_TRUE(pumpUntil([&] { return !w.Files().IsConverting(); }));
    EXPECT_FALSE(QFile::exists(fx.path(u"slow.txt"_s)));
}
