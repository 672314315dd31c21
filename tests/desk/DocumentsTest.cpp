#include "CaseName.h"
#include "DeskFixture.h"
#include "EventPump.h"
#include "FormMini.h"
#include "SpeakSupport.h"
#include "VxApp.h"
#include "VxMemo.h"
#include "VxPageControl.h"
#include "VxTabStrip.h"
#include "WhenModal.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QStringEncoder>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void typeInto(TfrmMain &Window, int Doc, const QString &Text)
{
    TMemo *editor = Window.GetEditor(Doc);
    editor->insertAt(editor->textLength(), Text);
}

QString editorText(TfrmMain &Window, int Doc)
{
    return Window.GetEditor(Doc)->Text();
}

} // namespace

TEST(Documents, NewNumbersUntitledAndCaptionsFollowTheActiveTab)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({});
    w.actFileNew->trigger();
    w.actFileNew->trigger();
    EXPECT_EQ(DocNames(w.Docs()), (QStringList { u"Untitled1"_s, u"Untitled2"_s }));
    EXPECT_EQ(w.Docs().DocIdx(), 1);
    EXPECT_TRUE(w.Docs().IsUntitled(1));
    EXPECT_EQ(w.windowTitle(), AppTitle() + u" - [Untitled2]"_s);
    w.actFileCloseAll->trigger();
    EXPECT_EQ(w.Docs().DocCnt(), 0);
    EXPECT_EQ(w.windowTitle(), AppTitle());
}

TEST(Documents, TypingMarksTheTabModifiedLoadingDoesNot)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "first line\r\nsecond line\r\n");
    TfrmMain &w = fx.open({ a });
    EXPECT_EQ(editorText(w, 0), u"first line\nsecond line"_s);
    EXPECT_FALSE(w.Docs().IsMdf(0));
    EXPECT_EQ(w.TabImage(0), 0);
    typeInto(w, 0, u"!"_s);
    EXPECT_TRUE(w.Docs().IsMdf(0));
    EXPECT_EQ(w.TabImage(0), 1);
    w.GetEditor(0)->undo();
    EXPECT_FALSE(w.Docs().IsMdf(0));
    EXPECT_EQ(w.TabImage(0), 0);
}

TEST(Documents, AFileThatCannotBeReadOpensNoTabAndTellsTheUser)
{
    DeskFixture fx;
    const QString good = fx.writeFile(u"good.txt"_s, "text");
    QDir(fx.path({})).mkdir(u"folder.txt"_s);
    const QString folder = fx.path(u"folder.txt"_s);
    // A pipe would block a reader for ever.
    const QString pipe = fx.path(u"pipe.txt"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QStringList texts;
    fx.answerBoxes(u"oo"_s, &texts);
    TfrmMain &w = fx.open({ folder, good, pipe });
    EXPECT_EQ(DocNames(w.Docs()), QStringList { good });
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(u"Can not open \"%1\"!"_s.arg(folder)))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(u"Can not open \"%1\"!"_s.arg(pipe))) << texts[1].toStdString();
    // A listed file that no longer exists still opens, empty, under its name.
    EXPECT_TRUE(w.Files().AddDoc(fx.path(u"gone.txt"_s)));
}

TEST(Documents, OpeningAnOpenFileActivatesItInsteadOfAddingATab)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    const QString b = fx.writeFile(u"b.txt"_s, "b");
    const QString c = fx.writeFile(u"c.txt"_s, "c");
    TfrmMain &w = fx.open({ a });
    w.Files().OpenFiles({ b, a, c });
    EXPECT_EQ(DocNames(w.Docs()), (QStringList { a, b, c }));
    EXPECT_EQ(w.Docs().DocIdx(), 0);
    // File names are case-sensitive: a name that differs in case is another file.
    const QString d = fx.writeFile(u"A.txt"_s, "d");
    w.Files().OpenFiles({ d });
    EXPECT_EQ(DocNames(w.Docs()), (QStringList { a, b, c, d }));
    EXPECT_EQ(w.Docs().DocIdx(), 3);
}

TEST(Documents, ConvertedDocumentsGetAFreeNameInTheDocumentsFolder)
{
    DeskFixture fx;
    QDir(fx.path({})).mkdir(u"docs"_s);
    SetOptStr(u"edtDocDir"_s, fx.path(u"docs"_s));
    fx.writeFile(u"docs/Report.txt"_s, "older");
    const QString html
        = fx.writeFile(u"Report.html"_s, "<html><body><p>Hello from the page</p></body></html>");
    TfrmMain &w = fx.open({});
    w.Files().OpenFiles({ html });
    ASSERT_TRUE(pumpUntil([&] { return !w.Files().IsConverting(); }));
    ASSERT_EQ(w.Docs().DocCnt(), 1);
    EXPECT_EQ(w.Docs().FileName(0), fx.path(u"docs/Report (2).txt"_s));
    EXPECT_TRUE(editorText(w, 0).contains(u"Hello from the page"_s));
    EXPECT_EQ(fx.readFile(u"docs/Report.txt"_s), "older");
}

// A mail whose sender nests tens of thousands of address groups opens as its text, and the
// unsaved document beside it stays as it was.
TEST(Documents, AMailOfDeeplyNestedAddressGroupsOpensAsItsText)
{
    DeskFixture fx;
    SetOptStr(u"edtDocDir"_s, fx.path({}));
    const QByteArray groups = QByteArray("g:").repeated(42000) + QByteArray(";").repeated(42000);
    const QString mail = fx.writeFile(
        u"groups.eml"_s, "From: " + groups + "\r\nSubject: Nested\r\n\r\nThe body is read.\r\n");
    TfrmMain &w = fx.open({});
    w.actFileNew->trigger();
    typeInto(w, 0, u"unsaved words"_s);
    w.Files().OpenFiles({ mail });
    ASSERT_TRUE(pumpUntil([&] { return !w.Files().IsConverting(); }));
    ASSERT_EQ(w.Docs().DocCnt(), 2);
    EXPECT_TRUE(editorText(w, 1).contains(u"The body is read."_s))
        << editorText(w, 1).toStdString();
    EXPECT_TRUE(editorText(w, 1).contains(u"Subject: Nested"_s));
    EXPECT_EQ(editorText(w, 0), u"unsaved words"_s);
    EXPECT_TRUE(w.Docs().IsMdf(0));
}

TEST(Documents, DroppedFilesAddOnlyTextFilesNotOpenYet)
{
    DeskFixture fx;
    const QString c = fx.writeFile(u"c.txt"_s, "c");
    const QString a = fx.writeFile(u"a.TXT"_s, "a");
    const QString b = fx.writeFile(u"b.rtf"_s, "{\\rtf1 b}");
    TfrmMain &w = fx.open({ c });
    w.Files().DropFiles({ a, b, c });
    EXPECT_EQ(DocNames(w.Docs()), (QStringList { c, a }));
    EXPECT_EQ(w.Docs().DocIdx(), 1);
}

TEST(Documents, TabDragKeepsTheListInTabOrderAndTheStoredOrderFollows)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    const QString b = fx.writeFile(u"b.txt"_s, "b");
    const QString c = fx.writeFile(u"c.txt"_s, "c");
    TfrmMain &w = fx.open({ a, b, c });
    // The page control raises the drop before it moves the page.
    w.pcMainOnTabDrop(2, 0);
    w.pcMain->tabBar()->moveTab(2, 0);
    EXPECT_EQ(DocNames(w.Docs()), (QStringList { c, a, b }));
    EXPECT_EQ(editorText(w, 0), u"c"_s);
    fx.destroyWindow();
    QStringList stored;
    AppConfig->ReadStrings(u"Documents"_s, &stored);
    EXPECT_EQ(stored, (QStringList { c, a, b }));
}

struct TStoreCase
{
    const char *name;
    int docIdx; // stored before the start
    int activeAtExit; // -1 keeps what the start chose
    bool untitledMiddle;
    int expectedStart;
    int expectedStored;
};

class StoredIndex : public ::testing::TestWithParam<TStoreCase>
{
};

TEST_P(StoredIndex, ClampedAtStartAndCountedWithoutUntitledAtExit)
{
    const TStoreCase &c = GetParam();
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    const QString b = fx.writeFile(u"b.txt"_s, "b");
    TfrmMain &w = fx.open({ a, b }, c.docIdx);
    EXPECT_EQ(w.Docs().DocIdx(), c.expectedStart);
    if (c.untitledMiddle) {
        w.actFileNew->trigger();
        w.pcMainOnTabDrop(2, 1);
        w.pcMain->tabBar()->moveTab(2, 1);
    }
    if (c.activeAtExit >= 0)
        w.pcMain->setCurrentIndex(c.activeAtExit);
    fx.destroyWindow();
    QStringList stored;
    AppConfig->ReadStrings(u"Documents"_s, &stored);
    EXPECT_EQ(stored, (QStringList { a, b }));
    EXPECT_EQ(AppConfig->GetInt(u"DocIdx"_s, -5, u"Numbers"_s), c.expectedStored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredIndex,
    ::testing::Values(TStoreCase { "InRange", 1, -1, false, 1, 1 },
                      TStoreCase { "TooLargeSelectsTheLast", 9, -1, false, 1, 1 },
                      TStoreCase { "NegativeSelectsTheFirst", -3, -1, false, 0, 0 },
                      TStoreCase { "ActiveUntitledStoresTheNextDocument", 0, 1, true, 0, 1 },
                      TStoreCase { "UntitledBeforeTheActiveOneIsNotCounted", 0, 2, true, 0, 1 }),
    CaseName());

namespace {

// Stored documents, each a file holding "text N".
QStringList writeDocs(DeskFixture &Fx, int Count)
{
    QStringList files;
    for (int i = 0; i < Count; ++i)
        files.append(Fx.writeFile(u"d%1.txt"_s.arg(i), "text " + QByteArray::number(i)));
    return files;
}

bool Loaded(const TfrmMain &W)
{
    return !W.Files().IsLoadingDocs();
}

} // namespace

// Hundreds of stored documents: the window is built with the first of them and the rest come
// in from the event loop, in order and each with its text; the stored current one becomes
// current when it arrives.
TEST(Documents, ManyStoredDocumentsComeInAfterTheWindowInOrder)
{
    DeskFixture fx;
    const QStringList files = writeDocs(fx, 300);
    TfrmMain &w = fx.open(files, 250);
    EXPECT_FALSE(Loaded(w));
    EXPECT_LT(w.Docs().DocCnt(), 250);
    EXPECT_EQ(w.Docs().DocIdx(), 0);
    ASSERT_TRUE(pumpUntil([&w] { return Loaded(w); }));
    EXPECT_EQ(DocNames(w.Docs()), files);
    EXPECT_EQ(w.pcMain->count(), 300);
    EXPECT_EQ(w.Docs().DocIdx(), 250);
    EXPECT_EQ(w.pcMain->currentIndex(), 250);
    EXPECT_EQ(editorText(w, 299), u"text 299"_s);
    EXPECT_EQ(w.pcMain->tabText(299), u"d299"_s);
    EXPECT_FALSE(w.Docs().HasMdf());
}

// The stored documents come in slices that end when their time is up, however long the window
// takes over its own events between two of them (with thousands of tabs that once grew, and the
// slices with it); the window's events are handled between slices.
TEST(Documents, StoredDocumentsComeInSlicesBoundedByTime)
{
    DeskFixture fx;
    const QStringList files = writeDocs(fx, 300);
    TfrmMain &w = fx.open(files);
    ASSERT_FALSE(Loaded(w));
    // Each document takes a millisecond to come in; the window, a slow 200 ms over the events
    // it is sent while a slice runs, of which it is sent one as each slice begins.
    qint64 now = 0;
    w.Files().SetLoadClock([&now] { return now; });
    QObject context;
    std::vector<int> slices;
    int before = w.Docs().DocCnt();
    bool sent = false;
    QObject::connect(&w.Docs(), &TDeskDocuments::docAdded, &context, [&] {
        ++now;
        if (sent)
            return;
        sent = true;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                sent = false;
                now += 200;
                slices.push_back(w.Docs().DocCnt() - before);
                before = w.Docs().DocCnt();
            },
            Qt::QueuedConnection);
    });
    ASSERT_TRUE(pumpUntil([&] { return Loaded(w) && !sent; }));
    EXPECT_EQ(DocNames(w.Docs()), files);
    EXPECT_GT(slices.size(), 1U);
    // Half the tenth of a second a window may take to answer, at most.
    for (const int slice : slices)
        EXPECT_LE(slice, 50);
}

// A file the user opens while the stored documents come in is not opened twice.
TEST(Documents, AStoredDocumentOpenedWhileLoadingComesOnce)
{
    DeskFixture fx;
    const QStringList files = writeDocs(fx, 300);
    TfrmMain &w = fx.open(files);
    ASSERT_FALSE(Loaded(w));
    w.Files().OpenFiles({ files.at(299) });
    const int opened = w.Docs().DocIdx();
    EXPECT_EQ(w.Docs().FileName(opened), files.at(299));
    ASSERT_TRUE(pumpUntil([&w] { return Loaded(w); }));
    EXPECT_EQ(w.Docs().DocCnt(), 300);
    EXPECT_EQ(w.Docs().DocIndexOf(files.at(299)), opened);
    // The user's choice stays current.
    EXPECT_EQ(w.Docs().DocIdx(), opened);
}

struct TLoadingCloseCase
{
    const char *name;
    bool pickFirstTab; // the user picks tab 1 before anything more comes in
    int slices; // rounds of the event loop before the window goes
    int expectedStored;
};

class CloseWhileLoading : public ::testing::TestWithParam<TLoadingCloseCase>
{
};

// The window goes while stored documents still come in: every one of them is stored again,
// in order, with the current one.
TEST_P(CloseWhileLoading, StoresEveryDocumentStillToCome)
{
    const TLoadingCloseCase &c = GetParam();
    DeskFixture fx;
    const QStringList files = writeDocs(fx, 300);
    TfrmMain &w = fx.open(files, 250);
    ASSERT_FALSE(Loaded(w));
    if (c.pickFirstTab)
        w.pcMain->setCurrentIndex(1);
    for (int i = 0; i < c.slices; ++i)
        QCoreApplication::processEvents();
    fx.destroyWindow();
    QStringList stored;
    AppConfig->ReadStrings(u"Documents"_s, &stored);
    EXPECT_EQ(stored, files);
    EXPECT_EQ(AppConfig->GetInt(u"DocIdx"_s, -5, u"Numbers"_s), c.expectedStored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseWhileLoading,
    ::testing::Values(TLoadingCloseCase { "AtOnce", false, 0, 250 },
                      TLoadingCloseCase { "AfterASlice", false, 1, 250 },
                      TLoadingCloseCase { "AfterTheUserPickedATab", true, 0, 1 },
                      TLoadingCloseCase { "AfterTheUserPickedATabAndASlice", true, 1, 1 }),
    CaseName());

// Close All while stored documents come in closes those still to come too.
TEST(Documents, CloseAllWhileLoadingClosesThoseStillToCome)
{
    DeskFixture fx;
    TfrmMain &w = fx.open(writeDocs(fx, 300));
    ASSERT_FALSE(Loaded(w));
    w.actFileCloseAll->trigger();
    EXPECT_TRUE(Loaded(w));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Docs().DocCnt(), 0);
    fx.destroyWindow();
    QStringList stored;
    AppConfig->ReadStrings(u"Documents"_s, &stored);
    EXPECT_EQ(stored, QStringList());
}

TEST(Documents, MiddleClickIsRefusedOnTheDocumentBeingRead)
{
    SpeakFixture fx;
    const QString speech = u"A sentence that takes a while to say. "_s.repeated(20);
    TfrmMain &w
        = fx.openTexts({ u"a.txt"_s, u"b.txt"_s, u"c.txt"_s }, { u"a"_s, speech, u"c"_s }, 1);
    const QString b = fx.path(u"b.txt"_s);
    ASSERT_TRUE(fx.selectVoice(sapi5));
    w.actSpchTTS->trigger();
    ASSERT_EQ(w.Session().SpokenDoc(), 1);
    w.pcMainOnTabMClick(1);
    EXPECT_EQ(w.Docs().DocCnt(), 3);
    // Another tab closes, and the read document keeps its identity.
    w.pcMainOnTabMClick(0);
    EXPECT_EQ(DocNames(w.Docs()), (QStringList { b, fx.path(u"c.txt"_s) }));
    EXPECT_EQ(w.Session().SpokenDoc(), 0);
    EXPECT_EQ(w.TabImage(0), 2);
    w.actSpchStop->trigger();
}

struct TEncodingCase
{
    const char *name;
    QByteArray before;
    QByteArray after;
};

class Encodings : public ::testing::TestWithParam<TEncodingCase>
{
};

TEST_P(Encodings, SavedInTheEncodingItWasLoadedWith)
{
    DeskFixture fx;
    const QString file = fx.writeFile(u"doc.txt"_s, GetParam().before);
    TfrmMain &w = fx.open({ file });
    typeInto(w, 0, u"\u00e9"_s);
    ASSERT_TRUE(w.Files().DoSave(0));
    EXPECT_EQ(fx.readFile(file), GetParam().after);
    EXPECT_FALSE(w.Docs().IsMdf(0));
    EXPECT_EQ(w.TabImage(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Marks, Encodings,
                         ::testing::Values(TEncodingCase { "Utf8", QByteArray("a\r\nb"),
                                                           QByteArray("a\r\nb\xC3\xA9") },
                                           TEncodingCase { "Utf8Mark",
                                                           QByteArray("\xEF\xBB\xBF"
                                                                      "a\r\nb"),
                                                           QByteArray("\xEF\xBB\xBF"
                                                                      "a\r\nb\xC3\xA9") },
                                           TEncodingCase { "Utf16LE",
                                                           QByteArray("\xFF\xFE"
                                                                      "a\0\n\0b\0",
                                                                      8),
                                                           QByteArray("\xFF\xFE"
                                                                      "a\0\n\0b\0\xE9\0",
                                                                      10) },
                                           TEncodingCase { "Utf16BE",
                                                           QByteArray("\xFE\xFF"
                                                                      "\0a\0\n\0b",
                                                                      8),
                                                           QByteArray("\xFE\xFF"
                                                                      "\0a\0\n\0b\0\xE9",
                                                                      10) }),
                         CaseName());

struct TExactCase
{
    const char *name;
    QStringConverter::Encoding encoding;
    bool mark;
    QString file;
    QString saved;
};

class ExactText : public ::testing::TestWithParam<TExactCase>
{
};

// Non-breaking spaces, line and paragraph separators and tabs are the user's text: a document
// opened, edited and saved keeps every one of them, and only its line breaks take the saved CR LF
// form.
TEST_P(ExactText, OpenedEditedAndSavedKeepsEveryCharacter)
{
    const TExactCase &c = GetParam();
    auto encode = [&c](const QString &Text) {
        QStringEncoder encoder(c.encoding,
                               c.mark ? QStringConverter::Flag::WriteBom
                                      : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(Text));
    };
    DeskFixture fx;
    const QString file = fx.writeFile(u"doc.txt"_s, encode(c.file));
    TfrmMain &w = fx.open({ file });
    TMemo *editor = w.GetEditor(0);
    editor->SetSelStart(2);
    QTest::keyClick(editor, Qt::Key_X);
    QTest::keyClick(editor, Qt::Key_Backspace);
    ASSERT_TRUE(w.Docs().IsMdf(0));
    w.actFileSave->trigger();
    EXPECT_FALSE(w.Docs().IsMdf(0));
    EXPECT_EQ(fx.readFile(file), encode(c.saved));
}

const QString ExactCrLf = u"Caf\u00e9\u00a0au lait\tcold\u2028next line\r\n"
                          u"\tindented\u00a0\u00a0twice\u2029paragraph\r\n\r\n\u2028\tlast\r\n"_s;

INSTANTIATE_TEST_SUITE_P(
    Files, ExactText,
    ::testing::Values(
        TExactCase { "Utf8", QStringConverter::Utf8, false, ExactCrLf, ExactCrLf },
        TExactCase { "Utf8Mark", QStringConverter::Utf8, true, ExactCrLf, ExactCrLf },
        TExactCase { "Utf16LE", QStringConverter::Utf16LE, true, ExactCrLf, ExactCrLf },
        TExactCase { "Utf16BE", QStringConverter::Utf16BE, true, ExactCrLf, ExactCrLf },
        TExactCase { "LfKept", QStringConverter::Utf8, false, u"a\u00a0b\tc\u2028d\ne\n"_s,
                     u"a\u00a0b\tc\u2028d\ne\n"_s },
        TExactCase { "CrKeptWithoutFinalBreak", QStringConverter::Utf8, false, u"a\rb\r\rc"_s,
                     u"a\rb\r\rc"_s },
        TExactCase { "OneEmptyLine", QStringConverter::Utf8, false, u"\r\n"_s, u"\r\n"_s }),
    CaseName());

// A file dropped on a document's editor reaches the window, which opens it, instead of its
// name being typed into the text.
TEST(Documents, AFileDroppedOnAnEditorOpensAsADocument)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "first");
    const QString b = fx.writeFile(u"b.txt"_s, "second");
    TfrmMain &w = fx.open({ a });
    w.resize(600, 400);
    w.show();
    TMemo *editor = w.GetEditor(0);
    QWindow *window = w.windowHandle();
    ASSERT_TRUE(window);
    const QPoint at = editor->viewport()->mapTo(&w, editor->viewport()->rect().center());
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(b) });
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    EXPECT_EQ(DocNames(w.Docs()), (QStringList { a, b }));
    EXPECT_EQ(editorText(w, 0), u"first"_s);
    EXPECT_FALSE(w.Docs().IsMdf(0));
}

struct TLineBreakCase
{
    const char *name;
    QByteArray file;
    QString text;
};

class LineBreaks : public ::testing::TestWithParam<TLineBreakCase>
{
};

TEST_P(LineBreaks, EveryKindBecomesOneEditorLineBreak)
{
    DeskFixture fx;
    const QString file = fx.writeFile(u"doc.txt"_s, GetParam().file);
    TfrmMain &w = fx.open({ file });
    EXPECT_EQ(editorText(w, 0), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineBreaks,
    ::testing::Values(TLineBreakCase { "CrLf", "a\r\nb\r\n", u"a\nb"_s },
                      TLineBreakCase { "Lf", "a\nb\n", u"a\nb"_s },
                      TLineBreakCase { "LoneCr", "a\rb", u"a\nb"_s },
                      TLineBreakCase { "EmptyLinesKept", "a\r\n\r\n\r\nb\r\n\r\n",
                                       u"a\n\n\nb\n"_s },
                      TLineBreakCase { "NotUtf8ReadAsLatin1", "caf\xE9\r\n", u"caf\u00e9"_s },
                      TLineBreakCase { "Empty", "", QString() }),
    CaseName());

struct TShownNameCase
{
    const char *name;
    QString file;
    QString shown;
};

class ShownNames : public ::testing::TestWithParam<TShownNameCase>
{
};

// A document's name is shown as it stands, in its tab (as a screen reader hears it too), in the
// floating bar and in the window's caption, also after Save As: an "&" in it marks no key.
TEST_P(ShownNames, ShowAmpersandsAsTheyStand)
{
    const TShownNameCase &c = GetParam();
    DeskFixture fx;
    const QString file = fx.writeFile(c.file, "x");
    TfrmMain &w = fx.open({ file });
    ShowMini();
    ASSERT_NE(frmMini, nullptr);
    const auto shownTab = [&w] {
        QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(w.pcMain->tabBar());
        return strip && strip->childCount() == 1 ? strip->child(0)->text(QAccessible::Name)
                                                 : QString();
    };
    EXPECT_EQ(shownTab(), c.shown);
    EXPECT_EQ(frmMini->windowTitle(), c.shown);
    EXPECT_EQ(w.windowTitle(), AppTitle() + u" - ["_s + file + u']');

    const QString renamed = fx.path(u"copy "_s + c.file);
    fx.chooseInFileDialog(renamed);
    w.actFileSaveAs->trigger();
    ASSERT_EQ(w.Docs().FileName(0), renamed);
    EXPECT_EQ(shownTab(), u"copy "_s + c.shown);
    EXPECT_EQ(frmMini->windowTitle(), u"copy "_s + c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownNames,
    ::testing::Values(TShownNameCase { "OneAmpersand", u"R&D notes.txt"_s, u"R&D notes"_s },
                      TShownNameCase { "TwoAmpersands", u"Q&&A.txt"_s, u"Q&&A"_s },
                      TShownNameCase { "AmpersandAtTheEnd", u"Tom&.txt"_s, u"Tom&"_s },
                      TShownNameCase { "AmpersandFirst", u"&Lead.txt"_s, u"&Lead"_s }),
    CaseName());

// A name that looks like markup is shown, and read to a screen reader, as it stands in the save
// question.
TEST(Documents, ANameLikeMarkupIsAskedAboutAsItStands)
{
    DeskFixture fx;
    const QString file = fx.writeFile(u"<b>draft.txt"_s, "x");
    TfrmMain &w = fx.open({ file });
    typeInto(w, 0, u"y"_s);
    QString heard;
    whenModal<QMessageBox>(
        [&heard](QMessageBox *Box) {
            if (auto *label = Box->findChild<QLabel *>(u"qt_msgbox_label"_s))
                heard = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            Box->button(QMessageBox::Cancel)->click();
        },
        fx.window.get());
    w.actFileClose->trigger();
    EXPECT_EQ(heard, u"Save changes to <b>draft.txt?"_s);
    EXPECT_EQ(w.Docs().DocCnt(), 1);
}
