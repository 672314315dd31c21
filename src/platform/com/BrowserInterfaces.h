#pragma once

#include "Unknown.h"

// The browser and its page as a band reads them: the browser gives its document, the
// document its title, body and selection, the selection a text range. Each answer is a
// plain object pointer that the caller asks for the interface it needs.
namespace orv::com {

// An object of the page or the browser, to be asked for its real interface. Nothing here is
// reached by name at run time, so the late-binding members are not offered.
// {00020400-0000-0000-C000-000000000046}
struct IDispatch : IUnknown
{
    static constexpr IID iid { 0x00020400, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

protected:
    ~IDispatch() = default;
};

// {3050F1FF-98B5-11CF-BB82-00AA00BDCE0B}
struct IHTMLElement : IDispatch
{
    static constexpr IID iid {
        0x3050F1FF, 0x98B5, 0x11CF, { 0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B }
    };
    using Extends = IDispatch;

    // The element's text as the page shows it: hidden parts left out, blocks on lines.
    virtual HRESULT get_outerText(BSTR *p) = 0;

protected:
    ~IHTMLElement() = default;
};

// {3050F220-98B5-11CF-BB82-00AA00BDCE0B}
struct IHTMLTxtRange : IDispatch
{
    static constexpr IID iid {
        0x3050F220, 0x98B5, 0x11CF, { 0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B }
    };
    using Extends = IDispatch;

    virtual HRESULT get_text(BSTR *p) = 0;

protected:
    ~IHTMLTxtRange() = default;
};

// {3050F25A-98B5-11CF-BB82-00AA00BDCE0B}
struct IHTMLSelectionObject : IDispatch
{
    static constexpr IID iid {
        0x3050F25A, 0x98B5, 0x11CF, { 0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B }
    };
    using Extends = IDispatch;

    // A range over what the user selected; an empty text range when nothing is.
    virtual HRESULT createRange(IDispatch **range) = 0;

protected:
    ~IHTMLSelectionObject() = default;
};

// {332C4425-26CB-11D0-B483-00C04FD90119}
struct IHTMLDocument2 : IDispatch
{
    static constexpr IID iid {
        0x332C4425, 0x26CB, 0x11D0, { 0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19 }
    };
    using Extends = IDispatch;

    virtual HRESULT get_body(IHTMLElement **p) = 0;
    virtual HRESULT get_title(BSTR *p) = 0;
    virtual HRESULT get_selection(IHTMLSelectionObject **p) = 0;

protected:
    ~IHTMLDocument2() = default;
};

// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
struct IWebBrowser2 : IDispatch
{
    static constexpr IID iid {
        0xD30C1661, 0xCDAF, 0x11D0, { 0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E }
    };
    using Extends = IDispatch;

    // Flags, TargetFrameName, PostData and Headers may each be null or an empty variant.
    virtual HRESULT Navigate(BSTR URL, VARIANT *Flags, VARIANT *TargetFrameName, VARIANT *PostData,
                             VARIANT *Headers)
        = 0;
    // The document shown; null (with S_OK) while none is loaded.
    virtual HRESULT get_Document(IDispatch **ppDisp) = 0;

protected:
    ~IWebBrowser2() = default;
};

} // namespace orv::com
