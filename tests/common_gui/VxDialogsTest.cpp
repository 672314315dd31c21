/*
 * Checks the message boxes, input query, and file and font dialogs. Each test arms whenModal with
 * a handler for the next modal window of a given type, then calls the function that opens it. The
 * handler reads what the dialog shows and answers it, and the test compares the return value and
 * outputs. Nested handlers answer a box raised inside another modal dialog, and whenReady waits
 * until a file dialog has listed its folder before typing into it.
 */
#include "VxDialogs.h"

#include "CaseName.h"
#include "VxMsgBox.h"
#include "WhenModal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sends only a key press, with no release, straight to the widget.
void pressKey(QWidget *widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Standard buttons are cast to push buttons so the tests can click them.
QPushButton *buttonOf(QMessageBox *box, QMessageBox::StandardButton which)
{
    return qobject_cast<QPushButton *>(box->button(which));
}

struct ConfirmCase
{
    const char *name;
    std::function<void(QMessageBox *)> answer;
    bool result;
};

class ConfirmAnswers : public ::testing::TestWithParam<ConfirmCase>
{
};

// Only the Ok button confirms. Return pressed at once does not, so Ok is not the box's default
// button.
TEST_P(ConfirmAnswers, OnlyOkConfirms)
{
    whenModal<QMessageBox>(GetParam().answer);
    EXPECT_EQ(MsgConfirm(u"Overwrite it?"_s), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmAnswers,
    ::testing::Values(
        ConfirmCase { "Escape", [](QMessageBox *box) { pressKey(box, Qt::Key_Escape); }, false },
        ConfirmCase { "EnterAtOnce", [](QMessageBox *box) { pressKey(box, Qt::Key_Return); },
                      false },
        ConfirmCase { "CloseBox", [](QMessageBox *box) { box->close(); }, false },
        ConfirmCase { "Ok", [](QMessageBox *box) { buttonOf(box, QMessageBox::Ok)->click(); },
                      true }),
    CaseName());

// Closing the box answers IDCANCEL, the No button answers IDNO, and Return answers IDYES, the
// default.
TEST(MsgBox, YesNoCancelAnswersAsTheSystemDoes)
{
    whenModal<QMessageBox>([](QMessageBox *box) { box->close(); });
    EXPECT_EQ(MsgYesNoCancel(u"Save?"_s), IDCANCEL);
    whenModal<QMessageBox>([](QMessageBox *box) { buttonOf(box, QMessageBox::No)->click(); });
    EXPECT_EQ(MsgYesNoCancel(u"Save?"_s), IDNO);
    whenModal<QMessageBox>([](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    EXPECT_EQ(MsgYesNoCancel(u"Save?"_s), IDYES);
}

// A box raised while a dialog runs modally takes that dialog as its parent, carries the program's
// title and shows the critical icon for an error. The outer handler accepts the dialog once the
// box has returned IDOK.
TEST(MsgBox, BelongsToTheActiveModalDialogAndCarriesTheTitle)
{
    QDialog dialog;
    QWidget *owner = nullptr;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal<QDialog>([&](QDialog *open) {
        whenModal<QMessageBox>([&](QMessageBox *box) {
            owner = box->parentWidget();
            caption = box->windowTitle();
            icon = box->icon();
            pressKey(box, Qt::Key_Return);
        });
        EXPECT_EQ(MsgError(u"Failed"_s), IDOK);
        open->accept();
    });
    dialog.exec();
    EXPECT_EQ(owner, &dialog);
    EXPECT_EQ(caption, u"Orvanta"_s);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(MsgBox, FormatFailurePassesToTheCaller)
{
    // A %d with no matching argument throws EFormatError to the caller. With a matching format,
    // the %s is replaced by the path in the box's text.
    EXPECT_THROW((void)MsgConfirmFmt(u"\"%s\" already exists. %d"_s, u"a"_s), EFormatError);
    whenModal<QMessageBox>([](QMessageBox *box) {
        EXPECT_EQ(box->text(), u"\"/tmp/a.wav\" already exists. Overwrite it?"_s);
        buttonOf(box, QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(MsgConfirmFmt(u"\"%s\" already exists. Overwrite it?"_s, u"/tmp/a.wav"_s));
}

struct InputCase
{
    const char *name;
    QString prompt;
    bool confirm;
};

class InputQuery : public ::testing::TestWithParam<InputCase>
{
};

// The edit starts with the old value selected; OK writes back "new" and Cancel leaves "old". The
// form is at least 320 pixels wide, and otherwise as wide as the prompt label's right edge plus
// its left margin, so a 120-letter prompt widens it.
TEST_P(InputQuery, LaysOutFromDialogUnitsAndReturnsTheEdit)
{
    const InputCase &c = GetParam();
    int clientWidth = 0;
    int labelRight = 0;
    int marginX = 0;
    whenModal<QDialog>([&](QDialog *form) {
        const auto *label = form->findChild<QLabel *>(u"Prompt"_s);
        clientWidth = form->width();
        marginX = label->x();
        labelRight = label->x() + label->width();
        auto *edit = form->findChild<QLineEdit *>(u"Edit"_s);
        EXPECT_EQ(edit->selectedText(), u"old"_s);
        edit->setText(u"new"_s);
        form->findChild<QPushButton *>(c.confirm ? u"OKButton"_s : u"CancelButton"_s)->click();
    });
    QString value = u"old"_s;
    EXPECT_EQ(InputQueryStr(c.prompt, value), c.confirm);
    EXPECT_EQ(value, c.confirm ? u"new"_s : u"old"_s);
    EXPECT_EQ(clientWidth, std::max(320, labelRight + marginX));
}

INSTANTIATE_TEST_SUITE_P(Prompts, InputQuery,
                         ::testing::Values(InputCase { "ShortOk", u"Name:"_s, true },
                                           InputCase { "ShortCancel", u"Name:"_s, false },
                                           InputCase { "Long", QString(120, u'W'), true }),
                         CaseName());

// Three folder levels of 90 letters each push the path past 260 characters, and the dialog must
// give it back whole. Each label and pattern pair in the "|"-separated string becomes one name
// filter.
TEST(FileDialogs, LongNamesComeBackWhole)
{
    QTemporaryDir dir;
    QString folder = dir.path();
    for (int i = 0; i < 3; ++i)
        folder += u'/' + QString(90, QChar(u'a' + i));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString fileName = folder + u"/speech.wav"_s;
    ASSERT_GT(fileName.size(), 260);
    QStringList filters;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        static_cast<QDialog *>(dialog)->accept();
    });
    ASSERT_TRUE(SaveFileDialog(fileName, QString(), u"wav"_s,
                               u"WAV Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3"_s, 1, QString()));
    EXPECT_EQ(fileName, folder + u"/speech.wav"_s);
    EXPECT_EQ(filters, (QStringList { u"WAV Files (*.wav)"_s, u"MP3 Files (*.mp3)"_s }));
}

TEST(FileDialogs, CancelIsNoFailure)
{
    QString fileName = u"/tmp/keep.txt"_s;
    QString error = u"stale"_s;
    // Cancelling returns false, keeps the file name and clears the stale error text, so a cancel
    // is not reported as a failure.
    whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_FALSE(SaveFileDialog(fileName, QString(), u"txt"_s, u"Text Files (*.txt)|*.txt"_s, 1,
                                QString(), &error));
    EXPECT_EQ(fileName, u"/tmp/keep.txt"_s);
    EXPECT_TRUE(error.isEmpty());
}

TEST(FileDialogs, OpenSeveralFilesReportsTheFilterChosen)
{
    QTemporaryDir dir;
    for (const QString &name : { u"a.txt"_s, u"b.htm"_s, u"noext"_s }) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList filters;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        // The last filter, All Files, is chosen. filterIndex counts from 1, so it comes back as 3.
        dialog->selectNameFilter(filters.last());
        // Names typed in select their rows once the folder has been read.
        auto *view = dialog->findChild<QAbstractItemView *>(u"listView"_s);
        whenReady([view] { return view->model()->rowCount(view->rootIndex()) >= 3; },
                  [dialog] {
                      dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)
                          ->setText(u"\"a.txt\" \"b.htm\""_s);
                      static_cast<QDialog *>(dialog)->accept();
                  },
                  "the file dialog to list the folder's three files", dialog);
    });
    QStringList files;
    int filterIndex = 1;
    ASSERT_TRUE(OpenFilesDialog(files, filterIndex, dir.path(),
                                u"Text Files(*.txt)|*.txt|Web Pages|*.htm;*.html|All Files|*.*"_s,
                                u"txt"_s, QString()));
    // A space is added between each label and its pattern. A label without a pattern gets its
    // pattern list, with ";" turned into spaces, and "*.*" becomes "*".
    EXPECT_EQ(filters,
              (QStringList { u"Text Files (*.txt)"_s, u"Web Pages (*.htm *.html)"_s,
                             u"All Files (*)"_s }));
    EXPECT_EQ(filterIndex, 3);
    files.sort();
    EXPECT_EQ(files, (QStringList { dir.filePath(u"a.txt"_s), dir.filePath(u"b.htm"_s) }));
}

struct TypedCase
{
    const char *name;
    QString typed;
    // The files opened, in the folder; none when the dialog stays open.
    QStringList opened;
    // The name the "not found" warning gives.
    QString warned;
    // The folder the dialog shows when it stays open.
    QString stayedIn;
};

class TypedNames : public ::testing::TestWithParam<TypedCase>
{
};

// The default extension is "txt", as for documents.
TEST_P(TypedNames, ExistingNameOpensAsTypedElseWithTheDefaultExtension)
{
    const TypedCase &c = GetParam();
    QTemporaryDir dir;
    for (const QString &name :
         { u"notes"_s, u"readme.txt"_s, u"a.txt"_s, u"both"_s, u"both.txt"_s }) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Five files and one folder make up the six entries the poll waits for.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub"_s));
    QString warning;
    QString folder;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        whenModal<QMessageBox>(
            [&](QMessageBox *box) {
                warning = box->text();
                box->accept();
            },
            dialog);
        // Typed as a user types, into the focused name box, once the folder has been read: the
        // rows of the names found are selected then, and those of the others are not.
        auto *view = dialog->findChild<QAbstractItemView *>(u"listView"_s);
        whenReady([view] { return view->model()->rowCount(view->rootIndex()) >= 6; },
                  [&, dialog] {
                      auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
                      QApplication::setActiveWindow(dialog);
                      edit->setFocus();
                      EXPECT_TRUE(edit->hasFocus());
                      edit->setText(c.typed);
                      static_cast<QDialog *>(dialog)->accept();
                      // A dialog still shown after accept did not take the name. Its folder is
                      // recorded, then it is rejected so the call returns.
                      if (dialog->isVisible()) {
                          folder = dialog->directory().absolutePath();
                          dialog->reject();
                      }
                  },
                  "the file dialog to list the folder's six entries", dialog);
    });
    QStringList files;
    // All files, so the poll above sees every row.
    int filterIndex = 2;
    const bool opened
        = OpenFilesDialog(files, filterIndex, dir.path(),
                          u"Text Files(*.txt)|*.txt|All Files|*.*"_s, u"txt"_s, QString());
    // The opened files are compared in the order typed, each list joined into one string.
    EXPECT_EQ(opened, !c.opened.isEmpty());
    if (opened) {
        QStringList expected;
        for (const QString &name : c.opened)
            expected.append(dir.filePath(name));
        EXPECT_EQ(files.join(u'|').toStdString(), expected.join(u'|').toStdString());
    }
    if (c.warned.isEmpty())
        EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    else
        EXPECT_TRUE(warning.startsWith(c.warned + u"\nFile not found."_s)) << warning.toStdString();
    EXPECT_EQ(folder.toStdString(),
              c.stayedIn.isEmpty() ? std::string()
                                   : QDir::cleanPath(dir.filePath(c.stayedIn)).toStdString());
}

// A name typed without an extension opens as typed if it exists, and otherwise gets "txt". When
// both "both" and "both.txt" exist, the name as typed wins. A quoted list resolves each name on
// its own. One missing name in a list brings the warning and keeps the dialog in the start folder.
// A folder name opens that folder instead of a file.
INSTANTIATE_TEST_SUITE_P(
    Typed, TypedNames,
    ::testing::Values(TypedCase { "AsTyped", u"notes"_s, { u"notes"_s }, {}, {} },
                      TypedCase { "WithTheExtension", u"readme"_s, { u"readme.txt"_s }, {}, {} },
                      TypedCase { "AsTypedBeforeTheExtension", u"both"_s, { u"both"_s }, {}, {} },
                      TypedCase { "List",
                                  u"\"notes\" \"a.txt\" \"readme\""_s,
                                  { u"notes"_s, u"a.txt"_s, u"readme.txt"_s },
                                  {},
                                  {} },
                      TypedCase {
                          "MissingInAList", u"\"a.txt\" \"missing\""_s, {}, u"missing"_s, u"."_s },
                      TypedCase { "Folder", u"sub"_s, {}, {}, u"sub"_s }),
    CaseName());

// Rejecting leaves the font at 10 points even though the dialog showed 23, and accepting takes 23.
TEST(FontDialog, TakesTheChosenFontOnlyOnOk)
{
    QFont font(u"Sans"_s, 10);
    whenModal<QFontDialog>([](QFontDialog *dialog) {
        QFont chosen = dialog->currentFont();
        chosen.setPointSize(23);
        dialog->setCurrentFont(chosen);
        dialog->reject();
    });
    EXPECT_FALSE(SelectFontDialog(font));
    EXPECT_EQ(font.pointSize(), 10);
    whenModal<QFontDialog>([](QFontDialog *dialog) {
        QFont chosen = dialog->currentFont();
        chosen.setPointSize(23);
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    EXPECT_TRUE(SelectFontDialog(font));
    EXPECT_EQ(font.pointSize(), 23);
}

} // namespace
