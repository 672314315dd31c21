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
    QString text;
    if (!m_text || !m_text->Body(&text))
        return E_FAIL;
    *p = SysAllocString(text);
    return S_OK;
}
