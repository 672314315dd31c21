#pragma once

#include <QList>
#include <QWidget>

class QChildEvent;

// The pages of a page control, the one shown filling the stack and the others hidden. No
// layout holds them: Qt's stacked layout passes over every page each time the window is laid
// out, which thousands of documents made slow; here the window only ever meets the page shown.
class TPageStack final : public QWidget
{
public:
    explicit TPageStack(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TPageStack)

    [[nodiscard]] int count() const { return static_cast<int>(m_pages.size()); }
    [[nodiscard]] QWidget *widget(int Index) const { return m_pages.value(Index); }
    [[nodiscard]] int indexOf(const QWidget *Page) const;
    [[nodiscard]] int currentIndex() const { return m_current; }
    [[nodiscard]] QWidget *currentWidget() const { return widget(m_current); }

    // Takes Page in, hidden, at Index (appended when out of range); its index.
    int insertWidget(int Index, QWidget *Page);
    // Gives Page up, hidden; it stays a child until deleted. No page is shown when it was.
    void removeWidget(QWidget *Page);
    void moveWidget(int From, int To);
    // Shows the page at Index (none for -1) in place of the one shown; the focus on the page
    // going goes to the page coming.
    void setCurrentIndex(int Index);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    // Drops Page from the pages; whether it was one of them.
    bool Forget(const QObject *Page);
    [[nodiscard]] QSize Framed(QSize (QWidget::*Hint)() const) const;

    QList<QWidget *> m_pages;
    int m_current = -1;
};
