#pragma once

#include "BrowserInterfaces.h"
#include "ComObject.h"

#include <QPointer>

class QWebEnginePage;

// The page's selection; its ranges read the page when their text is asked for.
class THtmlSelection final : public orv::com::TComObjectOf<orv::com::IHTMLSelectionObject>
{
public:
    explicit THtmlSelection(QWebEnginePage *page);

    orv::com::HRESULT createRange(orv::com::IDispatch **range) override;

private:
    QPointer<QWebEnginePage> m_page;
};
