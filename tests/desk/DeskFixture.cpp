#include "DeskFixture.h"

#include "DefaultDocuments.h"
#include "VxApp.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

DeskFixture::DeskFixture()
{
    QString error;
    if (!InitCommonLibrary(m_dir.path(), &error))
        ADD_FAILURE() << error.toStdString();
}

DeskFixture::~DeskFixture()
{
    destroyWindow();
    FinalizeCommonLibrary();
}

TfrmMain &DeskFixture::open(const QStringList &Docs, int DocIdx)
{
    // An empty section would be seeded with the samples on a first run.
    AppConfig->WriteStrings(DocumentsSection.toString(),
                            Docs.isEmpty() ? QStringList { u"-"_s } : Docs);
    AppConfig->SetInt(u"DocIdx"_s, DocIdx, u"Numbers"_s);
    window = std::make_unique<TfrmMain>();
    if (Docs.isEmpty())
        window->DelDoc(0);
    return *window;
}

void DeskFixture::destroyWindow()
{
    window.reset();
}

QString DeskFixture::writeFile(const QString &Name, const QByteArray &Bytes) const
{
    QFile file(path(Name));
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size())
        ADD_FAILURE() << "cannot write " << Name.toStdString();
    return file.fileName();
}

QByteArray DeskFixture::readFile(const QString &Name) const
{
    QFile file(Name.startsWith(u'/') ? Name : path(Name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void answerBoxes(const QString &Keys, QStringList *Texts)
{
    if (Keys.isEmpty())
        return;
    whenModal<QMessageBox>([Keys, Texts](QMessageBox *box) {
        if (Texts)
            Texts->append(box->text());
        const QChar key = Keys.front();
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
        const QMessageBox::StandardButton which = key == u'y' ? QMessageBox::Yes
            : key == u'n'                                     ? QMessageBox::No
            : key == u'o'                                     ? QMessageBox::Ok
                                                              : QMessageBox::Cancel;
        if (QAbstractButton *button = box->button(which))
            button->click();
        else
            ADD_FAILURE() << "no button for " << key.toLatin1();
    });
}

void typeText(TMemo *Editor, const QString &Text)
{
    QTextCursor cursor = Editor->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.insertText(Text);
}

void cancelFileDialog()
{
    whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
}

void chooseInFileDialog(const QString &FileName)
{
    whenModal<QFileDialog>([FileName](QFileDialog *dialog) {
        dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(FileName);
        static_cast<QDialog *>(dialog)->accept();
    });
}
