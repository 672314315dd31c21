/*
 * Builds the about box as one notebook page with the picture beside it, and shows it modally.
 * Execute makes the dialog on the stack, turns to the named page with SetActivePage and runs it.
 * The page's object name, About, is the name a caller passes.
 */
#include "FormAbout.h"

#include "FormMain.h"
#include "ProductLinks.h"
#include "VxApp.h"
#include "VxLinkLabel.h"
#include "VxLog.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent ? parent : frmMain,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmAbout"_s);
    // frmMain may be null here, and then the dialog keeps its default font.
    if (frmMain)
        setFont(frmMain->font());
    const QString product = AppTitle() + u' ' + AppVersion();

    imgAbout = new QLabel(this);
    imgAbout->setObjectName(u"imgAbout"_s);
    // A missing picture leaves its place empty.
    imgAbout->setPixmap(QPixmap(ImagesDir + u"innoimg.bmp"_s));

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(u"Notebook1"_s);
    auto *page = new QWidget(Notebook1);
    page->setObjectName(u"About"_s);
    Notebook1->addWidget(page);

    lblVer = new QLabel(product, page);
    lblVer->setObjectName(u"lblVer"_s);
    QFont bold = lblVer->font();
    bold.setBold(true);
    lblVer->setFont(bold);

    auto *contact = new QGroupBox(u" Contact Information: "_s, page);
    lblEMail = new TVxLinkLabel(SupportMailAddress(), contact);
    lblEMail->setObjectName(u"lblEMail"_s);
    // The mail link's URL is made from "About " and the product text, while the label shows only
    // the address.
    lblEMail->SetURL(SupportMailUrl(u"About "_s + product));
    lblEMail->setToolTip(lblEMail->URL());
    lblHome = new TVxLinkLabel(HomePageUrl(), contact);
    lblHome->setObjectName(u"lblHome"_s);
    lblHome->SetURL(HomePageUrl());
    lblHome->setToolTip(HomePageUrl());
    auto *links = new QFormLayout(contact);
    links->addRow(u"EMail:"_s, lblEMail);
    links->addRow(u"Home Page:"_s, lblHome);

    lblNotice = new QLabel(page);
    lblNotice->setObjectName(u"lblNotice"_s);
    lblNotice->setWordWrap(true);
    lblNotice->setAlignment(Qt::AlignCenter);
    // Both %1 and %2 take the title, so each placeholder shows the same name.
    lblNotice->setText(u"%1 is free to use and comes with no warranty. %2 and the %1 logo are "
                       u"names of the %1 project; the voices belong to their own authors."_s.arg(
                           AppTitle(), AppTitle()));

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(lblVer);
    pageLayout->addWidget(contact);
    // The stretch keeps the version and contacts at the top and the notice at the bottom.
    pageLayout->addStretch(1);
    pageLayout->addWidget(lblNotice);

    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    btnClose = new QPushButton(u"&Close"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    btnClose->setToolTip(u"Closes this dialog box"_s);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *right = new QVBoxLayout;
    right->addWidget(Notebook1, 1);
    right->addWidget(bevel);
    right->addWidget(btnClose, 0, Qt::AlignRight);
    auto *all = new QHBoxLayout(this);
    all->addWidget(imgAbout, 0, Qt::AlignTop);
    all->addLayout(right, 1);
    setWindowTitle(AppTitle());
    resize(440, 260);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::SetActivePage(const QString &Name)
{
    for (int i = 0; i < Notebook1->count(); ++i)
        if (Notebook1->widget(i)->objectName() == Name)
            Notebook1->setCurrentIndex(i);
}

void TfrmAbout::Execute(const QString &ActivePageName)
{
    // A parentless dialog here gets the main window as its parent through the constructor, and it
    // is freed when Execute returns.
    TfrmAbout dialog;
    dialog.SetActivePage(ActivePageName);
    dialog.exec();
}
