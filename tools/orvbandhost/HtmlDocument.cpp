#include "HtmlDocument.h"

#include "ComPtr.h"
#include "ComServer.h"
#include "HtmlElement.h"
#include "HtmlSelection.h"
#include "PageText.h"

#include <QWebEnginePage>

using namespace orv::com;

THtmlDocument::THtmlDocument(QWebEnginePage *page, TPageText *text)
    : TComObjectOf(ComServer())
    , m_page(page)
    , m_text(text)
{ }

HRESULT THtmlDocument::get_body(IHTMLElement **p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    if (!m_page)
        return E_FAIL;
    *p = TComPtr<THtmlElement>(new THtmlElement(m_text)).Detach();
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
    *p = TComPtr<THtmlSelection>(new THtmlSelection(m_text)).Detach();
    return S_OK;
}
