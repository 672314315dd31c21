/*
 * Runs the main window's View and Help commands. The constructor ties each listed action's
 * triggered signal to its handler. The handlers open the toolbar customisation, the floating bar
 * through the shared frmMini and ShowMini/HideMini, the help file and web pages. ShowStartWindows
 * carries out the start-up sequence and uses AppTray for the tray.
 */
#include "DeskViews.h"

#include "FormAbout.h"
#include "FormMain.h"
#include "FormMini.h"
#include "FormTip.h"
#include "ProductLinks.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxShell.h"
#include "VxToolbar.h"
#include "VxTray.h"

#include <QAction>

using namespace Qt::StringLiterals;

TDeskViews::TDeskViews(TfrmMain &Window)
    : QObject(&Window)
    , m_window(Window)
{
    // Each action and its handler are bound through this one table of pairs. A new command needs a
    // row here and a member.
    const std::pair<QAction *, void (TDeskViews::*)()> commands[] = {
        { Window.actViewCustTbSpk, &TDeskViews::actViewCustTbSpkExecute },
        { Window.actViewCustTbEdt, &TDeskViews::actViewCustTbEdtExecute },
        { Window.actViewMini, &TDeskViews::actViewMiniExecute },
        { Window.actViewCustMini, &TDeskViews::actViewCustMiniExecute },
        { Window.actHelpTopics, &TDeskViews::actHelpTopicsExecute },
        { Window.actHelpTipOfDay, &TDeskViews::actHelpTipOfDayExecute },
        { Window.actHelpEMail, &TDeskViews::actHelpEMailExecute },
        { Window.actHelpHome, &TDeskViews::actHelpHomeExecute },
        { Window.actHelpVoc, &TDeskViews::actHelpVocExecute },
        { Window.actHelpAbout, &TDeskViews::actHelpAboutExecute },
    };
    for (const auto &[action, execute] : commands)
        connect(action, &QAction::triggered, this, execute);
}

TDeskViews::~TDeskViews() = default;

void TDeskViews::actViewCustTbSpkExecute()
{
    // The drop-down buttons are set again only when the customisation returns true.
    if (m_window.tbSpk->Customize())
        m_window.SetDropDownBtns();
}

void TDeskViews::actViewCustTbEdtExecute()
{
    if (m_window.tbEdt->Customize())
        m_window.SetDropDownBtns();
}

void TDeskViews::actViewMiniExecute()
{
    if (m_window.actViewMini->isChecked())
        ShowMini();
    else
        HideMini();
}

void TDeskViews::actViewCustMiniExecute()
{
    // The floating bar's toolbar is customised while the bar is shown. A hidden bar is shown for
    // the dialog and hidden again afterwards, so it ends up as it was.
    const bool wasVisible = IsMiniVisible();
    if (!wasVisible)
        ShowMini();
    if (frmMini->Toolbar()->Customize())
        frmMini->AfterSetToolbar();
    if (!wasVisible)
        HideMini();
}

void TDeskViews::actHelpTopicsExecute()
{
    ShowHtmlHelp(AppDir + u"help.chm"_s);
}

void TDeskViews::actHelpTipOfDayExecute()
{
    ShowModalForm<TfrmTip>();
}

void TDeskViews::actHelpEMailExecute()
{
    ShellOpen(SupportMailUrl(), u"Open"_s, SW_SHOWMAXIMIZED);
}

void TDeskViews::actHelpHomeExecute()
{
    ShellOpen(HomePageUrl(), u"Open"_s, SW_SHOWMAXIMIZED);
}

void TDeskViews::actHelpVocExecute()
{
    ShellOpen(VoicesPage(), u"Open"_s, SW_SHOWMAXIMIZED);
}

void TDeskViews::actHelpAboutExecute()
{
    TfrmAbout::Execute(u"About"_s);
}

void TDeskViews::ShowStartWindows()
{
    // Whether the floating bar shows comes from the stored check of actViewMini in the frmMain
    // section, not from an option page.
    if (AppConfig->GetBool(u"actViewMini.Checked"_s, false, u"frmMain"_s))
        ShowMini();
    if (GetOptChk(u"chkTodayTip"_s, false))
        ShowModalForm<TfrmTip>();
    // Without a notification area nothing could bring a hidden window back: it stays up.
    if (AppTray && AppTray->CanHideToTray() && GetOptChk(u"chkAutoHide"_s, false))
        AppTray->SwitchApp();
}
