#pragma once

#include "BandInterfaces.h"
#include "BrowserInterfaces.h"
#include "ComPtr.h"
#include "RegisteredBand.h"

#include <QWidget>

#include <memory>
#include <vector>

class QHBoxLayout;
class QWebEnginePage;
class THostedBand;

// The row above the page that holds the toolbar bands. It is the window every band site
// gives as the bands' parent; it hands key presses in a band to the band first, fills the
// context menu of a band from the band, and activates a band when the focus moves into it.
class TBandRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBandRow)

public:
    TBandRow(QWebEnginePage *page, QWidget *parent);
    ~TBandRow() override;

    // Loads every band the registry lists; how many came up.
    int LoadBands();
    bool LoadBand(const TRegisteredBand &entry);
    // Closes every band in the browser's order (window, site, object, library).
    void CloseBands();

    [[nodiscard]] const std::vector<std::unique_ptr<THostedBand>> &bands() const { return m_bands; }
    [[nodiscard]] QList<QWidget *> bandWindows() const;
    // The browser object the bands reach through their sites.
    [[nodiscard]] orv::com::IWebBrowser2 *browser() const { return m_browser.Get(); }

    // What the sites pass on from their bands.
    void PlaceBandWindow(QWidget *window);
    void BandInfoChanged(orv::com::DWORD bandID);
    void BandFocusChanged(orv::com::DWORD bandID, bool hasFocus);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The band whose window is or holds `widget`, or null.
    [[nodiscard]] THostedBand *bandOf(const QWidget *widget) const;
    [[nodiscard]] bool TranslateKey(THostedBand &band, QWidget *receiver, const QKeyEvent &key);
    void FocusMoved(QWidget *old, QWidget *now);

    QHBoxLayout *m_layout = nullptr;
    orv::com::TComPtr<orv::com::IWebBrowser2> m_browser;
    std::vector<std::unique_ptr<THostedBand>> m_bands;
    orv::com::DWORD m_nextBandID = 0;
};
