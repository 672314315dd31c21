#pragma once

#include "BrowserInterfaces.h"
#include "ComObject.h"

#include <QPointer>

class QWebEnginePage;

// The page's body. Its text is the rendered one (what the page's scripts made of it, hidden
// parts left out), read from the live page when asked.
class THtmlElement final : public orv::com::TComObjectOf<orv::com::IHTMLElement>
{
public:
    explicit THtmlElement(QWebEnginePage *page);

    orv::com::HRESULT get_outerText(orv::com::BSTR *p) override;

private:
    QPointer<QWebEnginePage> m_page;
};
