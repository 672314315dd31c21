#include "BrowserWindow.h"

#include "BandRow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

TBrowserWindow::TBrowserWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"frmBrowser"_s);
    resize(1024, 768);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QWebEngineView(central);
    m_view->setObjectName(u"viewPage"_s);
    // The page's engine starts with the first call that needs it, and then gives the view the
    // surface it draws on: an OpenGL child, for which Qt makes the top-level window anew. Started
    // by show(), that would replace the window just shown, and a screen reader that took it at
    // first sight would hold a window that is gone. Started here, the window is made once, with
    // its final surface. Stopping a page that loads nothing changes nothing else.
    m_view->page()->triggerAction(QWebEnginePage::Stop);
    m_bandRow = new TBandRow(m_view->page(), central);
    layout->addWidget(m_bandRow);
    layout->addWidget(m_view, 1);
    setCentralWidget(central);

    auto *bar = addToolBar(tr("Navigation"));
    bar->setObjectName(u"tbNavigation"_s);
    bar->setMovable(false);
    bar->addAction(m_view->pageAction(QWebEnginePage::Back));
    bar->addAction(m_view->pageAction(QWebEnginePage::Forward));
    bar->addAction(m_view->pageAction(QWebEnginePage::Reload));
    m_address = new QLineEdit(bar);
    m_address->setObjectName(u"edtAddress"_s);
    m_address->setClearButtonEnabled(true);
    bar->addWidget(m_address);

    connect(m_address, &QLineEdit::returnPressed, this, [this] { Navigate(m_address->text()); });
    connect(m_view, &QWebEngineView::urlChanged, this,
            [this](const QUrl &url) { m_address->setText(url.toDisplayString()); });
    connect(m_view, &QWebEngineView::titleChanged, this, [this](const QString &title) {
        setWindowTitle(title.isEmpty() ? tr("Browser") : title);
    });
    setWindowTitle(tr("Browser"));
}

TBrowserWindow::~TBrowserWindow()
{
    // The bands go while the page they read is still there.
    m_bandRow->CloseBands();
}

void TBrowserWindow::Navigate(const QString &text)
{
    const QUrl url
        = QUrl::fromUserInput(text.trimmed(), QDir::currentPath(), QUrl::AssumeLocalFile);
    if (url.isValid())
        m_view->setUrl(url);
}

QWebEnginePage *TBrowserWindow::page() const
{
    return m_view->page();
}

void TBrowserWindow::closeEvent(QCloseEvent *event)
{
    // A band's handler may be waiting in a nested event loop (for the page's script, or in a
    // dialog) right now: closing the band here would free its window and library under it.
    // Ending the program ends every such wait; the handlers return, and the bands are closed
    // with the window once nothing of theirs is on the stack.
    event->accept();
    QCoreApplication::exit(0);
}
