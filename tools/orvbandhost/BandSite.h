#pragma once

#include "BandInterfaces.h"
#include "BrowserInterfaces.h"
#include "ComObject.h"
#include "ComPtr.h"

#include <QPointer>

class TBandRow;

// The site the browser hands one band: the row's window as the band window's parent, focus
// changes and band-information changes passed on to the row, and the browser object as the
// browser application service. The row may go before a band lets go of its site; then the
// site answers without it.
class TBandSite final
    : public orv::com::TComObjectOf<orv::com::IInputObjectSite, orv::com::IOleWindow,
                                    orv::com::IOleCommandTarget, orv::com::IServiceProvider>
{
public:
    TBandSite(TBandRow *row, orv::com::DWORD bandID, orv::com::IWebBrowser2 *browser);

    orv::com::HRESULT OnFocusChangeIS(orv::com::IUnknown *punkObj,
                                      orv::com::BOOL fSetFocus) override;

    orv::com::HRESULT GetWindow(orv::com::HWND *phwnd) override;
    orv::com::HRESULT ContextSensitiveHelp(orv::com::BOOL fEnterMode) override;

    orv::com::HRESULT QueryStatus(const orv::com::GUID *pguidCmdGroup, orv::com::ULONG cCmds,
                                  orv::com::OLECMD *prgCmds,
                                  orv::com::OLECMDTEXT *pCmdText) override;
    orv::com::HRESULT Exec(const orv::com::GUID *pguidCmdGroup, orv::com::DWORD nCmdID,
                           orv::com::DWORD nCmdexecopt, orv::com::VARIANT *pvaIn,
                           orv::com::VARIANT *pvaOut) override;

    orv::com::HRESULT QueryService(orv::com::REFGUID guidService, orv::com::REFIID riid,
                                   void **ppvObject) override;

private:
    QPointer<TBandRow> m_row;
    orv::com::DWORD m_bandID = 0;
    orv::com::TComPtr<orv::com::IWebBrowser2> m_browser;
};
