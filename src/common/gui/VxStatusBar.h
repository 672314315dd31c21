#pragma once

#include <QStatusBar>

#include <vector>

class QLabel;

// A status bar of fixed-width text panels. With three or more panels the first one takes all
// the width the others leave; with fewer the designed widths stay.
class TStatusBar final : public QStatusBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStatusBar)

public:
    explicit TStatusBar(QWidget *parent = nullptr);
    ~TStatusBar() override;

    // Appends a panel and returns its index.
    int AddPanel(int Width, const QString &Text = {});
    [[nodiscard]] int PanelCount() const { return static_cast<int>(m_panels.size()); }
    [[nodiscard]] int PanelWidth(int Index) const;
    void SetPanelWidth(int Index, int Width);
    [[nodiscard]] QString PanelText(int Index) const;
    void SetPanelText(int Index, const QString &Text);
    // The panel's widget, for placing a child control (such as a progress bar) into it.
    [[nodiscard]] QLabel *Panel(int Index) const;

Q_SIGNALS:
    // Raised after the panels were laid out for a new size.
    void OnResize();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void LayoutPanels();

    std::vector<QLabel *> m_panels;
};
