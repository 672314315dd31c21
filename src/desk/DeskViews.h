#pragma once

#include <QObject>

class TfrmMain;

// The View and Help commands of the main window that open windows of their own: toolbar
// customisation, the floating bar, the help pages, the tip of the day and the about box.
class TDeskViews final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDeskViews)

public:
    // Connects the window's actions; the window owns the object.
    explicit TDeskViews(TfrmMain &Window);
    ~TDeskViews() override;

    void actViewCustTbSpkExecute();
    void actViewCustTbEdtExecute();
    void actViewMiniExecute();
    void actViewCustMiniExecute();
    void actHelpTopicsExecute();
    void actHelpTipOfDayExecute();
    void actHelpEMailExecute();
    void actHelpHomeExecute();
    void actHelpVocExecute();
    void actHelpAboutExecute();

    // What the program does once the main window is up: the floating bar when it was shown at
    // the last exit, the tip of the day when the option asks for it, then the window goes to
    // the tray when the option says so and a tray can bring it back.
    void ShowStartWindows();

private:
    TfrmMain &m_window;
};
