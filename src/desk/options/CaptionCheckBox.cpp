#include "CaptionCheckBox.h"

#include <QEvent>
#include <QGroupBox>

TCaptionCheckBox::TCaptionCheckBox(const QString &Name, const QString &Text, QGroupBox &Group)
    : QCheckBox(Text, Group.parentWidget())
    , m_group(&Group)
{
    setObjectName(Name);
    Group.installEventFilter(this);
    Place();
}

TCaptionCheckBox::~TCaptionCheckBox() = default;

bool TCaptionCheckBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_group && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Place();
    return QCheckBox::eventFilter(watched, event);
}

void TCaptionCheckBox::Place()
{
    adjustSize();
    // Where the group's own caption starts: a few pixels in from its left edge.
    move(m_group->x() + 8, m_group->y());
    raise();
}
