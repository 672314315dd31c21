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
    QString text;
    if (!m_text || !m_text->Selection(&text))
        return E_FAIL;
    *p = SysAllocString(text);
    return S_OK;
}
