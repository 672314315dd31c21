/*
 * Installs one application-wide event filter that catches the Paste keys, middle-button releases
 * and default context-menu requests on any line edit, or on a spin box's direct child line edit.
 * It sends them to the TClipboardText reader instead of the widget's own handlers. Paste hands
 * ReadText a callback that does the inserting. ShowMenu rebuilds the standard entries and enables
 * Paste from the reader's MayHaveText rather than by asking the clipboard. The filter is a child
 * of the reader, so both are destroyed together.
 */
#include "VxLineEditPaste.h"

#include "VxClipText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>

#include <functional>

// Filtering on the application object lets one instance see events for every widget before they
// reach it.
TLineEditPaste::TLineEditPaste(TClipboardText &Clipboard)
    : QObject(&Clipboard)
    , m_clipboard(Clipboard)
{
    QCoreApplication::instance()->installEventFilter(this);
}

namespace {

// Whether stepping the spin box that way changes its value, as its own menu says.
bool CanStep(const QAbstractSpinBox *Spin, int Steps)
{
    // Read-only boxes never step. A wrapping box always can: a wrapping 0..10 box at 10 steps up
    // to 0. Otherwise the value must not yet sit at the bound in that direction. Other spin box
    // kinds count as steppable.
    if (Spin->isReadOnly())
        return false;
    if (Spin->wrapping())
        return true;
    if (const auto *box = qobject_cast<const QSpinBox *>(Spin))
        return Steps > 0 ? box->value() < box->maximum() : box->value() > box->minimum();
    if (const auto *box = qobject_cast<const QDoubleSpinBox *>(Spin))
        return Steps > 0 ? box->value() < box->maximum() : box->value() > box->minimum();
    return true;
}

} // namespace

// Returning true consumes the event, so the line edit's own paste or menu never runs. Other events
// and widgets pass through untouched. For a spin box the event arrives at the box itself, so the
// inner edit is looked up.
bool TLineEditPaste::eventFilter(QObject *watched, QEvent *event)
{
    // A spin box takes the keys and the menu of the line edit inside it.
    auto *spin = qobject_cast<QAbstractSpinBox *>(watched);
    auto *edit = spin ? spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly)
                      : qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            return false;
        Paste(edit, false);
        return true;
    case QEvent::MouseButtonRelease:
        // Middle-button paste applies only where the platform has a primary selection; elsewhere
        // the release goes on to the widget.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton
            || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        Paste(edit, true);
        return true;
    case QEvent::ContextMenu:
        // The policy is read from the watched widget, which is the spin box for a spin box's edit;
        // custom, action or no-menu policies keep their own handling.
        if (static_cast<QWidget *>(watched)->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        ShowMenu(edit, spin, static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        return false;
    }
}

void TLineEditPaste::Paste(QLineEdit *Edit, bool Primary)
{
    // A read-only edit asks the reader for nothing, since nothing could be inserted.
    if (Edit->isReadOnly())
        return;
    m_clipboard.ReadText(
        Edit,
        [Edit, Primary](const QString &Text) {
            // Checked again because the edit may have become read-only by the time the text
            // arrives; empty text changes nothing.
            if (Edit->isReadOnly() || Text.isEmpty())
                return;
            // The middle button inserts where it was pressed, whatever was selected.
            if (Primary)
                Edit->deselect();
            // For the keyboard and menu paths, insert replaces any selected text.
            Edit->insert(Text);
        },
        Primary ? orv::clipboard::Selection::Primary : orv::clipboard::Selection::Clipboard);
}

void TLineEditPaste::ShowMenu(QLineEdit *Edit, QAbstractSpinBox *Spin, const QPoint &At)
{
    // Shown without waiting, as the line edit's own menu is: the menu goes with its widget.
    auto *menu = new QMenu(Spin ? static_cast<QWidget *>(Spin) : Edit);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !Edit->isReadOnly();
    // Cut and Copy also require Normal echo mode, so text shown masked or not at all is not copied
    // out.
    const bool shown = Edit->echoMode() == QLineEdit::Normal;
    const bool selected = Edit->hasSelectedText();
    // The shortcut is only shown as a hint on the entry; the menu is the connection context, so
    // each handler is dropped with the menu.
    const auto add = [menu](const QString &Caption, QKeySequence::StandardKey Key, bool Enabled,
                            const std::function<void()> &Run) {
        QAction *action = menu->addAction(Caption, QKeySequence(Key));
        action->setEnabled(Enabled);
        QObject::connect(action, &QAction::triggered, menu, Run);
    };
    add(QLineEdit::tr("&Undo"), QKeySequence::Undo, editable && Edit->isUndoAvailable(),
        [Edit] { Edit->undo(); });
    add(QLineEdit::tr("&Redo"), QKeySequence::Redo, editable && Edit->isRedoAvailable(),
        [Edit] { Edit->redo(); });
    menu->addSeparator();
    add(QLineEdit::tr("Cu&t"), QKeySequence::Cut, editable && shown && selected,
        [Edit] { Edit->cut(); });
    add(QLineEdit::tr("&Copy"), QKeySequence::Copy, shown && selected, [Edit] { Edit->copy(); });
    // The open menu can outlive this filter, for instance when the clipboard reader goes first, so
    // Paste runs only while the guarded pointer is still set.
    const QPointer<TLineEditPaste> self(this);
    add(QLineEdit::tr("&Paste"), QKeySequence::Paste, editable && m_clipboard.MayHaveText(),
        [self, Edit] {
            if (self)
                self->Paste(Edit, false);
        });
    add(QLineEdit::tr("Delete"), QKeySequence::Delete, editable && selected,
        [Edit] { Edit->del(); });
    menu->addSeparator();
    // Disabled for empty text or when the whole text is already selected.
    add(QLineEdit::tr("Select All"), QKeySequence::SelectAll,
        !Edit->text().isEmpty() && Edit->selectedText() != Edit->text(),
        [Edit] { Edit->selectAll(); });
    // The step entries call the spin box slots directly and are enabled only where CanStep allows
    // a change.
    if (Spin) {
        menu->addSeparator();
        QAction *up = menu->addAction(QAbstractSpinBox::tr("&Step up"));
        up->setEnabled(CanStep(Spin, 1));
        connect(up, &QAction::triggered, Spin, &QAbstractSpinBox::stepUp);
        QAction *down = menu->addAction(QAbstractSpinBox::tr("Step &down"));
        down->setEnabled(CanStep(Spin, -1));
        connect(down, &QAction::triggered, Spin, &QAbstractSpinBox::stepDown);
    }
    menu->popup(At);
}
