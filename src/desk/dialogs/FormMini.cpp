#include "FormMini.h"

#include "FormMain.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxFormLayout.h"
#include "VxLog.h"
#include "VxToolbar.h"

#include <QAction>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>

#include <memory>

using namespace Qt::StringLiterals;

TfrmMini *frmMini = nullptr;

namespace {

const QString MiniSection = u"frmMini"_s;

// Owns the floating bar: it is a window of its own, not a child of the main window, so it
// stays up while the main window is minimised or in the tray.
std::unique_ptr<TfrmMini> &MiniOwner()
{
    static std::unique_ptr<TfrmMini> owner;
    return owner;
}

} // namespace

TfrmMini::TfrmMini(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    // The main window's drop-down buttons reach the bar's toolbar during its creation.
    frmMini = this;
    setObjectName(MiniSection);
    setFont(frmMain->font());
    tbMini = new TToolbar(this);
    tbMini->setObjectName(u"tbMini"_s);
    tbMini->setMovable(false);
    tbMini->setFloatable(false);
    tbMini->setContextMenuPolicy(Qt::CustomContextMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget *w : { static_cast<QWidget *>(this), static_cast<QWidget *>(tbMini) })
        connect(w, &QWidget::customContextMenuRequested, frmMain->pmMini,
                [w](QPoint Pos) { frmMain->pmMini->popup(w->mapToGlobal(Pos)); });

    tbMini->SetActions(TbMiniLayout.toString());
    tbMini->InitCustomization(frmMain->imgsActs32, frmMain->imgsActs);
    tbMini->SetIconOpt(TToolbar::ioSmall);
    tbMini->SetTextOpt(TToolbar::toNone);
    MarkDesignedComponents(*this);
    LoadForm(*AppConfig, *this);
    AfterSetToolbar();
    m_firstPlace = AppConfig->ReadString(MiniSection, u"FormInfo"_s, QString()).trimmed().isEmpty();
    PlaceFirst();
}

TfrmMini::~TfrmMini()
{
    if (AppConfig)
        SaveForm(*AppConfig, *this);
    if (frmMini == this)
        frmMini = nullptr;
}

void TfrmMini::PlaceFirst()
{
    if (!m_firstPlace)
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        m_placedOuter = frameGeometry().size();
        move(work.x() + work.width() - m_placedOuter.width(),
             work.y() + work.height() - m_placedOuter.height());
    }
    // Once the frame is known the place is final.
    if (m_placedOuter != size())
        m_firstPlace = false;
}

void TfrmMini::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A window manager frames the window after it is shown: the corner then counts the frame.
    if (m_firstPlace && frameGeometry().size() != m_placedOuter)
        PlaceFirst();
}

void TfrmMini::hideEvent(QHideEvent *event)
{
    m_firstPlace = false;
    QWidget::hideEvent(event);
}

void TfrmMini::AfterSetToolbar()
{
    if (frmMain)
        frmMain->SetDropDownBtns();
    const QList<QAction *> entries = tbMini->actions();
    // An empty toolbar has no last button to measure: the window keeps its size.
    if (entries.isEmpty())
        return;
    tbMini->resize(tbMini->sizeHint());
    tbMini->layout()->activate();
    const QWidget *last = tbMini->widgetForAction(entries.last());
    if (!last)
        return;
    resize(last->geometry().right() + 1, tbMini->height());
}

bool IsMiniVisible()
{
    return frmMini && frmMini->isVisible();
}

void ShowMini()
{
    if (!frmMini) {
        MiniOwner() = std::make_unique<TfrmMini>();
        frmMain->UpdCaptions();
    }
    frmMini->show();
    // The window's frame is known once it is shown: the first place counts it in.
    frmMini->PlaceFirst();
    if (frmMain->isVisible()) {
        frmMain->raise();
        frmMain->activateWindow();
    }
}

void HideMini()
{
    if (frmMini)
        frmMini->hide();
}

void SetMiniCaption(const QString &Text)
{
    if (frmMini)
        frmMini->setWindowTitle(Text);
}

void FreeMini()
{
    MiniOwner().reset();
}
