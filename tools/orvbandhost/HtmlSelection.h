#pragma once

#include "BrowserInterfaces.h"
#include "ComObject.h"

#include <QPointer>

class TPageText;

// The page's selection; its ranges read the page when their text is asked for.
class THtmlSelection final : public orv::com::TComObjectOf<orv::com::IHTMLSelectionObject>
{
public:
    explicit THtmlSelection(TPageText *text);

    orv::com::HRESULT createRange(orv::com::IDispatch **range) override;

private:
    QPointer<TPageText> m_text;
};
