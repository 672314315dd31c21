#pragma once

#include "ComTypes.h"

#include <QObject>
#include <QString>

class QWebEnginePage;

// The page's rendered body text and its selection, as a band asks for them one after the
// other. One look at the page answers both: the first question reads both from the live
// page, and the second is answered from that look as long as no event was processed since,
// so nothing on the page can have changed in between as far as the band can tell.
class TPageText final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageText)

public:
    // Lives as long as the page.
    explicit TPageText(QWebEnginePage *page);

    // What RunPageScript says when the page does not answer.
    [[nodiscard]] orv::com::HRESULT Body(QString *text);
    [[nodiscard]] orv::com::HRESULT Selection(QString *text);

private:
    [[nodiscard]] orv::com::HRESULT Look();

    QWebEnginePage *m_page = nullptr;
    bool m_fresh = false;
    QString m_body;
    QString m_selection;
};
