#pragma once

#include "BrowserInterfaces.h"
#include "ComObject.h"

#include <QPointer>

class TPageText;

// The page's body. Its text is the rendered one (what the page's scripts made of it, hidden
// parts left out), read from the live page when asked.
class THtmlElement final : public orv::com::TComObjectOf<orv::com::IHTMLElement>
{
public:
    explicit THtmlElement(TPageText *text);

    orv::com::HRESULT get_outerText(orv::com::BSTR *p) override;

private:
    QPointer<TPageText> m_text;
};
