/*
 * Base of the preferences pages: it names the group box, gives empty defaults for list handling
 * and enabling rules, and places a widget inside a check box's caption.
 */
#include "OptionsPage.h"

#include <QCheckBox>
#include <QStyle>

TOptionsPage::TOptionsPage(const QString &Name, const QString &Title, QWidget *parent)
    : QGroupBox(Title, parent)
{
    setObjectName(Name);
}

TOptionsPage::~TOptionsPage() = default;

void TOptionsPage::LoadPage() { }

void TOptionsPage::ResetPage() { }

void TOptionsPage::SavePage() { }

void TOptionsPage::UpdatePage() { }

bool TOptionsPage::AllowsSave() const
{
    return true;
}

void TOptionsPage::PlaceInCaptionGap(QCheckBox &Check, QWidget &Inner, const QString &Before)
{
    Inner.setParent(&Check);
    const QStyle *style = Check.style();
    // The offset is the indicator width + the label spacing + the width of Before and one space;
    // for example, 13 + 4 + 120 puts Inner 137 pixels from the left.
    const int x = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &Check)
        + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &Check)
        + Check.fontMetrics().horizontalAdvance(Before + u' ');
    Check.setMinimumHeight(Inner.height());
    Inner.move(x, 0);
}
