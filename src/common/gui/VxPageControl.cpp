#include "VxPageControl.h"

#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <utility>

namespace {

// The small triangle above the tab edge where a dragged tab will land.
class TDropMarker final : public QWidget
{
public:
    explicit TDropMarker(QWidget *parent)
        : QWidget(parent)
    {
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
        const QPoint pts[3] = { { 0, 0 }, { 8, 0 }, { 4, 4 } };
        p.drawPolygon(pts, 3);
    }
};

} // namespace

// Qt measures every tab again each time it lays the bar out, as it does at every insertion
// and every change of a tab's text or icon: thousands of tabs took milliseconds a layout. A
// tab's size follows from its text and whether it has an icon, so each is measured once (and
// again after a change of font, style or icon size).
class TPageControl::TTabBar final : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        return Cached(m_sizes, index, [this, index] { return QTabBar::tabSizeHint(index); });
    }

    QSize minimumTabSizeHint(int index) const override
    {
        return Cached(m_minimumSizes, index,
                      [this, index] { return QTabBar::minimumTabSizeHint(index); });
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_sizes.clear();
            m_minimumSizes.clear();
        }
        QTabBar::changeEvent(event);
    }

private:
    using TSizes = QHash<std::pair<bool, QString>, QSize>;

    template<typename TMeasure> QSize Cached(TSizes &Sizes, int Index, TMeasure Measure) const
    {
        if (iconSize() != m_iconSize) {
            m_sizes.clear();
            m_minimumSizes.clear();
            m_iconSize = iconSize();
        }
        const std::pair<bool, QString> key { tabIcon(Index).isNull(), tabText(Index) };
        auto found = Sizes.constFind(key);
        if (found == Sizes.cend())
            found = Sizes.insert(key, Measure());
        return *found;
    }

    mutable TSizes m_sizes;
    mutable TSizes m_minimumSizes;
    mutable QSize m_iconSize;
};

TPageControl::TPageControl(QWidget *parent)
    : QTabWidget(parent)
    , m_tabBar(new TTabBar(this))
{
    setTabBar(m_tabBar);
    tabBar()->installEventFilter(this);
    m_marker = new TDropMarker(tabBar());
}

TPageControl::~TPageControl() = default;

void TPageControl::BeginUpdate()
{
    if (m_updates++ > 0 || !isVisible())
        return;
    // Shown, the control lays all its tabs out and measures them at each insertion: out of
    // sight it only notes that it must, and does it once when it shows again. Nothing is
    // painted in between; the focus goes back where it was.
    QWidget *focused = QApplication::focusWidget();
    m_focused = focused && isAncestorOf(focused) ? focused : nullptr;
    m_hidden = true;
    m_showAtEnd = true;
    QTabWidget::setVisible(false);
}

void TPageControl::EndUpdate()
{
    if (m_updates == 0 || --m_updates > 0 || !m_hidden)
        return;
    m_hidden = false;
    if (!m_showAtEnd)
        return;
    QTabWidget::setVisible(true);
    if (m_focused)
        m_focused->setFocus();
}

void TPageControl::setVisible(bool visible)
{
    // Shown or hidden while a batch keeps the control out of sight: it is so after the batch.
    if (m_hidden)
        m_showAtEnd = visible;
    else
        QTabWidget::setVisible(visible);
}

int TPageControl::IndexOfTabAt(QPoint Pos) const
{
    return tabBar()->tabAt(tabBar()->mapFrom(this, Pos));
}

int TPageControl::DropTargetIndex(int Target, int DropSide) const
{
    const int cur = currentIndex();
    if (Target < 0 || Target >= count() || Target == cur)
        return -1;
    if (cur + 1 < Target && DropSide != 2)
        return Target - 1;
    return Target;
}

bool TPageControl::InTabStrip(QPoint Pos) const
{
    // Beside the tabs only: events on the bar itself arrive through the event filter (and
    // again here when the bar leaves them unhandled).
    const QRect bar = tabBar()->geometry();
    return Pos.y() >= bar.top() && Pos.y() <= bar.bottom() && !bar.contains(Pos);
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
            return HandleMouse(event->type(), me, tabBar()->mapTo(this, me->position().toPoint()));
        }
        default:
            break;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void TPageControl::mousePressEvent(QMouseEvent *event)
{
    // Qt also passes a double click through here; it counts as a press only.
    if (!InTabStrip(event->position().toPoint())
        || !HandleMouse(QEvent::MouseButtonPress, event, event->position().toPoint()))
        QTabWidget::mousePressEvent(event);
}

void TPageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!InTabStrip(event->position().toPoint())
        || !HandleMouse(event->type(), event, event->position().toPoint()))
        QTabWidget::mouseReleaseEvent(event);
}

void TPageControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!InTabStrip(event->position().toPoint())
        || !HandleMouse(event->type(), event, event->position().toPoint()))
        QTabWidget::mouseDoubleClickEvent(event);
}

bool TPageControl::HandleMouse(QEvent::Type Type, QMouseEvent *event, QPoint Pos)
{
    switch (Type) {
    case QEvent::MouseMove:
        if (!TabDragEnabled || !m_leftDown || !(event->buttons() & Qt::LeftButton))
            return false;
        if (!m_dragging && (Pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_dragging = true;
        DragMove(Pos);
        return true;
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::LeftButton) {
            Q_EMIT OnTabLButtonDblClk(IndexOfTabAt(Pos));
            return false;
        }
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
            EndDrag();
            return false;
        }
        if (event->button() == Qt::MiddleButton) {
            const int down = m_mButtonDownTabIndex;
            m_mButtonDownTabIndex = -1;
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
    if (index == -1 || index == currentIndex()) {
        m_dropIndex = index;
        m_dropSide = 0;
        m_marker->hide();
        return;
    }
    int side = 0;
    if (index == count() - 1) {
        const QRect r = tabBar()->tabRect(index);
        const QPoint barPos = tabBar()->mapFrom(this, Pos);
        side = barPos.x() > r.left() + r.width() / 2.0 ? 2 : 1;
    }
    if (index != m_dropIndex || side != m_dropSide) {
        m_dropIndex = index;
        m_dropSide = side;
        ShowMarker(index, side);
    }
}

void TPageControl::ShowMarker(int Index, int Side)
{
    const QRect r = tabBar()->tabRect(Index);
    const bool rightEdge = Index == currentIndex() + 1 || Side == 2;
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
