#include "VxEditCommands.h"

#include "VxDialogs.h"
#include "VxMemo.h"
#include "VxMsgBox.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Selects the next What from the selection on, or else the first from the top; a failed
// search leaves the user's place and says so.
bool FindNext(TMemo *Memo, const QString &What)
{
    if (What.isEmpty() || Memo->find(What))
        return !What.isEmpty();
    const int anchor = Memo->anchorPosition();
    const int caret = Memo->caretPosition();
    Memo->SetSelStart(0);
    if (Memo->find(What))
        return true;
    Memo->setCaretPosition(anchor);
    Memo->setCaretPosition(caret, true);
    MsgInfo(u"Cannot find \"%1\""_s.arg(What), MB_OK | MB_ICONINFORMATION);
    return false;
}

void FindInMemo(TMemo *Memo)
{
    QString what = Memo->SelText();
    if (InputQueryStr(u"Find what:"_s, what))
        FindNext(Memo, what);
}

// Replaces every What in the text, each found as Find finds it; the number replaced.
int ReplaceAll(TMemo *Memo, const QString &What, const QString &With)
{
    int count = 0;
    Memo->SetSelStart(0);
    // Each search starts after the text just put in, so a replacement holding What is never
    // searched again.
    while (Memo->find(What)) {
        Memo->SetSelText(With);
        ++count;
    }
    return count;
}

// The replace box: Find Next and Replace step through the text and keep the box open; Replace
// All changes the whole text and closes it.
void ReplaceInMemo(TMemo *Memo)
{
    if (Memo->isReadOnly())
        return;
    QDialog box(Memo->window());
    box.setObjectName(u"ReplaceDialog"_s);
    box.setWindowTitle(u"Replace"_s);
    auto *what = new QLineEdit(Memo->SelText(), &box);
    what->setObjectName(u"Edit"_s);
    auto *with = new QLineEdit(&box);
    with->setObjectName(u"ReplaceEdit"_s);
    auto *fields = new QFormLayout;
    fields->addRow(u"Fi&nd what:"_s, what);
    fields->addRow(u"Re&place with:"_s, with);
    auto *buttons = new QVBoxLayout;
    const auto button = [&box, buttons](const QString &Name, const QString &Caption) {
        auto *b = new QPushButton(Caption, &box);
        b->setObjectName(Name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *findNext = button(u"btnFindNext"_s, u"&Find Next"_s);
    findNext->setDefault(true);
    QPushButton *replace = button(u"btnReplace"_s, u"&Replace"_s);
    QPushButton *replaceAll = button(u"btnReplaceAll"_s, u"Replace &All"_s);
    QPushButton *cancel = button(u"btnCancel"_s, u"Cancel"_s);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(&box);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    QObject::connect(findNext, &QPushButton::clicked, &box,
                     [Memo, what] { FindNext(Memo, what->text()); });
    QObject::connect(replace, &QPushButton::clicked, &box, [Memo, what, with] {
        // The selection is replaced only when it is what is sought, as Find Next selected it.
        if (!what->text().isEmpty()
            && Memo->SelText().compare(what->text(), Qt::CaseInsensitive) == 0)
            Memo->SetSelText(with->text());
        FindNext(Memo, what->text());
    });
    QObject::connect(replaceAll, &QPushButton::clicked, &box, [&box, Memo, what, with] {
        if (!what->text().isEmpty() && ReplaceAll(Memo, what->text(), with->text()) == 0)
            MsgInfo(u"Cannot find \"%1\""_s.arg(what->text()), MB_OK | MB_ICONINFORMATION);
        box.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    box.exec();
}

} // namespace

void RunEditCommand(TEditCommand Command, QWidget *Focused)
{
    if (auto *memo = qobject_cast<TMemo *>(Focused)) {
        switch (Command) {
        case TEditCommand::Undo:
            return memo->undo();
        case TEditCommand::Cut:
            return memo->cut();
        case TEditCommand::Copy:
            return memo->copy();
        case TEditCommand::Paste:
            return memo->paste();
        case TEditCommand::Delete:
            return memo->removeSelectedText();
        case TEditCommand::SelectAll:
            return memo->selectAll();
        case TEditCommand::Find:
            return FindInMemo(memo);
        case TEditCommand::Replace:
            return ReplaceInMemo(memo);
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(Focused)) {
        switch (Command) {
        case TEditCommand::Undo:
            return edit->undo();
        case TEditCommand::Cut:
            return edit->cut();
        case TEditCommand::Copy:
            return edit->copy();
        case TEditCommand::Paste:
            return edit->paste();
        case TEditCommand::Delete:
            return edit->del();
        case TEditCommand::SelectAll:
            return edit->selectAll();
        case TEditCommand::Find:
        case TEditCommand::Replace:
            return;
        }
    }
}

bool EditCommandEnabled(TEditCommand Command, QWidget *Focused, bool ClipHasText)
{
    const auto *memo = qobject_cast<const TMemo *>(Focused);
    if (!memo)
        return false;
    const bool writable = !memo->isReadOnly();
    switch (Command) {
    case TEditCommand::Undo:
        return writable && memo->isUndoAvailable();
    case TEditCommand::Cut:
    case TEditCommand::Delete:
        return writable && memo->hasSelection();
    case TEditCommand::Copy:
        return memo->hasSelection();
    case TEditCommand::Paste:
        return writable && ClipHasText;
    case TEditCommand::SelectAll:
    case TEditCommand::Find:
        return !memo->isEmpty();
    case TEditCommand::Replace:
        return writable && !memo->isEmpty();
    }
    return false;
}
