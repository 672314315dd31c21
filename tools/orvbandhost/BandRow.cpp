#include "BandRow.h"

#include "BandHostLog.h"
#include "HostedBand.h"
#include "VirtualKeys.h"
#include "WebBrowser.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>

using namespace Qt::StringLiterals;
using namespace orv::com;

namespace {

// The identifiers a band's context menu may use: its items carry them as their data.
constexpr UINT FirstMenuCommand = 1;
constexpr UINT LastMenuCommand = 0x7FFF;

} // namespace

TBandRow::TBandRow(QWebEnginePage *page, QWidget *parent)
    : QWidget(parent)
    , m_browser(new TWebBrowser(page))
{
    setObjectName(u"rowBands"_s);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TBandRow::FocusMoved);
}

TBandRow::~TBandRow()
{
    CloseBands();
}

int TBandRow::LoadBands()
{
    int loaded = 0;
    for (const TRegisteredBand &entry : ReadRegisteredBands())
        loaded += LoadBand(entry) ? 1 : 0;
    return loaded;
}

bool TBandRow::LoadBand(const TRegisteredBand &entry)
{
    std::unique_ptr<THostedBand> band
        = THostedBand::Load(entry, this, m_nextBandID, m_browser.Get());
    if (!band)
        return false;
    ++m_nextBandID;
    m_bands.push_back(std::move(band));
    return true;
}

void TBandRow::CloseBands()
{
    // Closing runs band code that may look at the row's bands: take them out first.
    std::vector<std::unique_ptr<THostedBand>> bands = std::move(m_bands);
    m_bands.clear();
    for (auto &band : bands)
        band->Close();
}

QList<QWidget *> TBandRow::bandWindows() const
{
    QList<QWidget *> windows;
    for (const auto &band : m_bands) {
        if (QWidget *window = band->window())
            windows.append(window);
    }
    return windows;
}

void TBandRow::PlaceBandWindow(QWidget *window)
{
    if (window->parentWidget() != this)
        window->setParent(this);
    // Bands line up from the left in the order they came; the stretch stays last.
    m_layout->insertWidget(m_layout->count() - 1, window);
}

void TBandRow::BandInfoChanged(DWORD bandID)
{
    for (const auto &band : m_bands) {
        if (band->bandID() == bandID)
            band->UpdateBandInfo();
    }
    updateGeometry();
}

void TBandRow::BandFocusChanged(DWORD bandID, bool hasFocus)
{
    qCDebug(lcBandHost) << "band" << bandID << (hasFocus ? "takes" : "leaves") << "the focus";
}

THostedBand *TBandRow::bandOf(const QWidget *widget) const
{
    for (const auto &band : m_bands) {
        QWidget *window = band->window();
        if (window && widget && (window == widget || window->isAncestorOf(widget)))
            return band.get();
    }
    return nullptr;
}

bool TBandRow::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys the user pressed: those a band dispatches back itself are not spontaneous.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        || !event->spontaneous() || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    THostedBand *band = bandOf(receiver);
    if (!band)
        return false;
    return TranslateKey(*band, receiver, *static_cast<QKeyEvent *>(event));
}

bool TBandRow::TranslateKey(THostedBand &band, QWidget *receiver, const QKeyEvent &key)
{
    IInputObject *input = band.inputObject();
    const WPARAM virtualKey = VirtualKeyFromQtKey(key.key());
    if (!input || virtualKey == 0)
        return false;
    MSG message;
    message.hwnd = receiver;
    message.message = key.type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
    message.wParam = virtualKey;
    // Repeat count 1; a release and a held key's repeat carry the key's previous state.
    message.lParam = 1;
    if (key.type() == QEvent::KeyRelease)
        message.lParam |= LPARAM(3) << 30;
    else if (key.isAutoRepeat())
        message.lParam |= LPARAM(1) << 30;
    const HRESULT hr = input->TranslateAcceleratorIO(&message);
    // S_OK: the band took the key; anything else leaves it to the browser, which here means
    // the widget it was meant for.
    return hr == S_OK;
}

void TBandRow::FocusMoved(QWidget *old, QWidget *now)
{
    THostedBand *left = bandOf(old);
    THostedBand *entered = bandOf(now);
    if (left == entered)
        return;
    if (left && left->inputObject())
        left->inputObject()->UIActivateIO(0, nullptr);
    if (entered && entered->inputObject())
        entered->inputObject()->UIActivateIO(1, nullptr);
}

void TBandRow::contextMenuEvent(QContextMenuEvent *event)
{
    THostedBand *band = bandOf(childAt(event->pos()));
    IContextMenu *bandMenu = band ? band->contextMenu() : nullptr;
    if (!bandMenu) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    const HRESULT hr = bandMenu->QueryContextMenu(&menu, 0, FirstMenuCommand, LastMenuCommand, 0);
    if (FAILED(hr) || menu.isEmpty())
        return;
    QAction *chosen = menu.exec(event->globalPos());
    // The band may have gone while its menu was open.
    if (!chosen || bandOf(childAt(event->pos())) != band)
        return;
    const UINT command = chosen->data().toUInt();
    if (command < FirstMenuCommand || command > LastMenuCommand)
        return;
    CMINVOKECOMMANDINFO info;
    info.hwnd = band->window();
    info.lpVerb = MAKEINTRESOURCEA(static_cast<quint16>(command - FirstMenuCommand));
    if (FAILED(bandMenu->InvokeCommand(&info)))
        qCWarning(lcBandHost) << "band" << band->bandID() << "refused its menu command" << command;
}
