/*
 * Builds a tabbed page control from a tab strip above a page stack, keeping both at the same
 * index: the strip's currentChanged and tabMoved signals drive the stack, and the control paints
 * the tab-widget frame around the stack. Mouse events reach HandleMouse both from an event filter
 * on the strip and from the control's own handlers, always with positions in the control's
 * coordinates. A left drag of the current tab past the drag distance shows a drop marker at the
 * edge where it would land and moves the tab on release. A middle click and a left double click on
 * a tab are reported by signals.
 */
#include "VxPageControl.h"

#include "VxPageStack.h"
#include "VxTabStrip.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The small triangle above the tab edge where a dragged tab will land.
class TDropMarker final : public QWidget
{
public:
    explicit TDropMarker(QWidget *parent)
        : QWidget(parent)
    {
        // Ignores the mouse, so it never takes events meant for the tab strip beneath it; it stays
        // hidden until a drag shows it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(9, 5);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor c = palette().color(QPalette::WindowText);
        p.setPen(c);
        p.setBrush(c);
        // A downward triangle with its tip at x 4, the middle of the 9 pixel width, which
        // ShowMarker places on a tab edge.
        const QPoint pts[3] = { { 0, 0 }, { 8, 0 }, { 4, 4 } };
        p.drawPolygon(pts, 3);
    }
};

} // namespace

TPageControl::TPageControl(QWidget *parent)
    : QWidget(parent)
    , m_tabBar(new TTabStrip(this))
    , m_stack(new TPageStack(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_stack, 1);
    // The pages sit inside the frame the control paints around them.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    m_stack->setContentsMargins(frame, frame, frame, frame);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_tabBar);
    connect(m_tabBar, &TTabStrip::currentChanged, this, [this](int Index) {
        m_stack->setCurrentIndex(Index);
        Q_EMIT currentChanged(Index);
    });
    connect(m_tabBar, &TTabStrip::tabMoved, this, [this](int From, int To) {
        m_stack->moveWidget(From, To);
        // Moving a widget in the stack can leave it showing another index, so the stack is pointed
        // again at the strip's current tab.
        m_stack->setCurrentIndex(m_tabBar->currentIndex());
    });
    tabBar()->installEventFilter(this);
    // The marker is a child of the strip, so it is placed in the strip's tabRect coordinates.
    m_marker = new TDropMarker(tabBar());
}

TPageControl::~TPageControl() = default;

int TPageControl::addTab(QWidget *Page, const QString &Text)
{
    return insertTab(-1, Page, Text);
}

int TPageControl::insertTab(int Index, QWidget *Page, const QString &Text)
{
    Index = m_stack->insertWidget(Index, Page);
    // The tab goes in at the index the stack returns, not the one asked for, so with addTab's -1
    // the page and its tab land at the same place.
    return m_tabBar->insertTab(Index, Text);
}

void TPageControl::removeTab(int Index)
{
    // The page goes first, so that the tab bar's new current index names the right page.
    if (QWidget *page = m_stack->widget(Index)) {
        m_stack->removeWidget(page);
        m_tabBar->removeTab(Index);
    }
}

int TPageControl::count() const
{
    return m_tabBar->count();
}

QWidget *TPageControl::widget(int Index) const
{
    return m_stack->widget(Index);
}

QWidget *TPageControl::currentWidget() const
{
    return m_stack->currentWidget();
}

int TPageControl::indexOf(const QWidget *Page) const
{
    return m_stack->indexOf(Page);
}

int TPageControl::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void TPageControl::setCurrentIndex(int Index)
{
    m_tabBar->setCurrentIndex(Index);
}

QString TPageControl::tabText(int Index) const
{
    return m_tabBar->tabText(Index);
}

void TPageControl::setTabText(int Index, const QString &Text)
{
    m_tabBar->setTabText(Index, Text);
}

void TPageControl::setTabIcon(int Index, const QIcon &Icon)
{
    m_tabBar->setTabIcon(Index, Icon);
}

int TPageControl::IndexOfTabAt(QPoint Pos) const
{
    return tabBar()->tabAt(tabBar()->mapFrom(this, Pos));
}

int TPageControl::DropTargetIndex(int Target, int DropSide) const
{
    const int cur = currentIndex();
    // There is no move when the target is no tab, or is the dragged, current tab itself.
    if (Target < 0 || Target >= count() || Target == cur)
        return -1;
    // A drop lands before a tab that lies further right than the current tab's neighbour, and
    // since the dragged tab leaves its slot first, it ends one lower. With current 0 and target 3
    // the result is 2; on the right half of the last tab (side 2) it stays 3, after that tab.
    if (cur + 1 < Target && DropSide != 2)
        return Target - 1;
    return Target;
}

bool TPageControl::InTabStrip(QPoint Pos) const
{
    // The bar takes its own events (they reach HandleMouse through the event filter).
    const QRect bar = tabBar()->geometry();
    // Only the vertical span counts, so a point level with the strip but beside its tabs is still
    // in it.
    return Pos.y() >= bar.top() && Pos.y() <= bar.bottom();
}

bool TPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabBar()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(event);
            // Positions are mapped into the control's coordinates, the ones HandleMouse and
            // IndexOfTabAt expect; a true return keeps the strip from seeing the event.
            return HandleMouse(event->type(), me, tabBar()->mapTo(this, me->position().toPoint()));
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPageControl::mousePressEvent(QMouseEvent *event)
{
    // Qt also passes a double click through here; it counts as a press only.
    if (!InTabStrip(event->position().toPoint())
        || !HandleMouse(QEvent::MouseButtonPress, event, event->position().toPoint()))
        QWidget::mousePressEvent(event);
}

void TPageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!InTabStrip(event->position().toPoint())
        || !HandleMouse(event->type(), event, event->position().toPoint()))
        QWidget::mouseReleaseEvent(event);
}

void TPageControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!InTabStrip(event->position().toPoint())
        || !HandleMouse(event->type(), event, event->position().toPoint()))
        QWidget::mouseDoubleClickEvent(event);
}

void TPageControl::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and Ctrl+PgDn go to the next page, with Shift or PgUp to the one before, round.
    const int key = event->key();
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    // Ignored events go on to the parent; with fewer than two tabs there is nowhere to switch to.
    if (!(event->modifiers() & Qt::ControlModifier) || !(tab || page) || count() < 2) {
        event->ignore();
        return;
    }
    const bool back = key == Qt::Key_Backtab || key == Qt::Key_PageUp
        || (tab && (event->modifiers() & Qt::ShiftModifier));
    // Adding count - 1 steps back by one modulo count: with 4 tabs, going back from 0 gives 3.
    setCurrentIndex((currentIndex() + (back ? count() - 1 : 1)) % count());
    // If the switch left no widget with focus, the strip takes it so focus is not lost.
    if (!QApplication::focusWidget())
        m_tabBar->setFocus();
}

void TPageControl::paintEvent(QPaintEvent *)
{
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = m_stack->geometry();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option.shape = QTabBar::RoundedNorth;
    option.tabBarSize = m_tabBar->size();
    // The strip's size and rect let the style join the frame to the tabs.
    option.tabBarRect = m_tabBar->geometry();
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

bool TPageControl::HandleMouse(QEvent::Type Type, QMouseEvent *event, QPoint Pos)
{
    switch (Type) {
    case QEvent::MouseMove:
        // A move drags only while dragging is enabled and the left button, pressed earlier, is
        // still held.
        if (!TabDragEnabled || !m_leftDown || !(event->buttons() & Qt::LeftButton))
            return false;
        // The start distance applies only until dragging starts; after that every move updates the
        // drop place, and the true return keeps the strip from acting on the move too.
        if (!m_dragging && (Pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_dragging = true;
        DragMove(Pos);
        return true;
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::LeftButton) {
            // This is emitted even off the tabs, with -1; returning false lets the strip handle
            // the double click as well.
            Q_EMIT OnTabLButtonDblClk(IndexOfTabAt(Pos));
            return false;
        }
        // A second middle press arrives as a double click, so it is recorded like a press.
        if (event->button() == Qt::MiddleButton)
            m_mButtonDownTabIndex = IndexOfTabAt(Pos);
        return false;
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton) {
            m_leftDown = true;
            m_pressPos = Pos;
        } else if (event->button() == Qt::MiddleButton) {
            m_mButtonDownTabIndex = IndexOfTabAt(Pos);
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton) {
            // The bar still sees the release, so that it forgets its pressed tab.
            if (m_dragging)
                DragDrop();
            // Every left release clears the drag state, whether a drag happened or not.
            EndDrag();
            return false;
        }
        if (event->button() == Qt::MiddleButton) {
            const int down = m_mButtonDownTabIndex;
            m_mButtonDownTabIndex = -1;
            // Only a release over the same tab the middle press hit counts as a click; a press off
            // the tabs (-1) never does.
            if (down != -1 && down == IndexOfTabAt(Pos))
                Q_EMIT OnTabMClick(down);
        }
        return false;
    default:
        return false;
    }
}

void TPageControl::DragMove(QPoint Pos)
{
    const int index = IndexOfTabAt(Pos);
    // Over no tab, or over the dragged tab itself, the stored drop index makes DropTargetIndex
    // answer -1, so a drop there changes nothing.
    if (index == -1 || index == currentIndex()) {
        m_dropIndex = index;
        m_dropSide = 0;
        m_marker->hide();
        return;
    }
    int side = 0;
    // Only the last tab can take a drop after it: side 2 means past its middle, side 1 before its
    // middle.
    if (index == count() - 1) {
        const QRect r = tabBar()->tabRect(index);
        const QPoint barPos = tabBar()->mapFrom(this, Pos);
        side = barPos.x() > r.left() + r.width() / 2.0 ? 2 : 1;
    }
    // The marker moves only when the drop place changes, not on every mouse move.
    if (index != m_dropIndex || side != m_dropSide) {
        m_dropIndex = index;
        m_dropSide = side;
        ShowMarker(index, side);
    }
}

void TPageControl::ShowMarker(int Index, int Side)
{
    const QRect r = tabBar()->tabRect(Index);
    // The neighbour right of the current tab, and the right half of the last tab, mark their right
    // edge, where the tab would land after them; other tabs mark their left edge.
    const bool rightEdge = Index == currentIndex() + 1 || Side == 2;
    // Subtracting 4 centres the triangle's tip on the edge.
    const int x0 = rightEdge ? r.right() + 1 - 4 : r.left() - 4;
    m_marker->move(x0, r.top());
    m_marker->show();
    m_marker->raise();
}

void TPageControl::DragDrop()
{
    const int from = currentIndex();
    const int to = DropTargetIndex(m_dropIndex, m_dropSide);
    if (to < 0)
        return;
    // Listeners hear of the move before the strip moves the tab; afterwards the dragged tab is
    // made current at its new place.
    Q_EMIT OnTabDrop(from, to);
    tabBar()->moveTab(from, to);
    setCurrentIndex(to);
}

void TPageControl::EndDrag()
{
    m_leftDown = false;
    m_dragging = false;
    m_dropIndex = -1;
    m_dropSide = 0;
    m_marker->hide();
}
