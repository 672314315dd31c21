#pragma once

#include "BrowserInterfaces.h"
#include "ComObject.h"

#include <QPointer>

class TPageText;

// The text range over the user's selection. Its text is read from the page when asked: a
// selection a script made raises no change signal, so nothing kept earlier can be trusted.
class THtmlTxtRange final : public orv::com::TComObjectOf<orv::com::IHTMLTxtRange>
{
public:
    explicit THtmlTxtRange(TPageText *text);

    orv::com::HRESULT get_text(orv::com::BSTR *p) override;

private:
    QPointer<TPageText> m_text;
};
