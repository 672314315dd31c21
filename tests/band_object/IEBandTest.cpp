#include "BandLibrary.h"
#include "ComPtr.h"
#include "EventPump.h"
#include "FakeSite.h"
#include "TempRegistry.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orv::com;

namespace {

constexpr CLSID CLSID_IEBand {
    0xCFE40ED8, 0x564E, 0x4693, { 0xA9, 0xD9, 0x80, 0xDB, 0x70, 0xC8, 0xE4, 0x60 }
};

} // namespace

// One band library for the whole suite, as a browser loads it once; each test makes its own
// band objects and window row and leaves no object behind.
class IEBandTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        s_library = std::make_unique<BandLibrary>(s_folder->path());
    }
    static void TearDownTestSuite()
    {
        s_library.reset();
        s_folder.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_library->IsLoaded()) << BandLibrary::Error().toStdString();
        ASSERT_EQ(s_library->GetClassObject()(CLSID_IEBand, IClassFactory::iid,
                                              reinterpret_cast<void **>(m_factory.PutAddress())),
                  S_OK);
        m_row.resize(600, 40);
        m_site
            = TComPtr<IUnknown>::Attach((new TFakeSite(&m_row, m_browser.Get(), m_log))->Unknown());
        m_site->AddRef();
    }
    void TearDown() override
    {
        m_site = nullptr;
        m_factory = nullptr;
        EXPECT_EQ(s_library->CanUnloadNow()(), S_OK) << "a band or factory was left behind";
    }

    // A new band object, asked for its band interface.
    TComPtr<IDeskBand> NewBand()
    {
        TComPtr<IDeskBand> band;
        EXPECT_EQ(m_factory->CreateInstance(nullptr, IDeskBand::iid,
                                            reinterpret_cast<void **>(band.PutAddress())),
                  S_OK);
        return band;
    }
    TComPtr<IDeskBand> SitedBand()
    {
        TComPtr<IDeskBand> band = NewBand();
        EXPECT_EQ(TComPtr<IObjectWithSite>::QueryFrom(band)->SetSite(m_site.Get()), S_OK);
        return band;
    }
    static QWidget *WindowOf(const TComPtr<IDeskBand> &band)
    {
        HWND window = nullptr;
        EXPECT_EQ(band->GetWindow(&window), S_OK);
        return window;
    }

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::unique_ptr<BandLibrary> s_library;

    TempRegistry m_registry;
    QWidget m_row;
    TComPtr<IWebBrowser2> m_browser = TComPtr<IWebBrowser2>(new TFakeBrowser);
    SiteLog m_log;
    TComPtr<IUnknown> m_site;
    TComPtr<IClassFactory> m_factory;
};

TEST_F(IEBandTest, AnswersItsInterfacesWithOneIdentity)
{
    const TComPtr<IDeskBand> band = NewBand();
    const TComPtr<IUnknown> identity = TComPtr<IUnknown>::QueryFrom(band);
    const IID answered[] = { IInputObject::iid,       IContextMenu::iid, IObjectWithSite::iid,
                             IPersistStreamInit::iid, IPersist::iid,     IDeskBand::iid,
                             IDockingWindow::iid,     IOleWindow::iid,   ISupportErrorInfo::iid };
    for (const IID &iid : answered) {
        SCOPED_TRACE(GuidToString(iid).toStdString());
        IUnknown *through = nullptr;
        ASSERT_EQ(band->QueryInterface(iid, reinterpret_cast<void **>(&through)), S_OK);
        EXPECT_EQ(TComPtr<IUnknown>::QueryFrom(through).Get(), identity.Get());
        through->Release();
    }
    EXPECT_EQ(TComPtr<IPersist>::QueryFrom(band).Get(),
              static_cast<IPersist *>(TComPtr<IPersistStreamInit>::QueryFrom(band).Get()));
    EXPECT_FALSE(TComPtr<IWebBrowser2>::QueryFrom(band));
}

TEST_F(IEBandTest, KeepsNothingPersistent)
{
    const auto persist = TComPtr<IPersistStreamInit>::QueryFrom(NewBand());
    CLSID clsid;
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_IEBand);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(persist->Load(nullptr), S_OK);
    EXPECT_EQ(persist->Save(nullptr, 1), S_OK);
    quint64 size = 7;
    EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(persist->InitNew(), E_NOTIMPL);
}

TEST_F(IEBandTest, GivesTheSitesAnswerOnlyWhileItHasOne)
{
    const TComPtr<IDeskBand> band = NewBand();
    const auto withSite = TComPtr<IObjectWithSite>::QueryFrom(band);
    void *asked = &m_log;
    EXPECT_EQ(withSite->GetSite(IInputObjectSite::iid, &asked), E_FAIL);
    EXPECT_EQ(asked, nullptr);

    ASSERT_EQ(withSite->SetSite(m_site.Get()), S_OK);
    TComPtr<IInputObjectSite> site;
    EXPECT_EQ(
        withSite->GetSite(IInputObjectSite::iid, reinterpret_cast<void **>(site.PutAddress())),
        S_OK);
    EXPECT_EQ(TComPtr<IUnknown>::QueryFrom(site).Get(), m_site.Get());
    site = nullptr;
    EXPECT_EQ(withSite->GetSite(IWebBrowser2::iid, &asked), E_NOINTERFACE);
}

// Band and site must not keep each other alive: once the browser takes its site back, the
// band lets go of the site and the browser, and the site can end.
TEST_F(IEBandTest, LetsGoOfTheSiteWhenTheSiteIsTakenBack)
{
    const TComPtr<IDeskBand> band = SitedBand();
    const auto withSite = TComPtr<IObjectWithSite>::QueryFrom(band);
    const ULONG browserHeld = m_browser->AddRef() - 1;
    m_browser->Release();
    ASSERT_GT(browserHeld, 1u) << "the band holds the browser";

    EXPECT_EQ(withSite->SetSite(nullptr), S_OK);
    void *asked = &m_log;
    EXPECT_EQ(withSite->GetSite(IInputObjectSite::iid, &asked), E_FAIL);
    EXPECT_EQ(m_browser->AddRef() - 1, 1u);
    m_browser->Release();
    m_site = nullptr;
    EXPECT_TRUE(m_log.ended);
}

// The band needs the site's input, window and command interfaces; a site lacking one is
// refused and nothing of it is kept. Without the browser service the band has no browser.
TEST_F(IEBandTest, RefusesASiteItCannotWorkWith)
{
    SiteLog partialLog;
    const TComPtr<IUnknown> partial = TComPtr<IUnknown>::Attach(
        (new TSiteWithoutCommands(&m_row, m_browser.Get(), partialLog))->Unknown());
    partial->AddRef();
    const TComPtr<IDeskBand> band = NewBand();
    const auto withSite = TComPtr<IObjectWithSite>::QueryFrom(band);
    EXPECT_EQ(withSite->SetSite(partial.Get()), E_NOINTERFACE);
    void *asked = &m_log;
    EXPECT_EQ(withSite->GetSite(IInputObjectSite::iid, &asked), E_FAIL);
    HWND window = &m_row;
    EXPECT_EQ(band->GetWindow(&window), E_FAIL) << "no window without the site's window";
    EXPECT_EQ(window, nullptr);
}

// The band window is made once, inside the site's window, with the browser, and stays the
// same until CloseDW; a window closed twice is closed once; the next GetWindow makes a new one.
TEST_F(IEBandTest, MakesItsWindowOnceUntilClosed)
{
    const TComPtr<IDeskBand> band = SitedBand();
    QPointer<QWidget> first = WindowOf(band);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), &m_row);
    EXPECT_TRUE(first->isVisibleTo(&m_row));
    EXPECT_EQ(WindowOf(band), first.data());

    EXPECT_EQ(band->CloseDW(0), S_OK);
    EXPECT_FALSE(first) << "closed when CloseDW returns";
    EXPECT_EQ(band->CloseDW(0), S_OK);
    QPointer<QWidget> second = WindowOf(band);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->parentWidget(), &m_row);
    EXPECT_EQ(band->CloseDW(0), S_OK);
}

// The site's window may end the band window itself; the band then makes a new one.
TEST_F(IEBandTest, SurvivesItsWindowEndedByTheSite)
{
    const TComPtr<IDeskBand> band = SitedBand();
    delete WindowOf(band);
    QWidget *again = WindowOf(band);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(band->CloseDW(0), S_OK);
    EXPECT_EQ(band->CloseDW(0), S_OK);
}

// A click on anything in the band window gives the band the focus and tells the site, once
// per click, however often the window was asked for; a click on the window's own background
// is not a child's.
TEST_F(IEBandTest, AClickInItsWindowTakesTheFocus)
{
    const TComPtr<IDeskBand> band = SitedBand();
    QWidget *window = WindowOf(band);
    (void)WindowOf(band);
    auto *child = new QLineEdit(window);
    child->setGeometry(2, 2, 100, 18);
    child->show();
    const auto input = TComPtr<IInputObject>::QueryFrom(band);
    ASSERT_EQ(input->HasFocusIO(), S_FALSE);

    QTest::mouseClick(child, Qt::LeftButton);
    EXPECT_EQ(input->HasFocusIO(), S_OK);
    EXPECT_EQ(m_log.focusCalls, 1);
    EXPECT_EQ(m_log.lastFocus, -1);
    EXPECT_EQ(m_log.lastFocusObject, TComPtr<IUnknown>::QueryFrom(band).Get());

    QTest::mouseClick(child, Qt::RightButton);
    EXPECT_EQ(m_log.focusCalls, 2);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() - 2, 30));
    EXPECT_EQ(m_log.focusCalls, 2);
    EXPECT_EQ(band->CloseDW(0), S_OK);
}

// A band object that ends while the browser keeps its window leaves the window working and
// no longer hooked to it.
TEST_F(IEBandTest, EndsWithoutLeavingItsWindowHooked)
{
    TComPtr<IDeskBand> band = SitedBand();
    QPointer<QWidget> window = WindowOf(band);
    auto *child = new QLineEdit(window);
    child->show();
    band = nullptr;
    ASSERT_TRUE(window) << "only CloseDW ends the window";
    EXPECT_EQ(m_site->AddRef(), 2u) << "the band let go of its site";
    m_site->Release();
    QTest::mouseClick(child, Qt::LeftButton);
    EXPECT_EQ(m_log.focusCalls, 0);
    delete window.data();
}

TEST_F(IEBandTest, ShowingTellsTheSiteOfTheFocus)
{
    const TComPtr<IDeskBand> unsited = NewBand();
    EXPECT_EQ(unsited->ShowDW(1), S_OK);
    EXPECT_EQ(TComPtr<IInputObject>::QueryFrom(unsited)->HasFocusIO(), S_OK);

    const TComPtr<IDeskBand> band = SitedBand();
    const auto input = TComPtr<IInputObject>::QueryFrom(band);
    EXPECT_EQ(band->ShowDW(1), S_OK);
    EXPECT_EQ(m_log.lastFocus, -1);
    EXPECT_EQ(band->ShowDW(0), S_OK);
    EXPECT_EQ(m_log.lastFocus, 0);
    EXPECT_EQ(input->HasFocusIO(), S_FALSE);
    EXPECT_EQ(m_log.focusCalls, 2);

    EXPECT_EQ(input->UIActivateIO(1, nullptr), S_OK);
    EXPECT_EQ(input->HasFocusIO(), S_OK);
    EXPECT_EQ(input->UIActivateIO(0, nullptr), S_OK);
    EXPECT_EQ(input->HasFocusIO(), S_FALSE);
    EXPECT_EQ(m_log.focusCalls, 2) << "activation is the browser's own news";
}

TEST_F(IEBandTest, ReportsItsBandInfoAsAsked)
{
    const TComPtr<IDeskBand> band = SitedBand();
    QWidget *window = WindowOf(band);
    window->resize(480, 26);

    DESKBANDINFO all;
    all.dwMask = DBIM_MINSIZE | DBIM_MAXSIZE | DBIM_INTEGRAL | DBIM_ACTUAL | DBIM_TITLE
        | DBIM_MODEFLAGS | DBIM_BKCOLOR;
    all.wszTitle[0] = u'x';
    all.dwModeFlags = 9;
    all.crBkgnd = 0x123456;
    ASSERT_EQ(band->GetBandInfo(7, 0, &all), S_OK);
    EXPECT_EQ(all.dwMask, all.dwMask & ~DBIM_BKCOLOR);
    EXPECT_EQ(all.dwMask & DBIM_BKCOLOR, 0u);
    EXPECT_EQ(all.ptMinSize.x, 0);
    EXPECT_EQ(all.ptMinSize.y, 22);
    EXPECT_EQ(all.ptMaxSize.x, -1);
    EXPECT_EQ(all.ptMaxSize.y, -1);
    EXPECT_EQ(all.ptIntegral.x, 1);
    EXPECT_EQ(all.ptIntegral.y, 1);
    EXPECT_EQ(all.ptActual.x, 480);
    EXPECT_EQ(all.ptActual.y, 26);
    EXPECT_EQ(all.wszTitle[0], 0);
    EXPECT_EQ(all.dwModeFlags, DBIMF_NORMAL);
    EXPECT_EQ(all.crBkgnd, 0x123456u);

    // Only what the mask asks for is written; the band's number is kept whatever it asks.
    DESKBANDINFO titleOnly;
    titleOnly.dwMask = DBIM_TITLE;
    titleOnly.ptMinSize = { 5, 5 };
    titleOnly.wszTitle[0] = u'x';
    ASSERT_EQ(band->GetBandInfo(42, 0, &titleOnly), S_OK);
    EXPECT_EQ(titleOnly.wszTitle[0], 0);
    EXPECT_EQ(titleOnly.ptMinSize.x, 5);
    EXPECT_EQ(titleOnly.ptMinSize.y, 5);

    QMenu menu;
    const auto context = TComPtr<IContextMenu>::QueryFrom(band);
    ASSERT_EQ(context->QueryContextMenu(&menu, 0, 100, 200, 0), 3);
    CMINVOKECOMMANDINFO update;
    update.lpVerb = MAKEINTRESOURCEA(0);
    ASSERT_EQ(context->InvokeCommand(&update), S_OK);
    EXPECT_EQ(m_log.execCalls, 1);
    EXPECT_EQ(m_log.execGroup, CGID_DeskBand);
    EXPECT_EQ(m_log.execCommand, DBID_BANDINFOCHANGED);
    EXPECT_EQ(m_log.execIn.vt, VT_I4);
    EXPECT_EQ(m_log.execIn.lVal, 42);
    EXPECT_EQ(band->CloseDW(0), S_OK);
}

// Three items go in at the given position, in their order, numbered from the first id given.
TEST_F(IEBandTest, AddsItsItemsToTheContextMenu)
{
    const TComPtr<IDeskBand> band = SitedBand();
    const auto context = TComPtr<IContextMenu>::QueryFrom(band);
    CMINVOKECOMMANDINFO invoke;
    invoke.lpVerb = MAKEINTRESOURCEA(0);
    EXPECT_EQ(context->InvokeCommand(&invoke), E_FAIL) << "before the items exist";

    QMenu menu;
    menu.addAction(u"Browser's first"_s);
    menu.addAction(u"Browser's last"_s);
    ASSERT_EQ(context->QueryContextMenu(&menu, 1, 50, 60, 0), 3);
    const QList<QAction *> items = menu.actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), u"Browser's first"_s);
    EXPECT_EQ(items[1]->text(), u"Update Bandinfo"_s);
    EXPECT_FALSE(items[2]->text().isEmpty());
    EXPECT_EQ(items[3]->text(), u"About..."_s);
    EXPECT_EQ(items[4]->text(), u"Browser's last"_s);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items[1 + i]->data().toULongLong(), 50u + i);

    struct Case
    {
        const char *verb;
        HRESULT result;
        int execCalls;
    };
    for (const Case &c :
         { Case { MAKEINTRESOURCEA(1), S_OK, 0 }, Case { MAKEINTRESOURCEA(2), S_OK, 0 },
           Case { MAKEINTRESOURCEA(3), E_FAIL, 0 }, Case { "properties", E_FAIL, 0 },
           Case { MAKEINTRESOURCEA(0), S_OK, 1 } }) {
        invoke.lpVerb = c.verb;
        EXPECT_EQ(context->InvokeCommand(&invoke), c.result);
        EXPECT_EQ(m_log.execCalls, c.execCalls);
    }
    char name[8] = "keep";
    EXPECT_EQ(context->GetCommandString(0, 0, nullptr, name, sizeof name), S_OK);
    EXPECT_STREQ(name, "keep");
}

// The band takes the keys its edit fields need before the browser does: Backspace, the
// movement keys and Delete go to the window that has them, the release of Enter is swallowed,
// everything else is left to the browser. Only wParam is looked at for the movement keys, so
// characters with those codes go too.
TEST_F(IEBandTest, TakesTheKeysItsFieldsNeed)
{
    const TComPtr<IDeskBand> band = SitedBand();
    QWidget *window = WindowOf(band);
    auto *edit = new QLineEdit(window);
    edit->show();
    const auto input = TComPtr<IInputObject>::QueryFrom(band);

    struct Case
    {
        UINT message;
        WPARAM wParam;
        HRESULT result;
        QString after;
        int cursorAfter;
    };
    const Case cases[] = {
        { WM_KEYDOWN, VK_RETURN, S_FALSE, u"abcd"_s, 2 },
        { WM_KEYUP, VK_RETURN, S_OK, u"abcd"_s, 2 },
        { WM_CHAR, VK_BACK, S_FALSE, u"abcd"_s, 2 },
        { WM_KEYDOWN, 'A', S_FALSE, u"abcd"_s, 2 },
        { WM_KEYDOWN, VK_BACK, S_OK, u"acd"_s, 1 },
        { WM_KEYUP, VK_BACK, S_OK, u"abcd"_s, 2 },
        { WM_KEYDOWN, VK_DELETE, S_OK, u"abd"_s, 2 },
        { WM_KEYDOWN, VK_HOME, S_OK, u"abcd"_s, 0 },
        { WM_KEYDOWN, VK_END, S_OK, u"abcd"_s, 4 },
        { WM_KEYDOWN, VK_LEFT, S_OK, u"abcd"_s, 1 },
        { WM_KEYDOWN, VK_RIGHT, S_OK, u"abcd"_s, 3 },
        { WM_CHAR, '.', S_OK, u"ab.cd"_s, 3 },
        { WM_CHAR, '%', S_OK, u"ab%cd"_s, 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.message, 16).toStdString() + " "
                     + QString::number(c.wParam, 16).toStdString());
        edit->setText(u"abcd"_s);
        edit->setCursorPosition(2);
        MSG message { edit, c.message, c.wParam, 0 };
        EXPECT_EQ(input->TranslateAcceleratorIO(&message), c.result);
        EXPECT_EQ(edit->text(), c.after);
        EXPECT_EQ(edit->cursorPosition(), c.cursorAfter);
    }
    EXPECT_EQ(band->CloseDW(0), S_OK);
}

// Each request makes a band of its own, and the library stays loaded while a band, a lock or
// a reference to the factory is alive.
TEST_F(IEBandTest, StaysLoadedWhileAnythingHoldsIt)
{
    ASSERT_EQ(s_library->CanUnloadNow()(), S_FALSE) << "the factory is held";
    TComPtr<IDeskBand> first = NewBand();
    TComPtr<IDeskBand> second = NewBand();
    EXPECT_NE(TComPtr<IUnknown>::QueryFrom(first).Get(),
              TComPtr<IUnknown>::QueryFrom(second).Get());
    ASSERT_EQ(m_factory->LockServer(1), S_OK);
    m_factory = nullptr;

    struct Step
    {
        const char *what;
        std::function<void()> release;
        HRESULT after;
    };
    const Step steps[] = {
        { "first band", [&] { first = nullptr; }, S_FALSE },
        { "second band", [&] { second = nullptr; }, S_FALSE },
        { "lock",
          [&] {
              TComPtr<IClassFactory> factory;
              ASSERT_EQ(
                  s_library->GetClassObject()(CLSID_IEBand, IClassFactory::iid,
                                              reinterpret_cast<void **>(factory.PutAddress())),
                  S_OK);
              EXPECT_EQ(factory->LockServer(0), S_OK);
          },
          S_OK },
    };
    for (const Step &step : steps) {
        step.release();
        EXPECT_EQ(s_library->CanUnloadNow()(), step.after) << step.what;
    }
    ASSERT_EQ(s_library->GetClassObject()(CLSID_IEBand, IClassFactory::iid,
                                          reinterpret_cast<void **>(m_factory.PutAddress())),
              S_OK);
}

TEST_F(IEBandTest, HandsOutOnlyTheBandsFactory)
{
    constexpr CLSID other {
        0xCFE40ED8, 0x564E, 0x4693, { 0xA9, 0xD9, 0x80, 0xDB, 0x70, 0xC8, 0xE4, 0x61 }
    };
    void *factory = &m_log;
    EXPECT_EQ(s_library->GetClassObject()(other, IClassFactory::iid, &factory),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    factory = &m_log;
    EXPECT_EQ(s_library->GetClassObject()(CLSID_IEBand, IDeskBand::iid, &factory), E_NOINTERFACE);
    EXPECT_EQ(factory, nullptr);

    void *made = &m_log;
    EXPECT_EQ(m_factory->CreateInstance(m_site.Get(), IUnknown::iid, &made), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(made, nullptr);
}
