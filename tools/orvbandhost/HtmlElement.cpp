/*
 * Answers a band's request for the body's outer text from the shared TPageText. The string is
 * handed out only when the read succeeded; otherwise *p stays null and the error is returned.
 */
#include "HtmlElement.h"

#include "ComServer.h"
#include "PageText.h"

using namespace orv::com;

THtmlElement::THtmlElement(TPageText *text)
    : TComObjectOf(ComServer())
    , m_text(text)
{ }

HRESULT THtmlElement::get_outerText(BSTR *p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    if (!m_text)
        return E_FAIL;
    QString text;
    const HRESULT hr = m_text->Body(&text);
    if (SUCCEEDED(hr))
        *p = SysAllocString(text);
    return hr;
}
