#include "OptionsPage.h"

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
