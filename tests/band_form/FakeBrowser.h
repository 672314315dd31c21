/*
 * Fake browser objects that answer from a TPage a test fills in, so a band can be driven without a
 * real page. TBrowser owns the page and its flags; each get_Document, get_body, get_selection or
 * createRange call builds a new object, queries it for the requested interface and detaches the
 * reference to the caller. TDocument and TSelection keep a reference to the browser's TPage rather
 * than a copy, so they read its fields at each call and need the TBrowser to outlive them.
 * TTextRange and TElement copy their text when they are made.
 */
#pragma once

#include "BrowserInterfaces.h"
#include "ComObject.h"
#include "ComPtr.h"
#include "ComServer.h"

#include <QString>
#include <QStringList>

// A browser and its page as the band reads them, answering from fields a test sets. What a
// real page can be is offered too: a document that is no HTML document, a selection that is
// no text, calls that fail.
namespace fake {

using namespace orv::com;

// An object that answers nothing beyond IDispatch, as a plug-in's document or a selected image.
class TOtherObject final : public TComObjectOf<IDispatch>
{
public:
    explicit TOtherObject(TComServer &Server)
        : TComObjectOf(Server)
    { }
};

// The selection text is copied when createRange runs, so changing TPage::selection afterwards does
// not change a range already handed out.
class TTextRange final : public TComObjectOf<IHTMLTxtRange>
{
public:
    TTextRange(TComServer &Server, QString Text)
        : TComObjectOf(Server)
        , m_text(std::move(Text))
    { }
    // Allocates a new BSTR on each call; the caller owns it and must free it.
    HRESULT get_text(BSTR *p) override
    {
        *p = SysAllocString(m_text);
        return S_OK;
    }

private:
    QString m_text;
};

class TElement final : public TComObjectOf<IHTMLElement>
{
public:
    TElement(TComServer &Server, QString Text)
        : TComObjectOf(Server)
        , m_text(std::move(Text))
    { }
    HRESULT get_outerText(BSTR *p) override
    {
        *p = SysAllocString(m_text);
        return S_OK;
    }

private:
    QString m_text;
};

// Each flag picks one answer. htmlDocument false makes get_Document return a plain object,
// textSelection false makes createRange return one, hasBody false gives a null body with S_OK, and
// a failing bodyResult is returned by get_body.
struct TPage
{
    QString title = QStringLiteral("Page");
    QString body;
    QString selection;
    bool htmlDocument = true;
    bool textSelection = true;
    bool hasBody = true;
    // get_body checks this before hasBody, so a failing value wins even when hasBody is true.
    HRESULT bodyResult = S_OK;
};

class TSelection final : public TComObjectOf<IHTMLSelectionObject>
{
public:
    TSelection(TComServer &Server, const TPage &Page)
        : TComObjectOf(Server)
        , m_server(Server)
        , m_page(Page)
    { }
    HRESULT createRange(IDispatch **range) override
    {
        if (m_page.textSelection)
            *range = TComPtr<IDispatch>::QueryFrom(new TTextRange(m_server, m_page.selection))
                         .Detach();
        else
            *range = TComPtr<IDispatch>::QueryFrom(new TOtherObject(m_server)).Detach();
        return S_OK;
    }

private:
    TComServer &m_server;
    // A reference to TBrowser::page, read again on each createRange, so the browser must outlive
    // this selection.
    const TPage &m_page;
};

class TDocument final : public TComObjectOf<IHTMLDocument2>
{
public:
    TDocument(TComServer &Server, const TPage &Page)
        : TComObjectOf(Server)
        , m_server(Server)
        , m_page(Page)
    { }
    HRESULT get_body(IHTMLElement **p) override
    {
        *p = nullptr;
        if (FAILED(m_page.bodyResult))
            return m_page.bodyResult;
        if (m_page.hasBody)
            *p = TComPtr<IHTMLElement>::QueryFrom(new TElement(m_server, m_page.body)).Detach();
        return S_OK;
    }
    HRESULT get_title(BSTR *p) override
    {
        *p = SysAllocString(m_page.title);
        return S_OK;
    }
    HRESULT get_selection(IHTMLSelectionObject **p) override
    {
        *p = TComPtr<IHTMLSelectionObject>::QueryFrom(new TSelection(m_server, m_page)).Detach();
        return S_OK;
    }

private:
    TComServer &m_server;
    const TPage &m_page;
};

class TBrowser final : public TComObjectOf<IWebBrowser2>
{
public:
    explicit TBrowser(TComServer &Server)
        : TComObjectOf(Server)
        , m_server(Server)
    { }
    HRESULT Navigate(BSTR URL, VARIANT *, VARIANT *, VARIANT *, VARIANT *) override
    {
        // The address is recorded even when navigateResult is a failure. The other arguments are
        // ignored.
        navigated << BstrToQString(URL);
        return navigateResult;
    }
    HRESULT get_Document(IDispatch **ppDisp) override
    {
        *ppDisp = nullptr;
        // While nothing is loaded, it answers S_OK with a null document, so callers must check the
        // pointer as well as the result.
        if (!loaded)
            return S_OK;
        if (page.htmlDocument)
            *ppDisp = TComPtr<IDispatch>::QueryFrom(new TDocument(m_server, page)).Detach();
        else
            *ppDisp = TComPtr<IDispatch>::QueryFrom(new TOtherObject(m_server)).Detach();
        return S_OK;
    }

    // Public so that tests can set it. Documents already handed out see later changes because they
    // hold a reference to it.
    TPage page;
    bool loaded = true;
    HRESULT navigateResult = S_OK;
    QStringList navigated;

private:
    TComServer &m_server;
};

} // namespace fake
