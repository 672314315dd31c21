#include "HtmlDocument.h"

#include "ComPtr.h"
#include "ComServer.h"
#include "HtmlElement.h"
#include "HtmlSelection.h"

#include <QWebEnginePage>

using namespace orv::com;

THtmlDocument::THtmlDocument(QWebEnginePage *page)
    : TComObjectOf(ComServer())
    , m_page(page)
{ }

HRESULT THtmlDocument::get_body(IHTMLElement **p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    if (!m_page)
        return E_FAIL;
    *p = TComPtr<THtmlElement>(new THtmlElement(m_page)).Detach();
    return S_OK;
}

HRESULT THtmlDocument::get_title(BSTR *p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    if (!m_page)
        return E_FAIL;
    *p = SysAllocString(m_page->title());
    return S_OK;
}

HRESULT THtmlDocument::get_selection(IHTMLSelectionObject **p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    if (!m_page)
        return E_FAIL;
    *p = TComPtr<THtmlSelection>(new THtmlSelection(m_page)).Detach();
    return S_OK;
}
