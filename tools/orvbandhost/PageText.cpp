/*
 * Reads the page's selection and body text with one script and keeps both until the event loop
 * next runs. Body and Selection asked back to back therefore see the same look at the page, and
 * the next turn of events forces a new read.
 */
#include "PageText.h"

#include "PageScript.h"

#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

// Parented to the page, so it is deleted along with the page.
TPageText::TPageText(QWebEnginePage *page)
    : QObject(page)
    , m_page(page)
{ }

using namespace orv::com;

HRESULT TPageText::Body(QString *text)
{
    const HRESULT hr = Look();
    if (SUCCEEDED(hr))
        *text = m_body;
    return hr;
}

HRESULT TPageText::Selection(QString *text)
{
    const HRESULT hr = Look();
    if (SUCCEEDED(hr))
        *text = m_selection;
    return hr;
}

HRESULT TPageText::Look()
{
    if (m_fresh)
        return S_OK;
    // The page, and this with it, may close while the script runs.
    const QPointer<TPageText> alive(this);
    QVariant answer;
    const HRESULT hr = RunPageScript(m_page,
                                     u"[window.getSelection().toString(),"
                                     " document.body ? document.body.innerText : '']"_s,
                                     &answer);
    if (!alive)
        return E_FAIL;
    if (FAILED(hr))
        return hr;
    // Missing entries become empty strings, because value() gives a default QVariant when the list
    // is short or the answer is no list.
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
    return S_OK;
}
