/*
 * Gives a band the page's document. The body and the selection are new objects on each request,
 * and both share the page's TPageText, so they read the live page. Each getter clears its out
 * pointer first, and the body and selection getters fail with E_FAIL once the page is gone.
 */
#include "HtmlDocument.h"

#include "ComPtr.h"
#include "ComServer.h"
#include "HtmlElement.h"
#include "HtmlSelection.h"
#include "PageScript.h"
#include "PageText.h"

#include <QWebEnginePage>

using namespace orv::com;
using namespace Qt::StringLiterals;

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

// When the page is gone the call fails inside RunPageScript with E_FAIL. Any failure result of the
// script is passed on with *p left null.
HRESULT THtmlDocument::get_title(BSTR *p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    // The document's own title: the view's title stands in the page's address where the page
    // has none, or only blanks.
    QVariant title;
    const HRESULT hr = RunPageScript(m_page, u"document.title"_s, &title);
    if (FAILED(hr))
        return hr;
    *p = SysAllocString(title.toString());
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
