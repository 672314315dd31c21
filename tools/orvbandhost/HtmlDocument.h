#pragma once

#include "BrowserInterfaces.h"
#include "ComObject.h"

#include <QPointer>

class QWebEnginePage;
class TPageText;

// The document the page shows, answering from the live page each time it is asked.
class THtmlDocument final : public orv::com::TComObjectOf<orv::com::IHTMLDocument2>
{
public:
    THtmlDocument(QWebEnginePage *page, TPageText *text);

    orv::com::HRESULT get_body(orv::com::IHTMLElement **p) override;
    orv::com::HRESULT get_title(orv::com::BSTR *p) override;
    orv::com::HRESULT get_selection(orv::com::IHTMLSelectionObject **p) override;

private:
    QPointer<QWebEnginePage> m_page;
    QPointer<TPageText> m_text;
};
