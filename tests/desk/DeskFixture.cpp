/*
 * Builds a temporary program folder with the common library started over it, points the user's
 * documents folder at a private empty folder, and creates the main window from a stored document
 * list. Waits for message boxes and file dialogs hang off m_waits, so they live only as long as
 * the fixture. The destructor drops those waits, then the window, then the library, in that order.
 */
#include "DeskFixture.h"

#include "DefaultDocuments.h"
#include "FileBytes.h"
#include "VxApp.h"
#include "VxRegistry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

DeskFixture::DeskFixture()
{
    QString error;
    if (!InitCommonLibrary(m_dir.path(), &error))
        ADD_FAILURE() << error.toStdString();
    // File dialogs open there, never in the home folder of whoever runs the tests.
    RegWriteStr(u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"_s,
                u"Personal"_s, m_documents.path());
}

DeskFixture::~DeskFixture()
{
    // The waits go first, so no dialog handler can run while the window is torn down; the window
    // then goes before the library is finalized, since destroying it writes its state to the
    // store.
    m_waits.reset();
    destroyWindow();
    FinalizeCommonLibrary();
}

TfrmMain &DeskFixture::open(const QStringList &Docs, int DocIdx)
{
    // An empty section would be seeded with the samples on a first run.
    AppConfig->WriteStrings(DocumentsSection.toString(),
                            Docs.isEmpty() ? QStringList { u"-"_s } : Docs);
    AppConfig->SetInt(u"DocIdx"_s, DocIdx, u"Numbers"_s);
    // The window reads the document list and the DocIdx number while it is built, so both are
    // written before it.
    window = std::make_unique<TfrmMain>();
    // The placeholder entry leaves one document open, removed here so the window starts with none.
    if (Docs.isEmpty())
        window->Docs().DelDoc(0);
    return *window;
}

void DeskFixture::destroyWindow()
{
    window.reset();
}

QString DeskFixture::writeFile(const QString &Name, const QByteArray &Bytes) const
{
    const QString file = path(Name);
    if (!writeFileBytes(file, Bytes))
        ADD_FAILURE() << "cannot write " << Name.toStdString();
    return file;
}

QByteArray DeskFixture::readFile(const QString &Name) const
{
    // A name starting with '/' is taken as a full path; any other is looked up in the program
    // folder.
    return readFileBytes(Name.startsWith(u'/') ? Name : path(Name));
}

void DeskFixture::answerBoxes(const QString &Keys, QStringList *Texts)
{
    if (Keys.isEmpty())
        return;
    whenModal<QMessageBox>(
        [this, Keys, Texts](QMessageBox *box) {
            if (Texts)
                Texts->append(box->text());
            const QChar key = Keys.front();
            // The wait for the remaining keys is set up before this box is answered, so a box that
            // the answer opens takes the next key: "oo" answers two boxes in turn.
            answerBoxes(Keys.mid(1), Texts);
            // SHIFT is up unless the answer holds it.
            QKeyEvent noShift(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
            QApplication::sendEvent(box, &noShift);
            if (key.isUpper()) {
                // The button's mnemonic with SHIFT held, as a user repeating an answer types it.
                QKeyEvent press(QEvent::KeyPress, key.unicode(), Qt::ShiftModifier, QString(key));
                QApplication::sendEvent(box, &press);
                return;
            }
            // Any other lowercase key, 'c' among them, clicks Cancel.
            const QMessageBox::StandardButton which = key == u'y' ? QMessageBox::Yes
                : key == u'n'                                     ? QMessageBox::No
                : key == u'o'                                     ? QMessageBox::Ok
                                                                  : QMessageBox::Cancel;
            if (QAbstractButton *button = box->button(which))
                button->click();
            else
                ADD_FAILURE() << "no button for " << key.toLatin1();
        },
        m_waits.get());
}

void DeskFixture::cancelFileDialog()
{
    cancelFileDialogOf(m_waits.get());
}

void DeskFixture::chooseInFileDialog(const QString &FileName)
{
    chooseInFileDialogOf(FileName, m_waits.get());
}

void typeText(TMemo *Editor, const QString &Text)
{
    // Replacing the whole selection goes through the editor as an edit, unlike setting the text
    // outright.
    Editor->selectAll();
    Editor->SetSelText(Text);
}

QStringList DocNames(const TDeskDocuments &Docs)
{
    QStringList names;
    for (int i = 0; i < Docs.DocCnt(); ++i)
        names.append(Docs.FileName(i));
    return names;
}
