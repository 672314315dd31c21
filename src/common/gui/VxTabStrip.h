#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QStyleOptionTab;
class QToolButton;

// The row of tabs of a page control. Adding, removing or renaming a tab costs the same
// however many tabs there are: each tab is measured once, and where the tabs stand is worked
// out again only when it is needed (to paint, or to tell which tab is where), once for all
// the changes before. Scroll buttons appear when the tabs do not fit.
class TTabStrip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTabStrip)

public:
    explicit TTabStrip(QWidget *parent = nullptr);
    ~TTabStrip() override;

    [[nodiscard]] int count() const { return static_cast<int>(m_tabs.size()); }
    // Inserts a tab at Index (appended when out of range); its index. The first tab becomes
    // the current one.
    int insertTab(int Index, const QString &Text);
    // Removes a tab; a removed current tab hands over to the one on its right, or the new last.
    void removeTab(int Index);
    // Moves a tab; the current tab stays current.
    void moveTab(int From, int To);
    [[nodiscard]] QString tabText(int Index) const;
    void setTabText(int Index, const QString &Text);
    [[nodiscard]] QIcon tabIcon(int Index) const;
    void setTabIcon(int Index, const QIcon &Icon);
    [[nodiscard]] int currentIndex() const { return m_current; }
    void setCurrentIndex(int Index);
    // The tab's place on the strip, as scrolled; empty for no such tab.
    [[nodiscard]] QRect tabRect(int Index) const;
    // The tab at Pos, -1 for none.
    [[nodiscard]] int tabAt(QPoint Pos) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int Index);
    void tabMoved(int From, int To);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct TTab
    {
        QString text;
        QIcon icon;
        // Measured when first laid out; -1 until then.
        mutable int width = -1;
    };

    [[nodiscard]] QSize IconSize() const;
    // A tab's size from its text and icon, as the style draws it.
    [[nodiscard]] QSize Measure(const QString &Text, bool HasIcon) const;
    void InitOption(QStyleOptionTab &Option, int Index) const;
    // Where the tabs stand, worked out again after changes; scrolls to the current tab when
    // it has changed since.
    void Layout() const;
    // Tab lengths changed: the strip is laid out when next needed.
    void Changed();
    [[nodiscard]] int TabHeight() const;
    [[nodiscard]] int ButtonWidth() const;
    // The width the tabs show in, beside the scroll buttons when they show.
    [[nodiscard]] int TabsWidth() const;
    // The tab under X of the strip once laid out, count() past the last one.
    [[nodiscard]] int TabUnder(int X) const;
    void ScrollBy(int Tabs);

    QList<TTab> m_tabs;
    int m_current = -1;
    // The tab under the mouse, -1 for none.
    int m_hovered = -1;
    // Right edge of each tab, from the strip's start, without scrolling.
    mutable QList<int> m_ends;
    mutable bool m_dirty = true;
    mutable bool m_showCurrent = false;
    mutable int m_height = -1;
    mutable int m_offset = 0;
    QToolButton *m_left = nullptr;
    QToolButton *m_right = nullptr;
};
