/*
 * A fake browser and a fake browser site, for driving a band object from the host's side.
 * TFakeBrowser answers Navigate with success and get_Document with success and a null document, so
 * it is a browser with no page. TSiteOf implements whichever interfaces it is instantiated with.
 * It hands out the row window, writes each focus note and Exec into a SiteLog the test owns, and
 * leads to the browser only through QueryService. The site keeps the log by reference, so the log
 * must outlive the site.
 */
#pragma once

#include "BandInterfaces.h"
#include "BrowserInterfaces.h"
#include "ComObject.h"
#include "ComServer.h"

#include <QWidget>

#include <memory>

// The browser as a band sees it, from the host's side: no page, only the object.
class TFakeBrowser final : public orv::com::TComObjectOf<orv::com::IWebBrowser2>
{
public:
    TFakeBrowser()
        : TComObjectOf(orv::com::ComServer())
    { }
    orv::com::HRESULT Navigate(orv::com::BSTR, orv::com::VARIANT *, orv::com::VARIANT *,
                               orv::com::VARIANT *, orv::com::VARIANT *) override
    {
        return orv::com::S_OK;
    }
    orv::com::HRESULT get_Document(orv::com::IDispatch **ppDisp) override
    {
        *ppDisp = nullptr;
        return orv::com::S_OK;
    }

private:
    // The destructor is private, so the object cannot live on the stack or be deleted directly by
    // a caller.
    ~TFakeBrowser() override = default;
};

// What the site was told, for the test to check.
struct SiteLog
{
    int focusCalls = 0;
    orv::com::BOOL lastFocus = 0;
    orv::com::IUnknown *lastFocusObject = nullptr;
    int execCalls = 0;
    orv::com::GUID execGroup;
    orv::com::DWORD execCommand = 0xFFFF;
    orv::com::VARIANT execIn;
    bool ended = false;
};

// The site a browser hands its band: the band row's window, focus notes, commands and the
// browser service (when it has a browser).
template<class... Interfaces> class TSiteOf final : public orv::com::TComObjectOf<Interfaces...>
{
public:
    TSiteOf(QWidget *window, orv::com::IWebBrowser2 *browser, SiteLog &log)
        : orv::com::TComObjectOf<Interfaces...>(orv::com::ComServer())
        , m_window(window)
        , m_browser(browser)
        , m_log(log)
    { }

    // The object pointer is stored without AddRef. It is only for comparing identity, never for
    // calling through.
    orv::com::HRESULT OnFocusChangeIS(orv::com::IUnknown *punkObj, orv::com::BOOL fSetFocus)
    {
        ++m_log.focusCalls;
        m_log.lastFocus = fSetFocus;
        m_log.lastFocusObject = punkObj;
        return orv::com::S_OK;
    }
    orv::com::HRESULT GetWindow(orv::com::HWND *phwnd)
    {
        *phwnd = m_window;
        return orv::com::S_OK;
    }
    orv::com::HRESULT ContextSensitiveHelp(orv::com::BOOL) { return orv::com::E_NOTIMPL; }
    orv::com::HRESULT QueryStatus(const orv::com::GUID *, orv::com::ULONG, orv::com::OLECMD *,
                                  orv::com::OLECMDTEXT *)
    {
        return orv::com::E_NOTIMPL;
    }
    orv::com::HRESULT Exec(const orv::com::GUID *pguidCmdGroup, orv::com::DWORD nCmdID,
                           orv::com::DWORD, orv::com::VARIANT *pvaIn, orv::com::VARIANT *)
    {
        ++m_log.execCalls;
        // A null command group is logged as a value-initialized GUID.
        m_log.execGroup = pguidCmdGroup ? *pguidCmdGroup : orv::com::GUID {};
        m_log.execCommand = nCmdID;
        // Only the type tag and the lVal member are copied, so only long-valued arguments such as
        // a band number can be checked.
        if (pvaIn) {
            m_log.execIn.vt = pvaIn->vt;
            m_log.execIn.lVal = pvaIn->lVal;
        }
        return orv::com::S_OK;
    }
    orv::com::HRESULT QueryService(orv::com::REFGUID guidService, orv::com::REFIID riid,
                                   void **ppvObject)
    {
        *ppvObject = nullptr;
        // *ppvObject is nulled first, so every failing path leaves the caller a null pointer. With
        // no browser, or any service other than the browser app, the result is E_NOINTERFACE.
        if (!m_browser || !orv::com::IsEqualGUID(guidService, orv::com::SID_SWebBrowserApp))
            return orv::com::E_NOINTERFACE;
        return m_browser->QueryInterface(riid, ppvObject);
    }

private:
    // Setting ended lets a test see that every reference to the site was released.
    ~TSiteOf() override { m_log.ended = true; }

    QWidget *m_window = nullptr;
    orv::com::IWebBrowser2 *m_browser = nullptr;
    SiteLog &m_log;
};

using TFakeSite = TSiteOf<orv::com::IInputObjectSite, orv::com::IOleWindow,
                          orv::com::IOleCommandTarget, orv::com::IServiceProvider>;
// A site that cannot take commands, and so cannot lead to the browser either.
using TSiteWithoutCommands = TSiteOf<orv::com::IInputObjectSite, orv::com::IOleWindow>;
