#pragma once

#include <QEvent>
#include <QPointer>
#include <QTabWidget>

class QLabel;
class QMouseEvent;

// The document tabs: the active tab can be dragged to another place (with a marker showing
// where it will land), and middle and double clicks on the tab strip are reported.
class TPageControl final : public QTabWidget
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

    // Between these, tabs are added without laying out the tabs already there again; the
    // bar is laid out once at EndUpdate. Calls may nest; nothing is painted in between.
    void BeginUpdate();
    void EndUpdate();
    void setVisible(bool visible) override;

    // The tab at Pos (in this control's coordinates), -1 when no tab is there.
    [[nodiscard]] int IndexOfTabAt(QPoint Pos) const;
    // Where the active tab lands when dropped on tab Target; DropSide is 1 or 2 for the left or
    // right half of the last tab, else 0. -1 when such a drop is refused.
    [[nodiscard]] int DropTargetIndex(int Target, int DropSide) const;

Q_SIGNALS:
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

private:
    class TTabBar;

    // Mouse handling shared by the tab bar and the empty strip beside it; Pos in this
    // control's coordinates. Returns true when the event was consumed.
    bool HandleMouse(QEvent::Type Type, QMouseEvent *event, QPoint Pos);
    [[nodiscard]] bool InTabStrip(QPoint Pos) const;
    void DragMove(QPoint Pos);
    void DragDrop();
    void EndDrag();
    void ShowMarker(int Index, int Side);

    int m_updates = 0;
    bool m_hidden = false;
    bool m_showAtEnd = false;
    QPointer<QWidget> m_focused;
    int m_mButtonDownTabIndex = -1;
    bool m_leftDown = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_dropIndex = -1;
    int m_dropSide = 0;
    QWidget *m_marker = nullptr;
    TTabBar *m_tabBar = nullptr;
};
