#pragma once

#include "BandInterfaces.h"
#include "BrowserInterfaces.h"
#include "ComObject.h"
#include "ComPtr.h"

#include <QPointer>

#include <memory>

class TBandForm;

namespace orv::com {
class TWindowHook;
}

// The object a browser makes for the band: it takes the browser's site, finds the browser
// through it, makes the band window inside the site's window and reports its size, passes
// focus and a few keys between browser and window, and adds its items to the band's context
// menu. Reading and speaking are the band window's.
class TIEBand final
    : public orv::com::TComObjectOf<orv::com::IInputObject, orv::com::IContextMenu,
                                    orv::com::IObjectWithSite, orv::com::IPersistStreamInit,
                                    orv::com::IDeskBand>
{
public:
    explicit TIEBand(orv::com::TComServer &server);

    // IInputObject
    orv::com::HRESULT UIActivateIO(orv::com::BOOL fActivate, orv::com::MSG *lpMsg) override;
    orv::com::HRESULT HasFocusIO() override;
    orv::com::HRESULT TranslateAcceleratorIO(orv::com::MSG *lpMsg) override;

    // IContextMenu
    orv::com::HRESULT QueryContextMenu(orv::com::HMENU hMenu, orv::com::UINT indexMenu,
                                       orv::com::UINT idCmdFirst, orv::com::UINT idCmdLast,
                                       orv::com::UINT uFlags) override;
    orv::com::HRESULT InvokeCommand(orv::com::CMINVOKECOMMANDINFO *lpici) override;
    orv::com::HRESULT GetCommandString(orv::com::UINT_PTR idCmd, orv::com::UINT uType,
                                       orv::com::UINT *pwReserved, char *pszName,
                                       orv::com::UINT cchMax) override;

    // IObjectWithSite
    orv::com::HRESULT SetSite(orv::com::IUnknown *pUnkSite) override;
    orv::com::HRESULT GetSite(orv::com::REFIID riid, void **ppvSite) override;

    // IPersistStreamInit: the band keeps nothing.
    orv::com::HRESULT GetClassID(orv::com::CLSID *pClassID) override;
    orv::com::HRESULT IsDirty() override;
    orv::com::HRESULT Load(orv::com::IStream *pStm) override;
    orv::com::HRESULT Save(orv::com::IStream *pStm, orv::com::BOOL fClearDirty) override;
    orv::com::HRESULT GetSizeMax(quint64 *pcbSize) override;
    orv::com::HRESULT InitNew() override;

    // IDeskBand with IDockingWindow and IOleWindow
    orv::com::HRESULT GetWindow(orv::com::HWND *phwnd) override;
    orv::com::HRESULT ContextSensitiveHelp(orv::com::BOOL fEnterMode) override;
    orv::com::HRESULT ShowDW(orv::com::BOOL fShow) override;
    orv::com::HRESULT CloseDW(orv::com::DWORD dwReserved) override;
    orv::com::HRESULT ResizeBorderDW(const orv::com::RECT *prcBorder,
                                     orv::com::IUnknown *punkToolbarSite,
                                     orv::com::BOOL fReserved) override;
    orv::com::HRESULT GetBandInfo(orv::com::DWORD dwBandID, orv::com::DWORD dwViewMode,
                                  orv::com::DESKBANDINFO *pdbi) override;

    // Asks the browser to fetch the band's information again through GetBandInfo.
    void UpdateBandInfo();
    // Sees the band window's messages before the window does.
    void BandWndProc(orv::com::MSG &Message);
    // Tells the site that the band took or lost the focus.
    void FocusChange(bool bHasFocus);

private:
    ~TIEBand() override;
    void ReleaseSite();

    int MenuItems = 0;
    bool HasFocus = false;
    orv::com::DWORD BandID = 0;
    // Stands where the window's saved procedure stood: ending it unhooks the window.
    std::unique_ptr<orv::com::TWindowHook> WndHook;
    orv::com::HWND ParentWnd = nullptr;
    orv::com::TComPtr<orv::com::IInputObjectSite> Site;
    orv::com::TComPtr<orv::com::IOleCommandTarget> cmdTarget;
    // The site's window may destroy the band window before CloseDW comes.
    QPointer<TBandForm> BandForm;
    orv::com::TComPtr<orv::com::IWebBrowser2> IE;
};
