// A toolbar band that records what its browser asks of it, for the browser's tests: the real
// band cannot tell in what order it was called or whether its library went away.
#include "BandInterfaces.h"
#include "BrowserInterfaces.h"
#include "ComObject.h"
#include "ComObjectFactory.h"
#include "ComPtr.h"
#include "ComServer.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <string>

using namespace Qt::StringLiterals;
using namespace orv::com;

// C names with default visibility let the host look up DllGetClassObject and DllCanUnloadNow by
// name.
#define FAKEBAND_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The test steers the band through the environment and reads what it did from the file
// ORV_FAKE_BAND_RECORD names, one call a line, so that nothing of the test keeps the library
// loaded.
void Record(const std::string &line)
{
    QFile file(qEnvironmentVariable("ORV_FAKE_BAND_RECORD"));
    // With the variable unset nothing is recorded. The file is reopened in append mode for each
    // line, so no handle stays open between calls.
    if (!file.fileName().isEmpty() && file.open(QIODevice::Append))
        file.write(QByteArray::fromStdString(line + "\n"));
}

LONG MinHeight()
{
    bool ok = false;
    const int height = qEnvironmentVariableIntValue("ORV_FAKE_BAND_MIN_HEIGHT", &ok);
    // Read on each call, so a test can change the height between two GetBandInfo calls. If the
    // variable is unset or not a number, the height is 24.
    return ok ? height : 24;
}

// Records the library's unloading: its statics end then.
struct TUnloadWitness
{
    // Runs when the library's statics are destroyed, so "unloaded" is the last line of a closed
    // and released band.
    ~TUnloadWitness() { Record("unloaded"); }
} g_unloadWitness;

// {4F7A1B1E-0C55-4E0B-9A51-3C2E7D0B1A01}
constexpr CLSID CLSID_FakeBand {
    0x4F7A1B1E, 0x0C55, 0x4E0B, { 0x9A, 0x51, 0x3C, 0x2E, 0x7D, 0x0B, 0x1A, 0x01 }
};

class TFakeBand final : public TComObjectOf<IInputObject, IContextMenu, IObjectWithSite, IDeskBand>
{
public:
    explicit TFakeBand(TComServer &server)
        : TComObjectOf(server)
    {
        // A band that never lets go of itself keeps its library loaded.
        if (qEnvironmentVariableIsSet("ORV_FAKE_BAND_KEEP_ALIVE"))
            AddRef();
    }

    HRESULT SetSite(IUnknown *site) override
    {
        // The site is held until SetSite(null) replaces it with a null pointer.
        m_site = TComPtr<IUnknown>(site);
        if (!site) {
            Record("SetSite(null)");
            return S_OK;
        }
        HWND parent = nullptr;
        if (auto window = TComPtr<IOleWindow>::QueryFrom(m_site))
            window->GetWindow(&parent);
        m_parent = parent;
        TComPtr<IWebBrowser2> browser;
        if (auto services = TComPtr<IServiceProvider>::QueryFrom(m_site))
            services->QueryService(SID_SWebBrowserApp, IWebBrowser2::iid,
                                   reinterpret_cast<void **>(browser.PutAddress()));
        // The line shows what the site provided. For example, a site giving both a window and the
        // browser service records "SetSite(site, window, browser)".
        Record(std::string("SetSite(site") + (parent ? ", window" : "")
               + (browser ? ", browser)" : ")"));
        return S_OK;
    }
    HRESULT GetSite(REFIID riid, void **ppvSite) override
    {
        *ppvSite = nullptr;
        // Without a site it answers E_FAIL with a null output.
        return m_site ? m_site->QueryInterface(riid, ppvSite) : E_FAIL;
    }

    HRESULT GetWindow(HWND *phwnd) override
    {
        // The widget is made on the first call only, as a child of the site's window. Later calls
        // return the same widget without recording again.
        if (!m_window) {
            Record("GetWindow");
            m_window = new QWidget(m_parent);
            m_window->setObjectName(u"fakeBandWindow"_s);
            auto *layout = new QVBoxLayout(m_window);
            auto *edit = new QLineEdit(m_window);
            edit->setObjectName(u"edtFake"_s);
            layout->addWidget(edit);
        }
        *phwnd = m_window;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT ShowDW(BOOL fShow) override
    {
        Record(fShow ? "ShowDW(1)" : "ShowDW(0)");
        return S_OK;
    }
    HRESULT CloseDW(DWORD) override
    {
        Record("CloseDW");
        // The QPointer clears itself when the widget is deleted. If no window was ever made, this
        // deletes null, which does nothing.
        delete m_window.data();
        return S_OK;
    }
    HRESULT ResizeBorderDW(const RECT *, IUnknown *, BOOL) override { return E_NOTIMPL; }
    HRESULT GetBandInfo(DWORD dwBandID, DWORD, DESKBANDINFO *pdbi) override
    {
        Record("GetBandInfo(" + std::to_string(dwBandID) + ")");
        // Only the parts the mask asks for are filled: the minimum size has width 0 and height
        // from MinHeight, and the maximum is -1 by -1.
        if (pdbi->dwMask & DBIM_MINSIZE)
            pdbi->ptMinSize = { 0, MinHeight() };
        if (pdbi->dwMask & DBIM_MAXSIZE)
            pdbi->ptMaxSize = { -1, -1 };
        // The background colour bit is cleared, so the caller finds that part unanswered.
        pdbi->dwMask &= ~DBIM_BKCOLOR;
        return S_OK;
    }

    HRESULT UIActivateIO(BOOL fActivate, MSG *) override
    {
        Record(fActivate ? "UIActivateIO(1)" : "UIActivateIO(0)");
        return S_OK;
    }
    HRESULT HasFocusIO() override { return S_FALSE; }
    // Takes F2 for itself; leaves every other key to the browser.
    HRESULT TranslateAcceleratorIO(MSG *lpMsg) override
    {
        // Every message other than WM_KEYDOWN is recorded as KeyUp. The key code is written in
        // decimal, so F2 shows as 113.
        Record(std::string(lpMsg->message == WM_KEYDOWN ? "KeyDown(" : "KeyUp(")
               + std::to_string(lpMsg->wParam) + ")");
        return lpMsg->wParam == 0x71 ? S_OK : S_FALSE;
    }

    HRESULT QueryContextMenu(HMENU hmenu, UINT, UINT idCmdFirst, UINT, UINT) override
    {
        // Two actions are added to the menu the host passes, each carrying idCmdFirst plus its
        // offset. The returned success code holds the count, 2.
        for (UINT offset = 0; offset < 2; ++offset) {
            QAction *item = hmenu->addAction(u"Fake %1"_s.arg(offset));
            item->setData(idCmdFirst + offset);
        }
        return MAKE_HRESULT_SUCCESS(2);
    }
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO *pici) override
    {
        // A verb given as a string fails without a record. A numeric verb is recorded as the
        // offset passed in.
        if (!IS_INTRESOURCE(pici->lpVerb))
            return E_FAIL;
        Record("InvokeCommand(" + std::to_string(reinterpret_cast<quintptr>(pici->lpVerb)) + ")");
        return S_OK;
    }
    HRESULT GetCommandString(UINT_PTR, UINT, UINT *, char *, UINT) override { return S_OK; }

protected:
    // Protected, so the object ends only when its reference count does.
    ~TFakeBand() override { Record("destroyed"); }

private:
    TComPtr<IUnknown> m_site;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_window;
};

struct TFakeModule
{
    TFakeModule()
    {
        // Registered when the library's statics are built, before DllGetClassObject can be called.
        // The factory creates a new TFakeBand for each request.
        ComServer().AddFactory(std::make_unique<TComObjectFactory>(
            ComServer(), [](TComServer &server) -> TComObject * { return new TFakeBand(server); },
            CLSID_FakeBand, QString(), ciMultiInstance, tmApartment));
    }
} g_module;

} // namespace

FAKEBAND_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void **ppv)
{
    return ComServer().GetClassObject(rclsid, riid, ppv);
}

FAKEBAND_EXPORT HRESULT DllCanUnloadNow()
{
    return ComServer().CanUnloadNow();
}
