/*
 * Shows stacked pages; SetPageIndex ignores indexes outside 0 to count() minus one.
 */
#include "Notebook.h"

TNotebook::TNotebook(QWidget *parent)
    : QStackedWidget(parent)
{ }

TNotebook::~TNotebook() = default;

void TNotebook::SetPageIndex(int Index)
{
    if (Index >= 0 && Index < count())
        setCurrentIndex(Index);
}
