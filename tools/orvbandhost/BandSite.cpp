/*
 * Implements one band's site, which forwards the band's focus changes and band-information changes
 * to the row, gives the row as the band window's parent, and offers the browser object as the
 * browser application service. Each call checks the QPointer to the row, so a site outliving its
 * row still answers.
 */
#include "BandSite.h"

#include "BandRow.h"
#include "ComServer.h"

using namespace orv::com;

TBandSite::TBandSite(TBandRow *row, DWORD bandID, IWebBrowser2 *browser)
    : TComObjectOf(ComServer())
    , m_row(row)
    , m_bandID(bandID)
    , m_browser(browser)
{ }

HRESULT TBandSite::OnFocusChangeIS(IUnknown *, BOOL fSetFocus)
{
    if (m_row)
        m_row->BandFocusChanged(m_bandID, fSetFocus != 0);
    return S_OK;
}

HRESULT TBandSite::GetWindow(HWND *phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = m_row;
    // The pointer is written before the check, so once the row is gone the band gets null along
    // with E_FAIL.
    return m_row ? S_OK : E_FAIL;
}

HRESULT TBandSite::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

HRESULT TBandSite::QueryStatus(const GUID *, ULONG, OLECMD *, OLECMDTEXT *)
{
    return E_NOTIMPL;
}

HRESULT TBandSite::Exec(const GUID *pguidCmdGroup, DWORD nCmdID, DWORD, VARIANT *pvaIn, VARIANT *)
{
    if (!pguidCmdGroup || !IsEqualGUID(*pguidCmdGroup, CGID_DeskBand))
        return OLECMDERR_E_UNKNOWNGROUP;
    if (nCmdID != DBID_BANDINFOCHANGED)
        return OLECMDERR_E_NOTSUPPORTED;
    // The band names itself in the input; a band that does not is the one this site serves.
    const DWORD bandID = pvaIn && pvaIn->vt == VT_I4 ? static_cast<DWORD>(pvaIn->lVal) : m_bandID;
    if (m_row)
        m_row->BandInfoChanged(bandID);
    return S_OK;
}

HRESULT TBandSite::QueryService(REFGUID guidService, REFIID riid, void **ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    // Only the browser application service is served; any other service, or a missing browser,
    // fails with the output already cleared.
    if (!IsEqualGUID(guidService, SID_SWebBrowserApp) || !m_browser)
        return E_NOINTERFACE;
    return m_browser->QueryInterface(riid, ppvObject);
}
