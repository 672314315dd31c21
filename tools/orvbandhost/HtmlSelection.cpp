#include "HtmlSelection.h"

#include "ComPtr.h"
#include "ComServer.h"
#include "HtmlTxtRange.h"

#include <QWebEnginePage>

using namespace orv::com;

THtmlSelection::THtmlSelection(QWebEnginePage *page)
    : TComObjectOf(ComServer())
    , m_page(page)
{ }

HRESULT THtmlSelection::createRange(IDispatch **range)
{
    if (!range)
        return E_POINTER;
    *range = nullptr;
    if (!m_page)
        return E_FAIL;
    *range = TComPtr<THtmlTxtRange>(new THtmlTxtRange(m_page)).Detach();
    return S_OK;
}
