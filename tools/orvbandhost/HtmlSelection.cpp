/*
 * Hands a band a text range over the page's selection. The range keeps only the shared TPageText,
 * so creating it reads nothing and fails only when that object is gone.
 */
#include "HtmlSelection.h"

#include "ComPtr.h"
#include "ComServer.h"
#include "HtmlTxtRange.h"
#include "PageText.h"

using namespace orv::com;

THtmlSelection::THtmlSelection(TPageText *text)
    : TComObjectOf(ComServer())
    , m_text(text)
{ }

HRESULT THtmlSelection::createRange(IDispatch **range)
{
    if (!range)
        return E_POINTER;
    *range = nullptr;
    if (!m_text)
        return E_FAIL;
    *range = TComPtr<THtmlTxtRange>(new THtmlTxtRange(m_text)).Detach();
    return S_OK;
}
