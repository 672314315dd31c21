#pragma once

#include <QMainWindow>

class QAction;
class QLineEdit;
class QWebEnginePage;
class QWebEngineView;
class TBandRow;

// The browser: address bar, back, forward and reload, the row of toolbar bands, and the page
// view below them. The bands are loaded by the row; the window only places it.
class TBrowserWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBrowserWindow)

public:
    explicit TBrowserWindow(QWidget *parent = nullptr);
    ~TBrowserWindow() override;

    // Opens an address as a user types it, or a file by its path.
    void Navigate(const QString &text);

    [[nodiscard]] QWebEngineView *view() const { return m_view; }
    [[nodiscard]] QWebEnginePage *page() const;
    [[nodiscard]] TBandRow *bandRow() const { return m_bandRow; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *m_address = nullptr;
    QWebEngineView *m_view = nullptr;
    TBandRow *m_bandRow = nullptr;
};
