/*
 * Is the browser object that bands reach through their site. Navigate loads an address or file
 * into the page. get_Document wraps the page in a new THtmlDocument that shares the one TPageText
 * made here.
 */
#include "WebBrowser.h"

#include "BandHostLog.h"
#include "ComPtr.h"
#include "ComServer.h"
#include "HtmlDocument.h"
#include "PageText.h"

#include <QUrl>
#include <QWebEnginePage>

using namespace orv::com;

// The TPageText is parented to the page, so it lives as long as the page rather than this object,
// and m_text turns null when the page goes.
TWebBrowser::TWebBrowser(QWebEnginePage *page)
    : TComObjectOf(ComServer())
    , m_page(page)
    , m_text(new TPageText(page))
{ }

HRESULT TWebBrowser::Navigate(BSTR URL, VARIANT *, VARIANT *, VARIANT *, VARIANT *)
{
    if (!m_page)
        return E_FAIL;
    // fromUserInput also accepts a bare host name, which gets a scheme, and an absolute path,
    // which becomes a file address.
    const QUrl url = QUrl::fromUserInput(BstrToQString(URL).trimmed());
    if (!url.isValid()) {
        qCWarning(lcBandHost) << "a band asked to open" << BstrToQString(URL)
                              << "which is no address";
        return E_INVALIDARG;
    }
    m_page->setUrl(url);
    return S_OK;
}

HRESULT TWebBrowser::get_Document(IDispatch **ppDisp)
{
    if (!ppDisp)
        return E_POINTER;
    *ppDisp = nullptr;
    if (!m_page)
        return E_FAIL;
    // A page that has not been given an address yet has no document: the call returns S_OK with a
    // null pointer.
    if (m_page->url().isEmpty())
        return S_OK;
    *ppDisp = TComPtr<THtmlDocument>(new THtmlDocument(m_page, m_text)).Detach();
    return S_OK;
}
