#include "VxMainForm.h"

#include "EndSignals.h"
#include "VxApp.h"
#include "VxClipText.h"
#include "VxConfigWrite.h"
#include "VxHotkey.h"
#include "VxInstance.h"
#include "VxLineEditPaste.h"
#include "VxLog.h"
#include "VxTray.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The main window published by InitMainForm: the one an end signal closes.
QPointer<QWidget> g_mainForm;

// The end signals close the main window like the user would. Installed right after the
// single-instance guard, for as long as the application object lives.
QPointer<orv::system::EndSignals> g_endSignals;

void CloseOnEndSignals()
{
    if (g_endSignals)
        return;
    g_endSignals = new orv::system::EndSignals(qApp);
    QObject::connect(g_endSignals.data(), &orv::system::EndSignals::endRequested, qApp,
                     &CloseMainForm);
}

} // namespace

void CloseMainForm()
{
    WriteLog(u"End requested by a signal"_s);
    // A modal dialog runs its own loop; end it first so the main window can close.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    QTimer::singleShot(0, qApp, [] {
        if (!g_mainForm) {
            QApplication::quit();
            return;
        }
        // Ends the program as File > Exit does, even when closing would only hide to the tray;
        // a user who cancels a save question keeps the program running.
        const bool toTray = AppTray && AppTray->CloseToTray();
        if (AppTray)
            AppTray->SetCloseToTray(false);
        if (!g_mainForm->close() && AppTray)
            AppTray->SetCloseToTray(toTray);
    });
}

TVxApplication::TVxApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

TVxApplication::~TVxApplication() = default;

bool TVxApplication::notify(QObject *Receiver, QEvent *Event)
{
    // A hint stays until the mouse leaves its control, instead of hiding after a while.
    if (Event->type() == QEvent::ToolTip && Receiver->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(Receiver);
        if (widget->toolTipDuration() < 0)
            widget->setToolTipDuration(std::numeric_limits<int>::max());
    }
    if (!m_logExceptions)
        return QApplication::notify(Receiver, Event);
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        LogCurrentException(Receiver);
    }
    return false;
}

void InitMainForm(QWidget *AOwner)
{
    if (auto *app = qobject_cast<TVxApplication *>(QCoreApplication::instance()))
        app->SetLogExceptions(true);
    if (!AOwner)
        return;
    AOwner->setWindowTitle(AppTitle());
    AppTray = new TVxTray(AOwner);
    AppTray->SetHint(AppTitle());
    QObject::connect(AOwner, &QObject::destroyed, AOwner, [] { AppTray = nullptr; });
    AppClipboard = new TClipboardText(AOwner);
    new TLineEditPaste(*AppClipboard);
    PublishInstanceWindow(AOwner);
    g_mainForm = AOwner;
}

TVxDesktopStartup::TVxDesktopStartup()
{
    if (!CheckPrevInstance()) {
        m_result = TResult::SecondInstance;
        return;
    }
    CloseOnEndSignals();
    QString error;
    if (!InitCommonLibrary(GetAppDir(), &error)) {
        qCritical("%s", qUtf8Printable(error));
        QMessageBox::critical(nullptr, AppTitle(), error);
        m_result = TResult::Failed;
        return;
    }
    InitGlobalHotkeys();
    m_result = TResult::Run;
}

TVxDesktopStartup::~TVxDesktopStartup()
{
    BeginInstanceClose();
    DoneGlobalHotkeys();
    // Written here, where the user can still be told that it failed; the shut-down then need
    // not try again.
    if (m_result == TResult::Run && !WriteAppConfig())
        WriteLog(u"The settings of this session were left unsaved."_s);
    FinalizeCommonLibrary(m_result != TResult::Run);
    // A later start waits for this, so it finds the settings and the log as this run left them.
    CloseInstanceGuard();
}
