#include "VxEditCommands.h"

#include "VxDialogs.h"
#include "VxMemo.h"
#include "VxMsgBox.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

void FindInMemo(TMemo *Memo)
{
    QString what = Memo->SelText();
    if (!InputQueryStr(u"Find what:"_s, what) || what.isEmpty() || Memo->find(what))
        return;
    // The search starts again at the top; a failed one leaves the user's place.
    const int anchor = Memo->anchorPosition();
    const int caret = Memo->caretPosition();
    Memo->SetSelStart(0);
    if (!Memo->find(what)) {
        Memo->setCaretPosition(anchor);
        Memo->setCaretPosition(caret, true);
        MsgInfo(u"Cannot find \"%1\""_s.arg(what), MB_OK | MB_ICONINFORMATION);
    }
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
    }
    return false;
}
