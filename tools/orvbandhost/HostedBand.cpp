/*
 * Loads a toolbar band from its registered library and takes it down again. Load makes the object
 * and runs Create, which goes through a fixed chain: it checks the library's path and file, loads
 * it, resolves DllGetClassObject, gets a class factory, creates the object, queries its desk band
 * and site interfaces, gives it a TBandSite, then embeds and sizes its window. Any failed step
 * logs a line and returns false. Load then drops the object, and its destructor runs Close. Close
 * releases the interfaces in the browser's order and uses m_made and m_window to decide whether
 * the library may be unloaded.
 */
#include "HostedBand.h"

#include "BandHostLog.h"
#include "BandRow.h"
#include "BandSite.h"
#include "LibraryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QWidget>

#include <algorithm>

using namespace orv::com;

namespace {

// Formats the result as 0x and eight hex digits of its unsigned bit pattern, so a failure code
// does not print as a negative number.
QString HResultText(HRESULT hr)
{
    return QStringLiteral("0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

} // namespace

THostedBand::THostedBand(TRegisteredBand entry, DWORD bandID)
    : m_entry(std::move(entry))
    , m_bandID(bandID)
{ }

THostedBand::~THostedBand()
{
    Close();
}

std::unique_ptr<THostedBand> THostedBand::Load(const TRegisteredBand &entry, TBandRow *row,
                                               DWORD bandID, IWebBrowser2 *browser)
{
    // The constructor is private, so make_unique cannot reach it and new is called from inside the
    // class instead.
    std::unique_ptr<THostedBand> band(new THostedBand(entry, bandID));
    // On failure the partly built band is destroyed here, and the Close in its destructor undoes
    // whatever steps Create got through.
    if (!band->Create(row, browser))
        return nullptr;
    return band;
}

bool THostedBand::Create(TBandRow *row, IWebBrowser2 *browser)
{
    const QString clsid = GuidToString(m_entry.clsid);
    // A name without a folder would be looked up along the system's library path.
    if (!QDir::isAbsolutePath(m_entry.library)) {
        qCWarning(lcBandHost) << "band" << clsid
                              << "names a library without its folder:" << m_entry.library;
        return false;
    }
    if (QString why; !orv::system::checkLibraryFile(m_entry.library, &why)) {
        qCWarning(lcBandHost).noquote()
            << "band" << clsid << "library" << m_entry.library << "is refused:" << why;
        return false;
    }
    m_library = std::make_unique<QLibrary>(m_entry.library);
    if (!m_library->load()) {
        qCWarning(lcBandHost) << "band" << clsid
                              << "library cannot be loaded:" << m_library->errorString();
        // Reset so that Close finds no library and does not try to unload one that never loaded.
        m_library.reset();
        return false;
    }
    const auto getClassObject
        = reinterpret_cast<DllGetClassObjectProc>(m_library->resolve("DllGetClassObject"));
    if (!getClassObject) {
        qCWarning(lcBandHost) << "band" << clsid << "library" << m_entry.library
                              << "exports no DllGetClassObject";
        // Returning here leaves the library loaded. Close still unloads it, because m_made is
        // false and no window exists.
        return false;
    }
    TComPtr<IClassFactory> factory;
    HRESULT hr = getClassObject(m_entry.clsid, IClassFactory::iid,
                                reinterpret_cast<void **>(factory.PutAddress()));
    // Set before the result is checked: once the factory was asked, the library may hold objects
    // even if the call failed, so Close must not unload it without asking DllCanUnloadNow.
    m_made = true;
    if (FAILED(hr) || !factory) {
        qCWarning(lcBandHost) << "band" << clsid << "has no class factory, result"
                              << HResultText(hr);
        return false;
    }
    TComPtr<IUnknown> object;
    hr = factory->CreateInstance(nullptr, IUnknown::iid,
                                 reinterpret_cast<void **>(object.PutAddress()));
    // The factory is released at once; only the interfaces of the created object are kept.
    factory.Reset();
    m_band = TComPtr<IDeskBand>::QueryFrom(object);
    m_withSite = TComPtr<IObjectWithSite>::QueryFrom(object);
    // A band must answer both IDeskBand and IObjectWithSite. The input and context menu interfaces
    // queried next are optional and may stay null.
    if (FAILED(hr) || !m_band || !m_withSite) {
        qCWarning(lcBandHost) << "band" << clsid
                              << "was not created as a desk band with a site, result" << Qt::hex
                              << hr;
        return false;
    }
    m_input = TComPtr<IInputObject>::QueryFrom(object);
    m_menu = TComPtr<IContextMenu>::QueryFrom(object);

    TComPtr<TBandSite> site(new TBandSite(row, m_bandID, browser));
    hr = m_withSite->SetSite(site->Unknown());
    if (FAILED(hr)) {
        qCWarning(lcBandHost) << "band" << clsid << "refused its site, result" << HResultText(hr);
        return false;
    }
    HWND window = nullptr;
    hr = m_band->GetWindow(&window);
    if (FAILED(hr) || !window) {
        qCWarning(lcBandHost) << "band" << clsid << "gave no window, result" << HResultText(hr);
        return false;
    }
    // m_window is a QPointer, so it turns null if the widget is deleted elsewhere. It is placed in
    // the row before its size limits are applied, and the band is told to show before the widget
    // is shown.
    m_window = window;
    row->PlaceBandWindow(window);
    UpdateBandInfo();
    m_band->ShowDW(1);
    window->show();
    return true;
}

// Applies only the parts the band left set in dwMask: minimum sizes clamped at 0, and maximum
// sizes where a negative value means no limit. For example, a ptMaxSize.y of -1 becomes
// QWIDGETSIZE_MAX.
void THostedBand::UpdateBandInfo()
{
    if (!m_band || !m_window)
        return;
    DESKBANDINFO info;
    info.dwMask = DBIM_MINSIZE | DBIM_MAXSIZE | DBIM_INTEGRAL | DBIM_ACTUAL | DBIM_TITLE
        | DBIM_MODEFLAGS | DBIM_BKCOLOR;
    const HRESULT hr = m_band->GetBandInfo(m_bandID, 0, &info);
    if (FAILED(hr)) {
        qCWarning(lcBandHost) << "band" << m_bandID << "gave no band information, result" << Qt::hex
                              << hr;
        return;
    }
    // -1 (or anything below 0) means no limit.
    const auto limit = [](LONG value) { return value < 0 ? QWIDGETSIZE_MAX : int(value); };
    if (info.dwMask & DBIM_MINSIZE)
        m_window->setMinimumSize(std::max<LONG>(info.ptMinSize.x, 0),
                                 std::max<LONG>(info.ptMinSize.y, 0));
    if (info.dwMask & DBIM_MAXSIZE)
        m_window->setMaximumSize(limit(info.ptMaxSize.x), limit(info.ptMaxSize.y));
    m_window->updateGeometry();
}

// A second call only reaches the early return, because the interfaces are already reset and
// m_library is cleared at the end of the first.
void THostedBand::Close()
{
    // The window is closed and the site taken away before any interface is released, so the band
    // still holds its site while it closes.
    if (m_band)
        m_band->CloseDW(0);
    if (m_withSite)
        m_withSite->SetSite(nullptr);
    m_menu.Reset();
    m_input.Reset();
    m_withSite.Reset();
    m_band.Reset();
    if (!m_library)
        return;
    // A window closed with deleteLater still runs the library's code until it goes.
    if (m_window)
        QCoreApplication::sendPostedEvents(m_window, QEvent::DeferredDelete);
    // The library is unloaded only when no band window is left and either it never made anything
    // or its DllCanUnloadNow returns S_OK. A live window, or a library that made something and
    // lacks DllCanUnloadNow, keeps it loaded.
    const auto canUnloadNow
        = reinterpret_cast<DllCanUnloadNowProc>(m_library->resolve("DllCanUnloadNow"));
    // A library that made nothing (it is no band library) has nothing to keep.
    if (!m_window && (!m_made || (canUnloadNow && canUnloadNow() == S_OK)))
        m_library->unload();
    else
        qCInfo(lcBandHost) << "band library" << m_entry.library
                           << "is still in use and stays loaded";
    // Destroying a QLibrary does not unload it, so a library kept above stays mapped.
    m_library.reset();
}
