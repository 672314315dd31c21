#include "IEBand.h"

#include "BandForm.h"
#include "IEBandFactory.h"
#include "VxApp.h"
#include "VxConfigWrite.h"
#include "WindowHook.h"
#include "WindowMessages.h"

#include <QMenu>

using namespace Qt::StringLiterals;
using namespace orv::com;

namespace {

// The items of the band's context menu, by command offset.
constexpr UINT CmdUpdateBandInfo = 0;
constexpr UINT CmdInformation = 1;
constexpr UINT CmdAbout = 2;

} // namespace

TIEBand::TIEBand(TComServer &server)
    : TComObjectOf(server)
{ }

// The window outlives the object (only CloseDW ends it), but must not call into it.
TIEBand::~TIEBand() = default;

HRESULT TIEBand::UIActivateIO(BOOL fActivate, MSG *)
{
    HasFocus = fActivate != 0;
    if (HasFocus && BandForm)
        BandForm->setFocus(Qt::OtherFocusReason);
    return S_OK;
}

HRESULT TIEBand::HasFocusIO()
{
    return HasFocus ? S_OK : S_FALSE;
}

HRESULT TIEBand::TranslateAcceleratorIO(MSG *lpMsg)
{
    if (!lpMsg)
        return E_POINTER;
    // The release of Enter would reach the browser after the band acted on the press.
    if (lpMsg->message == WM_KEYUP && lpMsg->wParam == VK_RETURN)
        return S_OK;
    // Keys the browser would take for itself while the band's edit fields need them.
    const bool backspace
        = (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_KEYUP) && lpMsg->wParam == VK_BACK;
    const bool moving
        = (lpMsg->wParam >= VK_END && lpMsg->wParam <= VK_DOWN) || lpMsg->wParam == VK_DELETE;
    if (backspace || moving) {
        TranslateMessage(lpMsg);
        DispatchMessageW(lpMsg);
        return S_OK;
    }
    return S_FALSE;
}

HRESULT TIEBand::QueryContextMenu(HMENU hMenu, UINT indexMenu, UINT idCmdFirst, UINT, UINT)
{
    // Each goes in at the same position, so they end up in the opposite order.
    InsertMenuW(hMenu, indexMenu, MF_BYPOSITION, idCmdFirst + CmdAbout,
                reinterpret_cast<const OLECHAR *>(u"About..."));
    const QString information = AppTitle() + u' ' + AppVersion();
    InsertMenuW(hMenu, indexMenu, MF_BYPOSITION, idCmdFirst + CmdInformation,
                reinterpret_cast<const OLECHAR *>(information.utf16()));
    InsertMenuW(hMenu, indexMenu, MF_BYPOSITION, idCmdFirst + CmdUpdateBandInfo,
                reinterpret_cast<const OLECHAR *>(u"Update Bandinfo"));
    MenuItems = 3;
    return MAKE_HRESULT_SUCCESS(3);
}

HRESULT TIEBand::InvokeCommand(CMINVOKECOMMANDINFO *lpici)
{
    if (!lpici)
        return E_INVALIDARG;
    if (!IS_INTRESOURCE(lpici->lpVerb))
        return E_FAIL;
    const auto offset = static_cast<int>(reinterpret_cast<quintptr>(lpici->lpVerb) & 0xFFFF);
    if (offset > MenuItems - 1)
        return E_FAIL;
    if (offset == CmdUpdateBandInfo)
        UpdateBandInfo();
    return S_OK;
}

HRESULT TIEBand::GetCommandString(UINT_PTR, UINT, UINT *, char *, UINT)
{
    return S_OK;
}

void TIEBand::ReleaseSite()
{
    Site = nullptr;
    cmdTarget = nullptr;
    IE = nullptr;
    ParentWnd = nullptr;
}

HRESULT TIEBand::SetSite(IUnknown *pUnkSite)
{
    // Without a site the band lets go of the old one; keeping it would keep band and site
    // alive for each other forever.
    ReleaseSite();
    if (!pUnkSite)
        return S_OK;
    auto site = TComPtr<IInputObjectSite>::QueryFrom(pUnkSite);
    const auto window = TComPtr<IOleWindow>::QueryFrom(pUnkSite);
    auto target = TComPtr<IOleCommandTarget>::QueryFrom(pUnkSite);
    if (!site || !window || !target)
        return E_NOINTERFACE;
    Site = std::move(site);
    window->GetWindow(&ParentWnd);
    cmdTarget = std::move(target);
    if (const auto services = TComPtr<IServiceProvider>::QueryFrom(cmdTarget))
        services->QueryService(SID_SWebBrowserApp, IWebBrowser2::iid,
                               reinterpret_cast<void **>(IE.PutAddress()));
    return S_OK;
}

HRESULT TIEBand::GetSite(REFIID riid, void **ppvSite)
{
    if (!ppvSite)
        return E_POINTER;
    *ppvSite = nullptr;
    return Site ? Site->QueryInterface(riid, ppvSite) : E_FAIL;
}

HRESULT TIEBand::GetClassID(CLSID *pClassID)
{
    if (!pClassID)
        return E_POINTER;
    *pClassID = CLSID_IEBand;
    return S_OK;
}

HRESULT TIEBand::IsDirty()
{
    return S_FALSE;
}

HRESULT TIEBand::Load(IStream *)
{
    return S_OK;
}

HRESULT TIEBand::Save(IStream *, BOOL)
{
    return S_OK;
}

HRESULT TIEBand::GetSizeMax(quint64 *)
{
    return E_NOTIMPL;
}

HRESULT TIEBand::InitNew()
{
    return E_NOTIMPL;
}

HRESULT TIEBand::GetWindow(HWND *phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = nullptr;
    if (!BandForm) {
        // A band window needs the site's window to live in.
        if (!ParentWnd)
            return E_FAIL;
        BandForm = new TBandForm(ParentWnd);
        BandForm->IE = IE;
        WndHook = std::make_unique<TWindowHook>(BandForm,
                                                [this](MSG &Message) { BandWndProc(Message); });
        BandForm->show();
    }
    *phwnd = BandForm;
    return S_OK;
}

HRESULT TIEBand::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

HRESULT TIEBand::ShowDW(BOOL fShow)
{
    HasFocus = fShow != 0;
    FocusChange(HasFocus);
    return S_OK;
}

HRESULT TIEBand::CloseDW(DWORD)
{
    WndHook.reset();
    // Gone when the call returns: the browser may end the site's window right after.
    delete BandForm.data();
    // What the band changed is written while the browser can still show why it cannot be; the
    // library's unloading tries once more, silently.
    (void)WriteAppConfig();
    return S_OK;
}

HRESULT TIEBand::ResizeBorderDW(const RECT *, IUnknown *, BOOL)
{
    return E_NOTIMPL;
}

HRESULT TIEBand::GetBandInfo(DWORD dwBandID, DWORD, DESKBANDINFO *pdbi)
{
    BandID = dwBandID;
    if (!pdbi)
        return E_POINTER;
    if (pdbi->dwMask & DBIM_MINSIZE)
        pdbi->ptMinSize = { 0, 22 };
    if (pdbi->dwMask & DBIM_MAXSIZE)
        pdbi->ptMaxSize = { -1, -1 };
    if (pdbi->dwMask & DBIM_INTEGRAL)
        pdbi->ptIntegral = { 1, 1 };
    if (pdbi->dwMask & DBIM_ACTUAL)
        pdbi->ptActual = BandForm ? POINTL { BandForm->width(), BandForm->height() } : POINTL {};
    if (pdbi->dwMask & DBIM_TITLE)
        pdbi->wszTitle[0] = 0;
    if (pdbi->dwMask & DBIM_MODEFLAGS)
        pdbi->dwModeFlags = DBIMF_NORMAL;
    // The browser paints the band's background itself.
    pdbi->dwMask &= ~DBIM_BKCOLOR;
    return S_OK;
}

void TIEBand::UpdateBandInfo()
{
    if (!cmdTarget)
        return;
    VARIANT in;
    in.vt = VT_I4;
    in.lVal = static_cast<LONG>(BandID);
    VARIANT out;
    cmdTarget->Exec(&CGID_DeskBand, DBID_BANDINFOCHANGED, 0, &in, &out);
    VariantClear(&out);
}

void TIEBand::BandWndProc(MSG &Message)
{
    if (Message.message == WM_PARENTNOTIFY) {
        HasFocus = true;
        FocusChange(true);
    }
}

void TIEBand::FocusChange(bool bHasFocus)
{
    if (Site)
        Site->OnFocusChangeIS(Unknown(), bHasFocus ? -1 : 0);
}
