#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;
class TVxLinkLabel;

// The about box: product name and version, the contact links and the notice, on the notebook
// page "About".
class TfrmAbout final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAbout)

public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

    // Shows the notebook page of that name; a name the notebook does not hold changes nothing.
    void SetActivePage(const QString &Name);
    // Shows the dialog modally on page ActivePageName and frees it.
    static void Execute(const QString &ActivePageName);

    QLabel *imgAbout = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    QLabel *lblVer = nullptr;
    TVxLinkLabel *lblEMail = nullptr;
    TVxLinkLabel *lblHome = nullptr;
    QLabel *lblNotice = nullptr;
    QPushButton *btnClose = nullptr;
};
