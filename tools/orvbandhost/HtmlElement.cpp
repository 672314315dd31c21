#include "HtmlElement.h"

#include "ComServer.h"
#include "PageScript.h"

#include <QWebEnginePage>

using namespace Qt::StringLiterals;
using namespace orv::com;

THtmlElement::THtmlElement(QWebEnginePage *page)
    : TComObjectOf(ComServer())
    , m_page(page)
{ }

HRESULT THtmlElement::get_outerText(BSTR *p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    QVariant text;
    if (!RunPageScript(m_page, u"document.body ? document.body.innerText : ''"_s, &text))
        return E_FAIL;
    *p = SysAllocString(text.toString());
    return S_OK;
}
