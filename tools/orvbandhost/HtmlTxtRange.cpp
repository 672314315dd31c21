/*
 * Gives the range's text as the page's current selection, read through TPageText on each call. A
 * failed read returns its error with *p left null.
 */
#include "HtmlTxtRange.h"

#include "ComServer.h"
#include "PageText.h"

using namespace orv::com;

THtmlTxtRange::THtmlTxtRange(TPageText *text)
    : TComObjectOf(ComServer())
    , m_text(text)
{ }

HRESULT THtmlTxtRange::get_text(BSTR *p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    if (!m_text)
        return E_FAIL;
    QString text;
    const HRESULT hr = m_text->Selection(&text);
    if (SUCCEEDED(hr))
        *p = SysAllocString(text);
    return hr;
}
