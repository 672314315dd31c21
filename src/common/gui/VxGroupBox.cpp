#include "VxGroupBox.h"

#include <QEvent>

TGroupBox::TGroupBox(QWidget *parent)
    : QGroupBox(parent)
{ }

TGroupBox::TGroupBox(const QString &Title, QWidget *parent)
    : QGroupBox(Title, parent)
{ }

TGroupBox::~TGroupBox() = default;

void TGroupBox::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // Qt keeps a child that was disabled on its own disabled when the group comes back;
    // here every child follows the group.
    const bool enabled = isEnabled();
    for (QWidget *child : findChildren<QWidget *>())
        child->setEnabled(enabled);
}
