#include "BandHostFixture.h"
#include "BandRow.h"
#include "ComPtr.h"
#include "PageScript.h"

#include <QWebEngineView>

using namespace Qt::StringLiterals;
using namespace orv::com;

namespace {

// The document the browser object hands out, asked for the interface a band uses.
TComPtr<IHTMLDocument2> Document(IWebBrowser2 *browser)
{
    TComPtr<IDispatch> shown;
    if (FAILED(browser->get_Document(shown.PutAddress())))
        return {};
    return TComPtr<IHTMLDocument2>::QueryFrom(shown);
}

TComPtr<IHTMLElement> Body(const TComPtr<IHTMLDocument2> &document)
{
    TComPtr<IHTMLElement> body;
    if (!document || FAILED(document->get_body(body.PutAddress())))
        return {};
    return body;
}

// The text of the selection's range, as a band reads it; `hr` what the range answered.
QString SelectionText(const TComPtr<IHTMLDocument2> &document, HRESULT &hr)
{
    TComPtr<IHTMLSelectionObject> selection;
    hr = document->get_selection(selection.PutAddress());
    if (FAILED(hr) || !selection)
        return {};
    TComPtr<IDispatch> range;
    hr = selection->createRange(range.PutAddress());
    auto text = TComPtr<IHTMLTxtRange>::QueryFrom(range);
    if (FAILED(hr) || !text)
        return {};
    TBStr value;
    hr = text->get_text(&value);
    return value.toString();
}

} // namespace

using BrowserObjects = BandHostTest;

TEST_F(BrowserObjects, BodyTextAndTitleAreWhatThePageShowsAfterItsScripts)
{
    ASSERT_TRUE(load(u"scripted.html"_s));
    const TComPtr<IHTMLDocument2> document = Document(window->bandRow()->browser());
    ASSERT_TRUE(document);
    TBStr title;
    ASSERT_EQ(document->get_title(&title), S_OK);
    EXPECT_EQ(title.toString(), u"Scripted page"_s);

    const TComPtr<IHTMLElement> body = Body(document);
    ASSERT_TRUE(body);
    TBStr text;
    ASSERT_EQ(body->get_outerText(&text), S_OK);
    const QString shown = text.toString();
    EXPECT_TRUE(shown.contains(u"Hello from the script."_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"A second sentence follows here."_s)) << shown.toStdString();
    for (const QString &absent :
         { u"Words in the source."_s, u"Hidden words."_s, u"<p"_s, u"getElementById"_s })
        EXPECT_FALSE(shown.contains(absent)) << absent.toStdString();
}

// The title is the document's own: a page without one, or with only blanks in it, has none,
// where the browser's window shows the page's address instead.
TEST_F(BrowserObjects, TitleIsEmptyForAPageWithoutOne)
{
    for (const QString &page : { u"blank-title.html"_s, u"untitled.html"_s }) {
        ASSERT_TRUE(load(page)) << page.toStdString();
        ASSERT_FALSE(window->page()->title().isEmpty()) << page.toStdString();
        const TComPtr<IHTMLDocument2> document = Document(window->bandRow()->browser());
        ASSERT_TRUE(document);
        TBStr title;
        ASSERT_EQ(document->get_title(&title), S_OK);
        EXPECT_EQ(title.toString(), QString()) << page.toStdString();
    }
}

TEST_F(BrowserObjects, SelectionRangeReadsWhatIsSelectedNowAlsoWhenAScriptSelectedIt)
{
    ASSERT_TRUE(load(u"scripted.html"_s));
    const TComPtr<IHTMLDocument2> document = Document(window->bandRow()->browser());
    ASSERT_TRUE(document);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(SelectionText(document, hr), QString());
    EXPECT_EQ(hr, S_OK);

    // A selection made by a script raises no change signal in the view.
    ASSERT_EQ(RunPageScript(window->page(),
                            u"var r = document.createRange();"
                            "r.selectNodeContents(document.getElementById('lead'));"
                            "getSelection().removeAllRanges(); getSelection().addRange(r);"_s,
                            nullptr),
              S_OK);
    EXPECT_EQ(SelectionText(document, hr), u"Hello from the script."_s);
    EXPECT_EQ(hr, S_OK);
}

TEST_F(BrowserObjects, NoDocumentBeforeAPageIsLoaded)
{
    TComPtr<IDispatch> shown;
    EXPECT_EQ(window->bandRow()->browser()->get_Document(shown.PutAddress()), S_OK);
    EXPECT_FALSE(shown);
}

TEST_F(BrowserObjects, NavigateOpensTheAddressAndRefusesWhatIsNone)
{
    IWebBrowser2 *browser = window->bandRow()->browser();
    QSignalSpy loaded(window->page(), &QWebEnginePage::loadFinished);
    const QString address
        = QUrl::fromLocalFile(QStringLiteral(ORV_TEST_DATA_DIR) + u"band_host/scripted.html"_s)
              .toString();
    BSTR url = SysAllocString(address);
    EXPECT_EQ(browser->Navigate(url, nullptr, nullptr, nullptr, nullptr), S_OK);
    SysFreeString(url);
    ASSERT_TRUE(pumpUntil([&] { return !loaded.isEmpty(); }, 60000));
    EXPECT_EQ(window->page()->url().toString(), address);

    EXPECT_EQ(browser->Navigate(nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

// A band may keep what it was given after the browser closed the page: asking then fails
// cleanly instead of reaching a page that is gone.
TEST_F(BrowserObjects, ObjectsKeptAfterThePageWentFail)
{
    ASSERT_TRUE(load(u"scripted.html"_s));
    TComPtr<IWebBrowser2> browser(window->bandRow()->browser());
    const TComPtr<IHTMLDocument2> document = Document(browser.Get());
    const TComPtr<IHTMLElement> body = Body(document);
    ASSERT_TRUE(body);
    window.reset();

    TBStr text;
    EXPECT_EQ(body->get_outerText(&text), E_FAIL);
    TBStr title;
    EXPECT_EQ(document->get_title(&title), E_FAIL);
    TComPtr<IDispatch> shown;
    EXPECT_EQ(browser->get_Document(shown.PutAddress()), E_FAIL);
    BSTR url = SysAllocString(u"about:blank"_s);
    EXPECT_EQ(browser->Navigate(url, nullptr, nullptr, nullptr, nullptr), E_FAIL);
    SysFreeString(url);
}

// A page busy in an endless script never answers: the band's question fails after the bound
// instead of hanging the browser.
TEST_F(BrowserObjects, PageThatNeverAnswersFailsTheQuestion)
{
    ASSERT_TRUE(load(u"scripted.html"_s));
    const TComPtr<IHTMLElement> body = Body(Document(window->bandRow()->browser()));
    ASSERT_TRUE(body);
    window->page()->runJavaScript(u"for (;;) {}"_s);
    TBStr text;
    EXPECT_EQ(body->get_outerText(&text), E_FAIL);
    EXPECT_TRUE(text.toString().isEmpty());
}
