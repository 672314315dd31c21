#pragma once

#include "BrowserInterfaces.h"
#include "ComObject.h"

#include <QPointer>

class QWebEnginePage;
class TPageText;

// The browser as its bands reach it through their site: it navigates the page view and hands
// out the document shown. Once the page is gone every call fails.
class TWebBrowser final : public orv::com::TComObjectOf<orv::com::IWebBrowser2>
{
public:
    explicit TWebBrowser(QWebEnginePage *page);

    orv::com::HRESULT Navigate(orv::com::BSTR URL, orv::com::VARIANT *Flags,
                               orv::com::VARIANT *TargetFrameName, orv::com::VARIANT *PostData,
                               orv::com::VARIANT *Headers) override;
    orv::com::HRESULT get_Document(orv::com::IDispatch **ppDisp) override;

private:
    QPointer<QWebEnginePage> m_page;
    QPointer<TPageText> m_text;
};
