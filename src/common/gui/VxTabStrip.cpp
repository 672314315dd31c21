/*
 * Keeps a list of tabs with cached widths and, built lazily from them, the right edge of each tab
 * (m_ends), from which painting, hit testing and tabRect all take positions. Each change to the
 * tab list, a text or an icon goes through Changed, which only marks the edges stale. Layout
 * rebuilds them on next use and then settles the scroll offset, bringing the current tab into view
 * when a selection, insert, move or resize set m_showCurrent. The two arrow buttons at the right
 * edge show only when the tabs overflow, and they scroll by whole tabs. A new current tab is
 * reported to accessibility before currentChanged is emitted.
 */
#include "VxTabStrip.h"

#include "VxTabStripAccessible.h"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

TTabStrip::TTabStrip(QWidget *parent)
    : QWidget(parent)
    , m_left(new QToolButton(this))
    , m_right(new QToolButton(this))
{
    // Registers the strip's accessibility factory; only the first strip's call has an effect.
    InstallTabStripAccessibility();
    // Reached by the Tab key but not by clicking, so a click changes tab without taking focus.
    setFocusPolicy(Qt::TabFocus);
    // Needed for the HoverEnter, HoverMove and HoverLeave events that event() tracks.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Holding a button scrolls repeatedly; the buttons never take focus, and they stay hidden
    // until Layout finds that the tabs overflow.
    for (QToolButton *button : { m_left, m_right }) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
    }
    m_left->setArrowType(Qt::LeftArrow);
    m_right->setArrowType(Qt::RightArrow);
    connect(m_left, &QToolButton::clicked, this, [this] { ScrollBy(-1); });
    connect(m_right, &QToolButton::clicked, this, [this] { ScrollBy(1); });
}

TTabStrip::~TTabStrip() = default;

int TTabStrip::insertTab(int Index, const QString &Text)
{
    // An out-of-range Index appends: -1 and count() + 3 both become count().
    if (Index < 0 || Index > count())
        Index = count();
    m_tabs.insert(Index, TTab { Text, {} });
    Changed();
    // The first tab becomes current through setCurrentIndex, which emits. Inserting at or before
    // the current tab only shifts its index (current 2, insert at 1 gives 3), with no signal
    // because the same tab stays current, but it must be scrolled back into view.
    if (m_current < 0) {
        setCurrentIndex(Index);
    } else if (Index <= m_current) {
        ++m_current;
        m_showCurrent = true;
    }
    return Index;
}

void TTabStrip::removeTab(int Index)
{
    if (Index < 0 || Index >= count())
        return;
    m_tabs.removeAt(Index);
    Changed();
    // A tab before the current one goes: the same tab stays current at one lower index, and
    // currentChanged reports that new index.
    if (Index < m_current) {
        --m_current;
        m_showCurrent = true;
        Q_EMIT currentChanged(m_current);
    } else if (Index == m_current) {
        // Cleared first so that setCurrentIndex does not skip the tab now at the same index. The
        // right neighbour takes over, or else the new last tab: with 5 tabs, removing current 4
        // selects 3, and removing current 2 selects the former tab 3, now at 2.
        m_current = -1;
        if (count() > 0)
            setCurrentIndex(std::min(Index, count() - 1));
        else
            Q_EMIT currentChanged(-1);
    }
}

void TTabStrip::moveTab(int From, int To)
{
    if (From == To || From < 0 || From >= count() || To < 0 || To >= count())
        return;
    m_tabs.move(From, To);
    // Keeps the same tab current: moving 1 to 3 with current 2 shifts it to 1, and moving 3 to 1
    // with current 2 shifts it to 3.
    if (m_current == From)
        m_current = To;
    else if (From < m_current && m_current <= To)
        --m_current;
    else if (To <= m_current && m_current < From)
        ++m_current;
    m_showCurrent = true;
    Changed();
    Q_EMIT tabMoved(From, To);
}

QString TTabStrip::tabText(int Index) const
{
    return Index >= 0 && Index < count() ? m_tabs.at(Index).text : QString();
}

void TTabStrip::setTabText(int Index, const QString &Text)
{
    if (Index < 0 || Index >= count() || m_tabs.at(Index).text == Text)
        return;
    m_tabs[Index].text = Text;
    // Makes Layout measure the new text.
    m_tabs[Index].width = -1;
    Changed();
}

QIcon TTabStrip::tabIcon(int Index) const
{
    return Index >= 0 && Index < count() ? m_tabs.at(Index).icon : QIcon();
}

void TTabStrip::setTabIcon(int Index, const QIcon &Icon)
{
    if (Index < 0 || Index >= count())
        return;
    TTab &tab = m_tabs[Index];
    // Measure depends only on whether there is an icon, so the width is measured again only when
    // an icon appears or disappears; any change still repaints.
    if (tab.icon.isNull() != Icon.isNull())
        tab.width = -1;
    tab.icon = Icon;
    Changed();
}

void TTabStrip::setCurrentIndex(int Index)
{
    if (Index < 0 || Index >= count() || Index == m_current)
        return;
    m_current = Index;
    // The next Layout scrolls the new current tab into view; accessibility is told before the
    // receivers of currentChanged run.
    m_showCurrent = true;
    update();
    ReportCurrentTab(this, Index);
    Q_EMIT currentChanged(Index);
}

QRect TTabStrip::tabRect(int Index) const
{
    if (Index < 0 || Index >= count())
        return {};
    // Brings m_ends and m_offset up to date. The rectangle is in widget coordinates, shifted left
    // by the scroll offset, and may lie outside the widget.
    Layout();
    const int left = Index > 0 ? m_ends.at(Index - 1) : 0;
    return { left - m_offset, 0, m_ends.at(Index) - left, TabHeight() };
}

int TTabStrip::tabAt(QPoint Pos) const
{
    if (Pos.y() < 0 || Pos.y() >= TabHeight() || Pos.x() < 0)
        return -1;
    Layout();
    // Points over the scroll buttons hit no tab; Layout runs first so that TabsWidth knows whether
    // the buttons show.
    if (Pos.x() >= TabsWidth())
        return -1;
    const int i = TabUnder(Pos.x());
    return i < count() ? i : -1;
}

QSize TTabStrip::sizeHint() const
{
    // Both hints ask only for room for three scroll buttons, never for all the tabs, so overflow
    // scrolls instead of widening the strip.
    return minimumSizeHint();
}

QSize TTabStrip::minimumSizeHint() const
{
    return { 3 * ButtonWidth(), TabHeight() };
}

bool TTabStrip::event(QEvent *event)
{
    // Hover is tracked per tab; the strip repaints only when the hovered tab changes, and every
    // event still goes on to QWidget.
    int hovered = m_hovered;
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter)
        hovered = tabAt(static_cast<QHoverEvent *>(event)->position().toPoint());
    else if (event->type() == QEvent::HoverLeave)
        hovered = -1;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    return QWidget::event(event);
}

void TTabStrip::paintEvent(QPaintEvent *)
{
    Layout();
    QStylePainter painter(this);
    const int room = TabsWidth();
    // Keeps tabs from drawing under the scroll buttons.
    painter.setClipRect(0, 0, room, height());
    QStyleOptionTab option;
    // The current tab last: a style may draw it larger, over its neighbours.
    bool currentShown = false;
    // Starts at the tab under the left edge and stops at the first tab that starts beyond the
    // visible room.
    for (int i = TabUnder(0); i < count(); ++i) {
        if (tabRect(i).left() >= room)
            break;
        if (i == m_current) {
            currentShown = true;
            continue;
        }
        InitOption(option, i);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
    if (currentShown) {
        InitOption(option, m_current);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void TTabStrip::mousePressEvent(QMouseEvent *event)
{
    // Only a left click selects; the press is accepted either way so it does not reach the parent.
    if (event->button() == Qt::LeftButton) {
        const int i = tabAt(event->position().toPoint());
        if (i >= 0)
            setCurrentIndex(i);
    }
    event->accept();
}

void TTabStrip::mouseReleaseEvent(QMouseEvent *event)
{
    // Accepted so that the release does not reach the parent either.
    event->accept();
}

void TTabStrip::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // The larger axis counts. Each event moves one tab whatever its size: a positive delta moves
    // to the previous tab, a negative one to the next, and the clamp holds at the ends.
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (steps != 0 && m_current >= 0)
        setCurrentIndex(std::clamp(m_current + (steps > 0 ? -1 : 1), 0, count() - 1));
    event->accept();
}

void TTabStrip::keyPressEvent(QKeyEvent *event)
{
    // Only Left and Right are handled, never past either end; other keys are ignored so that they
    // propagate to the parent.
    if (event->key() == Qt::Key_Left && m_current > 0)
        setCurrentIndex(m_current - 1);
    else if (event->key() == Qt::Key_Right && m_current + 1 < count())
        setCurrentIndex(m_current + 1);
    else
        event->ignore();
}

void TTabStrip::resizeEvent(QResizeEvent *)
{
    const int button = ButtonWidth();
    // The right arrow sits at the right edge with the left arrow beside it; the room for tabs
    // changed, so the current tab is brought back into view at the next Layout.
    m_right->setGeometry(width() - button, 0, button, height());
    m_left->setGeometry(width() - 2 * button, 0, button, height());
    m_showCurrent = true;
}

void TTabStrip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A font or style change makes every measured width and the cached height stale. width is
        // mutable, so the const loop can reset it, and updateGeometry tells the layout that the
        // size hint may differ.
        for (const TTab &tab : std::as_const(m_tabs))
            tab.width = -1;
        m_height = -1;
        Changed();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

QSize TTabStrip::IconSize() const
{
    const int size = style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, this);
    return { size, size };
}

// Mirrors a tab's contents: the text width with mnemonics, the icon plus a 4-pixel gap when there
// is one, and the style's horizontal padding; the height is the taller of text and icon plus
// vertical padding. The style then adds its tab frame through sizeFromContents.
QSize TTabStrip::Measure(const QString &Text, bool HasIcon) const
{
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = Text;
    const int hspace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vspace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize icon = HasIcon ? IconSize() : QSize(0, 0);
    const QFontMetrics metrics = fontMetrics();
    const QSize contents(metrics.size(Qt::TextShowMnemonic, Text).width() + icon.width() + hspace
                             + (HasIcon ? 4 : 0),
                         std::max(metrics.height(), icon.height()) + vspace);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

void TTabStrip::InitOption(QStyleOptionTab &Option, int Index) const
{
    const TTab &tab = m_tabs.at(Index);
    Option.initFrom(this);
    // initFrom gives the focus and hover of the whole widget; they are cleared and set again per
    // tab, hover only on the hovered tab and focus only on the current one.
    Option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (Index == m_hovered)
        Option.state |= QStyle::State_MouseOver;
    if (Index == m_current) {
        Option.state |= QStyle::State_Selected;
        if (hasFocus())
            Option.state |= QStyle::State_HasFocus;
    }
    Option.rect = tabRect(Index);
    Option.shape = QTabBar::RoundedNorth;
    Option.text = tab.text;
    Option.icon = tab.icon;
    Option.iconSize = IconSize();
    Option.tabIndex = Index;
    Option.row = 0;
    // Position and neighbour selection let the style join or overlap the edges of adjacent tabs.
    const int last = count() - 1;
    Option.position = last == 0 ? QStyleOptionTab::OnlyOneTab
        : Index == 0            ? QStyleOptionTab::Beginning
        : Index == last         ? QStyleOptionTab::End
                                : QStyleOptionTab::Middle;
    Option.selectedPosition = m_current == Index - 1 ? QStyleOptionTab::PreviousIsSelected
        : m_current == Index + 1                     ? QStyleOptionTab::NextIsSelected
                                                     : QStyleOptionTab::NotAdjacent;
}

void TTabStrip::Layout() const
{
    // Edges are rebuilt only after Changed, and only tabs whose width is -1 are measured. Widths
    // 50, 70 and 60 give ends 50, 120 and 180.
    if (m_dirty) {
        m_dirty = false;
        m_ends.resize(m_tabs.size());
        int x = 0;
        for (qsizetype i = 0; i < m_tabs.size(); ++i) {
            const TTab &tab = m_tabs.at(i);
            if (tab.width < 0)
                tab.width = Measure(tab.text, !tab.icon.isNull()).width();
            x += tab.width;
            m_ends[i] = x;
        }
    }
    // Button state and offset are settled on every call, as the width may have changed since the
    // edges were built.
    const int total = m_ends.isEmpty() ? 0 : m_ends.last();
    const bool scrolls = total > width();
    m_left->setVisible(scrolls);
    m_right->setVisible(scrolls);
    // TabsWidth reads the button visibility set just above.
    const int room = TabsWidth();
    // Scrolls as little as needed to show the current tab: with ends 50, 120, 180, room 118 and
    // offset 0, current tab 2 (120 to 180) gives offset 180 - 118 = 62.
    if (m_showCurrent && m_current >= 0) {
        m_showCurrent = false;
        const int left = m_current > 0 ? m_ends.at(m_current - 1) : 0;
        const int right = m_ends.at(m_current);
        if (left < m_offset)
            m_offset = left;
        else if (right > m_offset + room)
            m_offset = right - room;
    }
    // The offset stays within 0 to total - room; with total 180 and room 118 it tops out at 62,
    // where the right button is disabled.
    m_offset = std::clamp(m_offset, 0, std::max(0, total - room));
    m_left->setEnabled(m_offset > 0);
    m_right->setEnabled(m_offset < total - room);
}

void TTabStrip::Changed()
{
    // Only marks the edges stale; the work waits for the next Layout.
    m_dirty = true;
    update();
}

int TTabStrip::TabHeight() const
{
    // Measured once with a sample text and an icon, so all tabs share one height whether or not
    // they have icons.
    if (m_height < 0)
        m_height = Measure(u"X"_s, true).height();
    return m_height;
}

int TTabStrip::ButtonWidth() const
{
    return style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
}

int TTabStrip::TabsWidth() const
{
    // isHidden rather than isVisible, so the result holds before the strip itself is shown.
    return !m_left->isHidden() ? width() - 2 * ButtonWidth() : width();
}

int TTabStrip::TabUnder(int X) const
{
    // Finds the first tab whose right edge lies past X + offset, so an edge belongs to the tab on
    // its right. With ends 50, 120, 180 and offset 0, X 50 gives 1 and X 180 gives 3, which is
    // count().
    return static_cast<int>(std::upper_bound(m_ends.cbegin(), m_ends.cend(), X + m_offset)
                            - m_ends.cbegin());
}

void TTabStrip::ScrollBy(int Tabs)
{
    Layout();
    if (count() == 0)
        return;
    // Scrolls by whole tabs, putting the chosen tab at the left edge. With offset 62 the left tab
    // is 1: -1 gives offset 0, and +1 gives 120, which the next Layout clamps to 62. The current
    // tab is not kept in view here.
    const int first = std::clamp(TabUnder(0) + Tabs, 0, count() - 1);
    m_offset = first > 0 ? m_ends.at(first - 1) : 0;
    update();
}
