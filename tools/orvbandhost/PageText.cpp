#include "PageText.h"

#include "PageScript.h"

#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

TPageText::TPageText(QWebEnginePage *page)
    : QObject(page)
    , m_page(page)
{ }

bool TPageText::Body(QString *text)
{
    if (!Look())
        return false;
    *text = m_body;
    return true;
}

bool TPageText::Selection(QString *text)
{
    if (!Look())
        return false;
    *text = m_selection;
    return true;
}

bool TPageText::Look()
{
    if (m_fresh)
        return true;
    // The page, and this with it, may close while the script runs.
    const QPointer<TPageText> alive(this);
    QVariant answer;
    const bool answered = RunPageScript(m_page,
                                        u"[window.getSelection().toString(),"
                                        " document.body ? document.body.innerText : '']"_s,
                                        &answer);
    if (!alive || !answered)
        return false;
    const QVariantList texts = answer.toList();
    m_selection = texts.value(0).toString();
    m_body = texts.value(1).toString();
    m_fresh = true;
    // The look holds until events run again.
    QTimer::singleShot(0, this, [this] {
        m_fresh = false;
        m_body.clear();
        m_selection.clear();
    });
    return true;
}
