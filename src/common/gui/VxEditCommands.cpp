#include "VxEditCommands.h"

#include "VxMemo.h"
#include "VxMsgBox.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Selects the next What from the selection on as Options seek it, or else the first from the
// far end of the text; a failed search leaves the user's place and says so.
bool FindNext(TMemo *Memo, const QString &What, const TSearchOptions &Options)
{
    if (What.isEmpty() || Memo->find(What, Options))
        return !What.isEmpty();
    const int anchor = Memo->anchorPosition();
    const int caret = Memo->caretPosition();
    Memo->SetSelStart(Options.Down ? 0 : Memo->textLength());
    if (Memo->find(What, Options))
        return true;
    Memo->setCaretPosition(anchor);
    Memo->setCaretPosition(caret, true);
    MsgInfo(u"Cannot find \"%1\""_s.arg(What), MB_OK | MB_ICONINFORMATION);
    return false;
}

// Replaces every What in the text, each found as Find finds it going down; the number replaced.
int ReplaceAll(TMemo *Memo, const QString &What, const QString &With, TSearchOptions Options)
{
    Options.Down = true;
    int count = 0;
    Memo->SetSelStart(0);
    // Each search starts after the text just put in, so a replacement holding What is never
    // searched again.
    while (Memo->find(What, Options)) {
        Memo->SetSelText(With);
        ++count;
    }
    return count;
}

// The parts the find and replace boxes share: the text sought, the two choices, and a column of
// buttons.
struct TSearchBox final
{
    explicit TSearchBox(TMemo *Memo, const TSearchMemory &Search, const QString &Name,
                        const QString &Title)
        : memo(Memo)
        , box(Memo->window())
    {
        box.setObjectName(Name);
        box.setWindowTitle(Title);
        what = new QLineEdit(Memo->hasSelection() ? Memo->SelText() : Search.What, &box);
        what->setObjectName(u"Edit"_s);
        what->selectAll();
        fields = new QFormLayout;
        fields->addRow(u"Fi&nd what:"_s, what);
        wholeWord = new QCheckBox(u"Match &whole word only"_s, &box);
        wholeWord->setObjectName(u"chkWholeWord"_s);
        wholeWord->setChecked(Search.Options.WholeWord);
        matchCase = new QCheckBox(u"Match &case"_s, &box);
        matchCase->setObjectName(u"chkMatchCase"_s);
        matchCase->setChecked(Search.Options.MatchCase);
        choices = new QVBoxLayout;
        choices->addWidget(wholeWord);
        choices->addWidget(matchCase);
        buttons = new QVBoxLayout;
        auto *left = new QVBoxLayout;
        left->addLayout(fields);
        left->addLayout(choices);
        left->addStretch(1);
        auto *layout = new QHBoxLayout(&box);
        layout->addLayout(left, 1);
        layout->addLayout(buttons);
    }

    QPushButton *button(const QString &Name, const QString &Caption)
    {
        auto *b = new QPushButton(Caption, &box);
        b->setObjectName(Name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    }

    // Runs the box; then Search keeps what it showed.
    void exec(TSearchMemory &Search)
    {
        QPushButton *cancel = button(u"btnCancel"_s, u"Cancel"_s);
        QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
        buttons->addStretch(1);
        box.exec();
        Search.What = what->text();
        TSearchOptions chosen = options();
        // The replace box has no direction: Find's stays as it was chosen there.
        if (!up)
            chosen.Down = Search.Options.Down;
        Search.Options = chosen;
    }

    // Find Next, the box's default button: the next match of what is sought, as chosen.
    void addFindNext()
    {
        QPushButton *findNext = button(u"btnFindNext"_s, u"&Find Next"_s);
        findNext->setDefault(true);
        QObject::connect(findNext, &QPushButton::clicked, &box,
                         [this] { FindNext(memo, what->text(), options()); });
    }

    [[nodiscard]] TSearchOptions options() const
    {
        TSearchOptions o;
        o.MatchCase = matchCase->isChecked();
        o.WholeWord = wholeWord->isChecked();
        o.Down = !up || !up->isChecked();
        return o;
    }

    TMemo *memo;
    QDialog box;
    QLineEdit *what = nullptr;
    QCheckBox *wholeWord = nullptr;
    QCheckBox *matchCase = nullptr;
    QRadioButton *up = nullptr;
    QFormLayout *fields = nullptr;
    QVBoxLayout *choices = nullptr;
    QVBoxLayout *buttons = nullptr;
};

// The find box: Find Next steps through the text, up or down, and keeps the box open.
void FindInMemo(TMemo *Memo, TSearchMemory &Search)
{
    TSearchBox find(Memo, Search, u"FindDialog"_s, u"Find"_s);
    auto *direction = new QGroupBox(u"Direction"_s, &find.box);
    find.up = new QRadioButton(u"&Up"_s, direction);
    find.up->setObjectName(u"rbUp"_s);
    auto *down = new QRadioButton(u"&Down"_s, direction);
    down->setObjectName(u"rbDown"_s);
    (Search.Options.Down ? down : find.up)->setChecked(true);
    auto *directions = new QHBoxLayout(direction);
    directions->addWidget(find.up);
    directions->addWidget(down);
    find.choices->addWidget(direction);
    find.addFindNext();
    find.exec(Search);
}

// The replace box: Find Next and Replace step down through the text and keep the box open;
// Replace All changes the whole text and closes it.
void ReplaceInMemo(TMemo *Memo, TSearchMemory &Search)
{
    if (Memo->isReadOnly())
        return;
    TSearchBox replace(Memo, Search, u"ReplaceDialog"_s, u"Replace"_s);
    auto *with = new QLineEdit(Search.With, &replace.box);
    with->setObjectName(u"ReplaceEdit"_s);
    replace.fields->addRow(u"Re&place with:"_s, with);
    replace.addFindNext();
    QPushButton *replaceOne = replace.button(u"btnReplace"_s, u"&Replace"_s);
    QPushButton *replaceAll = replace.button(u"btnReplaceAll"_s, u"Replace &All"_s);

    QObject::connect(replaceOne, &QPushButton::clicked, &replace.box, [Memo, &replace, with] {
        const QString what = replace.what->text();
        // The selection is replaced only when it is what is sought, as Find Next selects it.
        if (Memo->selectionIs(what, replace.options()))
            Memo->SetSelText(with->text());
        FindNext(Memo, what, replace.options());
    });
    QObject::connect(replaceAll, &QPushButton::clicked, &replace.box, [Memo, &replace, with] {
        const QString what = replace.what->text();
        if (!what.isEmpty() && ReplaceAll(Memo, what, with->text(), replace.options()) == 0)
            MsgInfo(u"Cannot find \"%1\""_s.arg(what), MB_OK | MB_ICONINFORMATION);
        replace.box.accept();
    });
    replace.exec(Search);
    Search.With = with->text();
}

} // namespace

void RunEditCommand(TEditCommand Command, QWidget *Focused, TSearchMemory &Search)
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
            return FindInMemo(memo, Search);
        case TEditCommand::Replace:
            return ReplaceInMemo(memo, Search);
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
