/*
 * Measures the items each time the list opens, so items added later still widen the list.
 */
#include "VxComboBox.h"

#include <QAbstractItemView>

TComboBox::TComboBox(QWidget *parent)
    : QComboBox(parent)
{ }

TComboBox::~TComboBox() = default;

int TComboBox::DroppedWidth() const
{
    if (count() == 0)
        return 0;
    int widest = 0;
    const QFontMetrics fm = view()->fontMetrics();
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    // With items 40 and 95 pixels wide, the result is 103.
    return widest + 8;
}

void TComboBox::showPopup()
{
    view()->setMinimumWidth(DroppedWidth());
    Q_EMIT OnDropDown();
    QComboBox::showPopup();
}
