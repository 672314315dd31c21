#include "VxPageStack.h"

#include <QChildEvent>

namespace {

// Focus to the widget that last had it on Page, or else to its first one taking focus.
void FocusPage(QWidget *Page)
{
    if (QWidget *last = Page->focusWidget()) {
        last->setFocus();
        return;
    }
    for (QWidget *child : Page->findChildren<QWidget *>())
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled()
            && child->isVisibleTo(Page)) {
            child->setFocus();
            return;
        }
    Page->setFocus();
}

} // namespace

TPageStack::TPageStack(QWidget *parent)
    : QWidget(parent)
{ }

int TPageStack::indexOf(const QWidget *Page) const
{
    return static_cast<int>(m_pages.indexOf(const_cast<QWidget *>(Page)));
}

int TPageStack::insertWidget(int Index, QWidget *Page)
{
    if (Index < 0 || Index > count())
        Index = count();
    Page->setParent(this);
    Page->hide();
    m_pages.insert(Index, Page);
    if (m_current >= Index)
        ++m_current;
    return Index;
}

void TPageStack::removeWidget(QWidget *Page)
{
    if (Forget(Page))
        Page->hide();
}

void TPageStack::moveWidget(int From, int To)
{
    if (From < 0 || From >= count() || To < 0 || To >= count())
        return;
    QWidget *current = currentWidget();
    m_pages.move(From, To);
    m_current = indexOf(current);
}

void TPageStack::setCurrentIndex(int Index)
{
    QWidget *next = widget(Index);
    QWidget *prev = currentWidget();
    m_current = next ? Index : -1;
    if (next == prev)
        return;
    const QWidget *focus = window()->focusWidget();
    const bool focusGoes = prev && focus && prev->isAncestorOf(focus);
    if (next) {
        next->setGeometry(contentsRect());
        next->show();
        if (focusGoes)
            FocusPage(next);
    }
    // Hidden once the focus has moved: Qt would look through every widget for another one to
    // take it.
    if (prev)
        prev->hide();
    updateGeometry();
}

QSize TPageStack::sizeHint() const
{
    return Framed(&QWidget::sizeHint);
}

QSize TPageStack::minimumSizeHint() const
{
    return Framed(&QWidget::minimumSizeHint);
}

void TPageStack::resizeEvent(QResizeEvent *)
{
    if (QWidget *page = currentWidget())
        page->setGeometry(contentsRect());
}

void TPageStack::childEvent(QChildEvent *event)
{
    // A page deleted while held is let go; it is no widget any more by then.
    if (event->removed())
        (void)Forget(event->child());
    QWidget::childEvent(event);
}

bool TPageStack::Forget(const QObject *Page)
{
    // Pages are deleted in the order they came, so the search ends soon then.
    const qsizetype i = m_pages.indexOf(static_cast<QWidget *>(const_cast<QObject *>(Page)));
    if (i < 0)
        return false;
    m_pages.removeAt(i);
    if (i == m_current)
        m_current = -1;
    else if (i < m_current)
        --m_current;
    return true;
}

QSize TPageStack::Framed(QSize (QWidget::*Hint)() const) const
{
    const QWidget *page = currentWidget();
    const QMargins margins = contentsMargins();
    return (page ? (page->*Hint)() : QSize(0, 0))
        + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}
