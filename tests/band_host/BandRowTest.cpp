/*
 * Tests the row that hosts toolbar bands in the browser window, using a recording band library
 * entered in a temporary registry. A test registers entries with RegisterBand, loads them through
 * LoadBands, acts on the window or the band's site, and then compares what the band wrote, one
 * call a line, to the file that ORV_FAKE_BAND_RECORD names. Loading records four lines, so most
 * tests use calls().mid(4) to look only at what followed. The fixture members are set up before
 * SetUp builds the window, so the band already finds the record variable when it loads.
 */
#include "BandRow.h"

#include "BandHostFixture.h"
#include "CaseName.h"
#include "ComPtr.h"
#include "HostedBand.h"
#include "Registry.h"
#include "ScopedEnv.h"
#include "TempRegistry.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using namespace Qt::StringLiterals;
using namespace orv::com;
using namespace orv::registry;

namespace {

// The same class id as CLSID_FakeBand in the recording band, so LoadBands finds the class that
// library serves.
const QString FakeClsid = u"{4F7A1B1E-0C55-4E0B-9A51-3C2E7D0B1A01}"_s;
const QString FakeLibrary = QStringLiteral(ORV_FAKE_BAND);

// Enters a band in the browser's list of toolbars as registration does; a null library
// leaves the class without its server key.
void RegisterBand(const QString &clsid, const QString &library)
{
    // Only a null string skips the server key. An empty but non-null library still writes an empty
    // default value.
    if (!library.isNull()) {
        TRegistry classes(HKEY_CLASSES_ROOT);
        // A fatal assertion here returns only from RegisterBand, not from the calling test.
        ASSERT_TRUE(classes.OpenKey(u"CLSID\\"_s + clsid + u"\\InprocServer32"_s, true));
        classes.WriteString(QString(), library);
    }
    TRegistry toolbars(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(toolbars.OpenKey(u"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"_s, true));
    // The class id is the value's name and its data is empty; the list holds the id only.
    toolbars.WriteString(clsid, QString());
}

// Counts the key presses that reach a widget past the browser.
class KeyCounter final : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false passes every event on, so the widget still gets the key after it has
        // been counted.
        presses += event->type() == QEvent::KeyPress ? 1 : 0;
        return false;
    }
};

class BandRowTest : public BandHostTest
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp before the window is made, and gtest then skips the
        // test body.
        ASSERT_TRUE(m_registry.isValid() && m_records.isValid());
        BandHostTest::SetUp();
    }

    void loadFakeBand()
    {
        RegisterBand(FakeClsid, FakeLibrary);
        // Exactly one band must load. The band pointer is taken from bandWindows once the window
        // has been shown.
        ASSERT_EQ(window->bandRow()->LoadBands(), 1);
        window->show();
        ASSERT_EQ(window->bandRow()->bandWindows().size(), 1);
        band = window->bandRow()->bandWindows().constFirst();
    }

    // What the recording band was asked, in order.
    [[nodiscard]] QStringList calls() const
    {
        QFile file(m_recordFile);
        // Before the band has written anything the file does not exist, and the result is an empty
        // list.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline, so N recorded calls give N
        // entries.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The site the browser gave the band, as the band reaches it.
    [[nodiscard]] TComPtr<IOleCommandTarget> siteCommands() const
    {
        // The site is reached the way the band reaches it: through the band object's
        // IObjectWithSite. It is null if the band lacks that interface.
        auto withSite
            = TComPtr<IObjectWithSite>::QueryFrom(window->bandRow()->bands().front()->deskBand());
        TComPtr<IOleCommandTarget> target;
        if (withSite)
            withSite->GetSite(IOleCommandTarget::iid,
                              reinterpret_cast<void **>(target.PutAddress()));
        return target;
    }

    // Members are initialised in declaration order: the temporary directory, then the file path
    // inside it, then the variable naming that path. All are ready before SetUp makes the window.
    TempRegistry m_registry;
    QTemporaryDir m_records;
    QString m_recordFile = m_records.filePath(u"calls.txt"_s);
    ScopedEnv m_recordEnv { "ORV_FAKE_BAND_RECORD", m_recordFile.toUtf8() };
    QWidget *band = nullptr;
};

} // namespace

TEST_F(BandRowTest, RegisteredBandIsSitedEmbeddedAboveThePageAndShown)
{
    loadFakeBand();
    // The order in which the row loads a band: site, window, band info for band 0, then show.
    EXPECT_EQ(calls(),
              QStringList({ u"SetSite(site, window, browser)"_s, u"GetWindow"_s,
                            u"GetBandInfo(0)"_s, u"ShowDW(1)"_s }));
    EXPECT_EQ(band->parentWidget(), window->bandRow());
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->minimumHeight(), 24);
    // The height is polled because it changes only once layout has run, after the minimum is set.
    ASSERT_TRUE(pumpUntil([&] { return band->height() >= 24; }, 10000));
    // In window coordinates, the band's bottom edge lies at or above the top of the page view.
    EXPECT_LE(band->mapTo(window.get(), QPoint(0, band->height())).y(),
              window->view()->mapTo(window.get(), QPoint(0, 0)).y());
}

TEST_F(BandRowTest, ClosingTakesWindowSiteAndObjectAwayThenUnloadsTheLibrary)
{
    loadFakeBand();
    window->bandRow()->CloseBands();
    const QStringList after = calls().mid(4);
    EXPECT_EQ(after,
              QStringList({ u"CloseDW"_s, u"SetSite(null)"_s, u"destroyed"_s, u"unloaded"_s }));
    EXPECT_TRUE(window->bandRow()->bandWindows().isEmpty());
}

TEST_F(BandRowTest, LibraryWithALiveObjectStaysLoaded)
{
    // Set before loading so that the band constructor takes its extra reference. Neither
    // "destroyed" nor "unloaded" is then recorded.
    ScopedEnv keep("ORV_FAKE_BAND_KEEP_ALIVE", "1");
    loadFakeBand();
    window->bandRow()->CloseBands();
    EXPECT_EQ(calls().mid(4), QStringList({ u"CloseDW"_s, u"SetSite(null)"_s }));
}

struct UnusableEntry
{
    const char *name;
    QString clsid;
    QString library;
};

class UnusableBandEntries : public BandRowTest, public testing::WithParamInterface<UnusableEntry>
{
};

// None of these is a band the browser can host: each is left out, the rest of the browser
// works, and nothing of the entry is called.
TEST_P(UnusableBandEntries, AreLeftOut)
{
    RegisterBand(GetParam().clsid, GetParam().library);
    RegisterBand(FakeClsid, FakeLibrary);
    // The unusable entry is registered first, yet LoadBands still counts just the recording band.
    EXPECT_EQ(window->bandRow()->LoadBands(), 1);
    EXPECT_EQ(window->bandRow()->bandWindows().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    , UnusableBandEntries,
    testing::Values(UnusableEntry { "NotAClassIdentifier", u"Orvanta"_s, FakeLibrary },
                    UnusableEntry { "ClassWithoutServerKey",
                                    u"{11111111-2222-3333-4444-555555555555}"_s, QString() },
                    UnusableEntry { "LibraryWithoutFolder",
                                    u"{11111111-2222-3333-4444-555555555556}"_s,
                                    u"libfakeband.so"_s },
                    UnusableEntry { "MissingLibrary", u"{11111111-2222-3333-4444-555555555557}"_s,
                                    u"/nonexistent/orvband.so"_s },
                    UnusableEntry { "LibraryWithoutExports",
                                    u"{11111111-2222-3333-4444-555555555558}"_s,
                                    u"/lib/x86_64-linux-gnu/libm.so.6"_s },
                    UnusableEntry { "ClassTheLibraryDoesNotServe",
                                    u"{11111111-2222-3333-4444-555555555559}"_s, FakeLibrary }),
    CaseName());

TEST_F(BandRowTest, BandInfoChangedAsksAgainAndResizesTheBand)
{
    loadFakeBand();
    const TComPtr<IOleCommandTarget> site = siteCommands();
    ASSERT_TRUE(site);
    // Set after loading: MinHeight reads the variable on each GetBandInfo, so only the second
    // request sees 40.
    ScopedEnv taller("ORV_FAKE_BAND_MIN_HEIGHT", "40");
    VARIANT bandID;
    bandID.vt = VT_I4;
    bandID.lVal = 0;
    // The band id travels in the input variant as VT_I4 0.
    EXPECT_EQ(site->Exec(&CGID_DeskBand, DBID_BANDINFOCHANGED, 0, &bandID, nullptr), S_OK);
    EXPECT_EQ(calls().count(u"GetBandInfo(0)"_s), 2);
    EXPECT_EQ(band->minimumHeight(), 40);
    EXPECT_TRUE(pumpUntil([&] { return band->height() >= 40; }, 10000));

    // Commands the site does not know change nothing.
    const GUID otherGroup { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    EXPECT_EQ(site->Exec(&otherGroup, DBID_BANDINFOCHANGED, 0, &bandID, nullptr),
              OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(site->Exec(&CGID_DeskBand, 7, 0, &bandID, nullptr), OLECMDERR_E_NOTSUPPORTED);
    EXPECT_EQ(site->Exec(nullptr, DBID_BANDINFOCHANGED, 0, &bandID, nullptr),
              OLECMDERR_E_UNKNOWNGROUP);
    // Still 2: none of the three rejected Exec calls made the site ask the band again.
    EXPECT_EQ(calls().count(u"GetBandInfo(0)"_s), 2);
}

TEST_F(BandRowTest, SiteOffersOnlyTheBrowserService)
{
    loadFakeBand();
    auto services = TComPtr<IServiceProvider>::QueryFrom(siteCommands());
    ASSERT_TRUE(services);
    const GUID otherService { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    const struct
    {
        const GUID &service;
        const IID &iid;
        HRESULT expected;
    } cases[] = {
        { SID_SWebBrowserApp, IWebBrowser2::iid, S_OK },
        { SID_SWebBrowserApp, IUnknown::iid, S_OK },
        { SID_SWebBrowserApp, IHTMLDocument2::iid, E_NOINTERFACE },
        { otherService, IWebBrowser2::iid, E_NOINTERFACE },
    };
    // Only the browser service asked for IWebBrowser2 or IUnknown succeeds. Another interface, or
    // another service, gives E_NOINTERFACE.
    for (const auto &c : cases) {
        TComPtr<IUnknown> found;
        EXPECT_EQ(
            services->QueryService(c.service, c.iid, reinterpret_cast<void **>(found.PutAddress())),
            c.expected);
        // The output pointer is non-null exactly when the call returned S_OK.
        EXPECT_EQ(bool(found), c.expected == S_OK);
    }
}

// The band sees each key pressed in its window before the window does, and keeps those it
// takes (the recording band takes F2 only); keys elsewhere never reach it.
TEST_F(BandRowTest, KeysInTheBandGoToTheBandFirst)
{
    loadFakeBand();
    auto *edit = band->findChild<QLineEdit *>(u"edtFake"_s);
    ASSERT_TRUE(edit);
    KeyCounter reached;
    edit->installEventFilter(&reached);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(reached.presses, 1);
    EXPECT_EQ(edit->text(), u"a"_s);
    QTest::keyClick(edit, Qt::Key_F2);
    // The band answers S_OK for F2, so the key stops before the edit and the count stays 1. For A
    // it answered S_FALSE, and the key went on.
    EXPECT_EQ(reached.presses, 1);
    // A key the program sends itself, as a band dispatches one back, is not asked about.
    QKeyEvent sent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, u"b"_s);
    QApplication::sendEvent(edit, &sent);
    EXPECT_EQ(edit->text(), u"ab"_s);
    // Each click records a down and an up. 65 is A, and 113 (0x71) is the F2 code the band checks.
    EXPECT_EQ(
        calls().mid(4),
        QStringList({ u"KeyDown(65)"_s, u"KeyUp(65)"_s, u"KeyDown(113)"_s, u"KeyUp(113)"_s }));

    auto *address = window->findChild<QLineEdit *>(u"edtAddress"_s);
    ASSERT_TRUE(address);
    QTest::keyClick(address, Qt::Key_F2);
    // 4 loading lines plus 4 key lines: F2 in the address bar added nothing.
    EXPECT_EQ(calls().size(), 8);
}

TEST_F(BandRowTest, FocusMovingIntoTheBandActivatesItAndOutDeactivates)
{
    loadFakeBand();
    // The window must be active for focus moves to reach the band as activation.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }, 10000));
    band->findChild<QLineEdit *>(u"edtFake"_s)->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return calls().contains(u"UIActivateIO(1)"_s); }, 10000));
    window->findChild<QLineEdit *>(u"edtAddress"_s)->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return calls().contains(u"UIActivateIO(0)"_s); }, 10000));
}

// A right click on the band shows the menu the band fills; the chosen item goes back to the
// band by its offset.
TEST_F(BandRowTest, ContextMenuComesFromTheBandAndRunsItsCommand)
{
    loadFakeBand();
    QStringList shown;
    // The menu is read and answered from this timer, because the sendEvent below returns only once
    // the menu has closed. A failed ASSERT here returns from the lambda only.
    QTimer::singleShot(0, window.get(), [&] {
        ASSERT_TRUE(pumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 10000));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction *item : menu->actions())
            shown.append(item->text());
        // The second item, "Fake 1", carries idCmdFirst + 1 as its data.
        menu->setActiveAction(menu->actions().at(1));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2),
                            band->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(band, &click);
    EXPECT_EQ(shown, QStringList({ u"Fake 0"_s, u"Fake 1"_s }));
    // The band receives the offset 1, not the command id the item carried.
    EXPECT_EQ(calls().mid(4), QStringList({ u"InvokeCommand(1)"_s }));
}
