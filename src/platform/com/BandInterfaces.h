#pragma once

#include "Unknown.h"

// The interfaces between a browser and a toolbar band it hosts: the band answers the
// window, docking, band, input, site, context-menu and persistence interfaces; the site the
// browser hands it answers the input-site, window, command-target and service interfaces.
// Methods stand in their slot order.
namespace orv::com {

// {00000114-0000-0000-C000-000000000046}
struct IOleWindow : IUnknown
{
    static constexpr IID iid { 0x00000114, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

    virtual HRESULT GetWindow(HWND *phwnd) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL fEnterMode) = 0;

protected:
    ~IOleWindow() = default;
};

// {012DD920-7B26-11D0-8CA9-00A0C92DBFE8}
struct IDockingWindow : IOleWindow
{
    static constexpr IID iid {
        0x012DD920, 0x7B26, 0x11D0, { 0x8C, 0xA9, 0x00, 0xA0, 0xC9, 0x2D, 0xBF, 0xE8 }
    };
    using Extends = IOleWindow;

    virtual HRESULT ShowDW(BOOL fShow) = 0;
    virtual HRESULT CloseDW(DWORD dwReserved) = 0;
    virtual HRESULT ResizeBorderDW(const RECT *prcBorder, IUnknown *punkToolbarSite, BOOL fReserved)
        = 0;

protected:
    ~IDockingWindow() = default;
};

inline constexpr DWORD DBIM_MINSIZE = 0x0001;
inline constexpr DWORD DBIM_MAXSIZE = 0x0002;
inline constexpr DWORD DBIM_INTEGRAL = 0x0004;
inline constexpr DWORD DBIM_ACTUAL = 0x0008;
inline constexpr DWORD DBIM_TITLE = 0x0010;
inline constexpr DWORD DBIM_MODEFLAGS = 0x0020;
inline constexpr DWORD DBIM_BKCOLOR = 0x0040;
inline constexpr DWORD DBIMF_NORMAL = 0x0000;

struct DESKBANDINFO
{
    DWORD dwMask = 0;
    POINTL ptMinSize;
    POINTL ptMaxSize;
    POINTL ptIntegral;
    POINTL ptActual;
    OLECHAR wszTitle[256] = {};
    DWORD dwModeFlags = 0;
    quint32 crBkgnd = 0;
};

// {EB0FE172-1A3A-11D0-89B3-00A0C90A90AC}
struct IDeskBand : IDockingWindow
{
    static constexpr IID iid {
        0xEB0FE172, 0x1A3A, 0x11D0, { 0x89, 0xB3, 0x00, 0xA0, 0xC9, 0x0A, 0x90, 0xAC }
    };
    using Extends = IDockingWindow;

    virtual HRESULT GetBandInfo(DWORD dwBandID, DWORD dwViewMode, DESKBANDINFO *pdbi) = 0;

protected:
    ~IDeskBand() = default;
};

// The command group of a band's own commands is the band interface's identifier.
inline constexpr GUID CGID_DeskBand = IDeskBand::iid;
inline constexpr DWORD DBID_BANDINFOCHANGED = 0;

// {68284FAA-6A48-11D0-8C78-00C04FD918B4}
struct IInputObject : IUnknown
{
    static constexpr IID iid {
        0x68284FAA, 0x6A48, 0x11D0, { 0x8C, 0x78, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xB4 }
    };

    virtual HRESULT UIActivateIO(BOOL fActivate, MSG *lpMsg) = 0;
    virtual HRESULT HasFocusIO() = 0;
    virtual HRESULT TranslateAcceleratorIO(MSG *lpMsg) = 0;

protected:
    ~IInputObject() = default;
};

// {F1DB8392-7331-11D0-8C99-00A0C92DBFE8}
struct IInputObjectSite : IUnknown
{
    static constexpr IID iid {
        0xF1DB8392, 0x7331, 0x11D0, { 0x8C, 0x99, 0x00, 0xA0, 0xC9, 0x2D, 0xBF, 0xE8 }
    };

    virtual HRESULT OnFocusChangeIS(IUnknown *punkObj, BOOL fSetFocus) = 0;

protected:
    ~IInputObjectSite() = default;
};

// {FC4801A3-2BA9-11CF-A229-00AA003D7352}
struct IObjectWithSite : IUnknown
{
    static constexpr IID iid {
        0xFC4801A3, 0x2BA9, 0x11CF, { 0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52 }
    };

    virtual HRESULT SetSite(IUnknown *pUnkSite) = 0;
    virtual HRESULT GetSite(REFIID riid, void **ppvSite) = 0;

protected:
    ~IObjectWithSite() = default;
};

struct OLECMD
{
    ULONG cmdID = 0;
    DWORD cmdf = 0;
};
struct OLECMDTEXT;

// What a command target answers for a command group or a command it does not know.
inline constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040100u);
inline constexpr HRESULT OLECMDERR_E_UNKNOWNGROUP = static_cast<HRESULT>(0x80040104u);

// {B722BCCB-4E68-101B-A2BC-00AA00404770}
struct IOleCommandTarget : IUnknown
{
    static constexpr IID iid {
        0xB722BCCB, 0x4E68, 0x101B, { 0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70 }
    };

    virtual HRESULT QueryStatus(const GUID *pguidCmdGroup, ULONG cCmds, OLECMD *prgCmds,
                                OLECMDTEXT *pCmdText)
        = 0;
    virtual HRESULT Exec(const GUID *pguidCmdGroup, DWORD nCmdID, DWORD nCmdexecopt, VARIANT *pvaIn,
                         VARIANT *pvaOut)
        = 0;

protected:
    ~IOleCommandTarget() = default;
};

// {6D5140C1-7436-11CE-8034-00AA006009FA}
struct IServiceProvider : IUnknown
{
    static constexpr IID iid {
        0x6D5140C1, 0x7436, 0x11CE, { 0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA }
    };

    virtual HRESULT QueryService(REFGUID guidService, REFIID riid, void **ppvObject) = 0;

protected:
    ~IServiceProvider() = default;
};

// The browser application service, through which a band finds the browser hosting it.
// {0002DF05-0000-0000-C000-000000000046}
inline constexpr GUID SID_SWebBrowserApp {
    0x0002DF05, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 }
};

// What a context menu's InvokeCommand is given. lpVerb is either a verb string or, with its
// high word zero, the command's offset in its low word.
struct CMINVOKECOMMANDINFO
{
    DWORD cbSize = sizeof(CMINVOKECOMMANDINFO);
    DWORD fMask = 0;
    HWND hwnd = nullptr;
    const char *lpVerb = nullptr;
    const char *lpParameters = nullptr;
    const char *lpDirectory = nullptr;
    int nShow = 0;
    DWORD dwHotKey = 0;
};
// The lpVerb of a command given by its offset.
[[nodiscard]] inline const char *MAKEINTRESOURCEA(quint16 offset)
{
    return reinterpret_cast<const char *>(static_cast<quintptr>(offset));
}
[[nodiscard]] inline bool IS_INTRESOURCE(const char *verb)
{
    return (reinterpret_cast<quintptr>(verb) >> 16) == 0;
}

// {000214E4-0000-0000-C000-000000000046}
struct IContextMenu : IUnknown
{
    static constexpr IID iid { 0x000214E4, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

    virtual HRESULT QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                     UINT uFlags)
        = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO *pici) = 0;
    virtual HRESULT GetCommandString(UINT_PTR idCmd, UINT uType, UINT *pReserved, char *pszName,
                                     UINT cchMax)
        = 0;

protected:
    ~IContextMenu() = default;
};

// A byte stream, as a browser hands one to a band to restore or keep its state.
// {0000000C-0000-0000-C000-000000000046}
struct IStream : IUnknown
{
    static constexpr IID iid { 0x0000000C, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

    virtual HRESULT Read(void *pv, ULONG cb, ULONG *pcbRead) = 0;
    virtual HRESULT Write(const void *pv, ULONG cb, ULONG *pcbWritten) = 0;

protected:
    ~IStream() = default;
};

// {0000010C-0000-0000-C000-000000000046}
struct IPersist : IUnknown
{
    static constexpr IID iid { 0x0000010C, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

    virtual HRESULT GetClassID(CLSID *pClassID) = 0;

protected:
    ~IPersist() = default;
};

// {7FD52380-4E07-101B-AE2D-08002B2EC713}
struct IPersistStreamInit : IPersist
{
    static constexpr IID iid {
        0x7FD52380, 0x4E07, 0x101B, { 0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13 }
    };
    using Extends = IPersist;

    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream *pStm) = 0;
    virtual HRESULT Save(IStream *pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(quint64 *pcbSize) = 0;
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

// The category a class implementing a desk band registers itself under.
// {00021492-0000-0000-C000-000000000046}
inline constexpr GUID CATID_DeskBand {
    0x00021492, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 }
};

} // namespace orv::com
