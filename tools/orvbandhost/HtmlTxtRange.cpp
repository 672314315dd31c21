#include "HtmlTxtRange.h"

#include "ComServer.h"
#include "PageScript.h"

#include <QWebEnginePage>

using namespace Qt::StringLiterals;
using namespace orv::com;

THtmlTxtRange::THtmlTxtRange(QWebEnginePage *page)
    : TComObjectOf(ComServer())
    , m_page(page)
{ }

HRESULT THtmlTxtRange::get_text(BSTR *p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    QVariant text;
    if (!RunPageScript(m_page, u"window.getSelection().toString()"_s, &text))
        return E_FAIL;
    *p = SysAllocString(text.toString());
    return S_OK;
}
