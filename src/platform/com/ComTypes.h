#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>

class QMenu;
class QWidget;

// The plain types of the in-process object model the browser and its bands talk through:
// result codes, identifiers, window and menu handles, messages and variants. The browser
// here is our own host program, so a window handle is the Qt widget itself and a menu
// handle the Qt menu; everything else keeps the width and meaning the band expects.
namespace orv::com {

using HRESULT = qint32;
using ULONG = quint32;
using DWORD = quint32;
using UINT = quint32;
using BOOL = qint32;
using LONG = qint32;
using WPARAM = quintptr;
using LPARAM = qintptr;
using UINT_PTR = quintptr;
using LRESULT = qintptr;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

[[nodiscard]] constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
[[nodiscard]] constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
// A success code carrying a count, as a context menu reports the identifiers it used.
[[nodiscard]] constexpr HRESULT MAKE_HRESULT_SUCCESS(quint16 code)
{
    return code;
}

struct GUID
{
    quint32 Data1 = 0;
    quint16 Data2 = 0;
    quint16 Data3 = 0;
    quint8 Data4[8] = {};

    friend constexpr bool operator==(const GUID &, const GUID &) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID &;
using REFCLSID = const CLSID &;
using REFGUID = const GUID &;

[[nodiscard]] constexpr bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b;
}
// The registry's text form: upper case, with braces.
[[nodiscard]] QString GuidToString(REFGUID guid);
// Reads that text form (either case, braces required); false when it is not one.
[[nodiscard]] bool GuidFromString(const QString &text, GUID &guid);

// A window handle is the widget; a menu handle the menu a context menu is added to.
using HWND = QWidget *;
using HMENU = QMenu *;

struct POINTL
{
    LONG x = 0;
    LONG y = 0;
};

struct RECT
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// A keyboard message as the browser hands it to a band before handling it itself.
struct MSG
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;

inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_DELETE = 0x2E;

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;

// A string the callee allocates and the caller frees with SysFreeString. It points at the
// UTF-16 text, which ends with a zero; its length is kept in front of it.
using OLECHAR = char16_t;
using BSTR = OLECHAR *;
[[nodiscard]] BSTR SysAllocStringLen(const OLECHAR *text, UINT length);
[[nodiscard]] BSTR SysAllocString(const QString &text);
void SysFreeString(BSTR text);
[[nodiscard]] UINT SysStringLen(BSTR text);
// The text of a string given back by a callee; the string stays the caller's to free.
[[nodiscard]] QString BstrToQString(BSTR text);

// Owns a string given back through an out-parameter, and frees it.
class TBStr final
{
    Q_DISABLE_COPY_MOVE(TBStr)

public:
    TBStr() = default;
    ~TBStr() { SysFreeString(m_text); }
    [[nodiscard]] BSTR *operator&()
    {
        SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    [[nodiscard]] QString toString() const { return BstrToQString(m_text); }

private:
    BSTR m_text = nullptr;
};

struct IUnknown;

enum VARENUM : quint16 {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_UNKNOWN = 13,
};

// A tagged value as commands and navigation pass their optional arguments. A variant that
// holds a string or an interface owns it: VariantClear frees the one and releases the other.
struct VARIANT
{
    VARENUM vt = VT_EMPTY;
    union
    {
        LONG lVal;
        BSTR bstrVal;
        IUnknown *punkVal;
    };
    VARIANT()
        : lVal(0)
    { }
};
void VariantInit(VARIANT *value);
HRESULT VariantClear(VARIANT *value);

} // namespace orv::com
