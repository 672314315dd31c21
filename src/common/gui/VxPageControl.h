#pragma once

#include <QEvent>
#include <QWidget>

class QIcon;
class QMouseEvent;
class TPageStack;
class TTabStrip;

// The document tabs: a strip of tabs over the page of the current one. The active tab can be
// dragged to another place (with a marker showing where it will land), and middle and double
// clicks on the tab strip are reported. Adding a page costs the same however many there are.
class TPageControl final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageControl)
    Q_PROPERTY(int PageIndex READ currentIndex WRITE setCurrentIndex)
    Q_PROPERTY(int TabIndex READ currentIndex WRITE setCurrentIndex)
    Q_PROPERTY(bool TabDragEnabled MEMBER TabDragEnabled)

public:
    explicit TPageControl(QWidget *parent = nullptr);
    ~TPageControl() override;

    // Tabs can be dragged while this is true.
    bool TabDragEnabled = false;

    int addTab(QWidget *Page, const QString &Text);
    // Inserts Page with a tab at Index (appended when out of range); its index.
    int insertTab(int Index, QWidget *Page, const QString &Text);
    // Takes the page out (without deleting it) with its tab.
    void removeTab(int Index);
    [[nodiscard]] int count() const;
    [[nodiscard]] QWidget *widget(int Index) const;
    [[nodiscard]] QWidget *currentWidget() const;
    [[nodiscard]] int indexOf(const QWidget *Page) const;
    [[nodiscard]] int currentIndex() const;
    void setCurrentIndex(int Index);
    [[nodiscard]] QString tabText(int Index) const;
    void setTabText(int Index, const QString &Text);
    void setTabIcon(int Index, const QIcon &Icon);
    [[nodiscard]] TTabStrip *tabBar() const { return m_tabBar; }

    // The tab at Pos (in this control's coordinates), -1 when no tab is there.
    [[nodiscard]] int IndexOfTabAt(QPoint Pos) const;
    // Where the active tab lands when dropped on tab Target; DropSide is 1 or 2 for the left or
    // right half of the last tab, else 0. -1 when such a drop is refused.
    [[nodiscard]] int DropTargetIndex(int Target, int DropSide) const;

Q_SIGNALS:
    void currentChanged(int Index);
    // A dragged tab was dropped: raised before the page moves from CurTabIdx to NewTabIdx.
    void OnTabDrop(int nCurTabIdx, int nNewTabIdx);
    // A double click on the tab strip; -1 beside the tabs.
    void OnTabLButtonDblClk(int nTabIdx);
    // The middle button went down and up over the same tab.
    void OnTabMClick(int nTabIdx);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Mouse handling of the tab bar (and of events sent to the control itself on the bar's
    // row); Pos in this control's coordinates. Returns true when the event was consumed.
    bool HandleMouse(QEvent::Type Type, QMouseEvent *event, QPoint Pos);
    [[nodiscard]] bool InTabStrip(QPoint Pos) const;
    void DragMove(QPoint Pos);
    void DragDrop();
    void EndDrag();
    void ShowMarker(int Index, int Side);

    int m_mButtonDownTabIndex = -1;
    bool m_leftDown = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_dropIndex = -1;
    int m_dropSide = 0;
    QWidget *m_marker = nullptr;
    TTabStrip *m_tabBar = nullptr;
    TPageStack *m_stack = nullptr;
};
