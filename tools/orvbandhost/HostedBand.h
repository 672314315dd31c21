#pragma once

#include "BandInterfaces.h"
#include "BrowserInterfaces.h"
#include "ComPtr.h"
#include "RegisteredBand.h"

#include <QPointer>

#include <memory>

class QLibrary;
class QWidget;
class TBandRow;

// One toolbar band the browser hosts: its library loaded, its object created through the
// library's class factory, given a site, its window embedded in the row. Closing it runs the
// browser's order: close the window, take the site away, release the object, and unload the
// library only when it says it can go.
class THostedBand final
{
public:
    THostedBand(const THostedBand &) = delete;
    THostedBand &operator=(const THostedBand &) = delete;
    ~THostedBand();

    // The band of `entry` on the row, or nothing (with a log line) when any step fails.
    [[nodiscard]] static std::unique_ptr<THostedBand> Load(const TRegisteredBand &entry,
                                                           TBandRow *row, orv::com::DWORD bandID,
                                                           orv::com::IWebBrowser2 *browser);

    void Close();

    [[nodiscard]] orv::com::DWORD bandID() const { return m_bandID; }
    // The band window; null once closed or when its parent took it away.
    [[nodiscard]] QWidget *window() const { return m_window; }
    [[nodiscard]] orv::com::IDeskBand *deskBand() const { return m_band.Get(); }
    // The band's own interfaces, each null when the band does not answer it.
    [[nodiscard]] orv::com::IInputObject *inputObject() const { return m_input.Get(); }
    [[nodiscard]] orv::com::IContextMenu *contextMenu() const { return m_menu.Get(); }
    // Asks the band for its sizes again and gives its window what it asks for.
    void UpdateBandInfo();

private:
    THostedBand(TRegisteredBand entry, orv::com::DWORD bandID);
    [[nodiscard]] bool Create(TBandRow *row, orv::com::IWebBrowser2 *browser);

    TRegisteredBand m_entry;
    orv::com::DWORD m_bandID = 0;
    std::unique_ptr<QLibrary> m_library;
    // Whether the library's class factory was asked: from then on its objects may live.
    bool m_made = false;
    orv::com::TComPtr<orv::com::IDeskBand> m_band;
    orv::com::TComPtr<orv::com::IObjectWithSite> m_withSite;
    orv::com::TComPtr<orv::com::IInputObject> m_input;
    orv::com::TComPtr<orv::com::IContextMenu> m_menu;
    QPointer<QWidget> m_window;
};
