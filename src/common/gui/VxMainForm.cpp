#include "VxMainForm.h"

#include "VxApp.h"
#include "VxHotkey.h"
#include "VxInstance.h"
#include "VxLog.h"
#include "VxTray.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cxxabi.h>
#include <limits>
#include <memory>
#include <sys/socket.h>
#include <typeinfo>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString Demangled(const char *Name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(Name, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : Name);
}

// The main window published by InitMainForm: the one an end signal closes.
QPointer<QWidget> g_mainForm;

// Turns the end signals into a normal close of the main window through a socket pair, as a
// signal handler may do nothing but write. Installed right after the single-instance guard; a
// signal that arrives before the event loop runs waits in the socket until it does.
int g_signalFds[2] = { -1, -1 };

void OnEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalFds[0], &byte, 1);
}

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
        if (!g_mainForm || !g_mainForm->close())
            QApplication::quit();
    });
}

void CloseOnEndSignals()
{
    if (g_signalFds[0] >= 0
        || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalFds[1], &byte, 1);
        CloseMainForm();
    });
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(sig, &action, nullptr);
}

} // namespace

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

void LogAppException(QObject *, const std::exception &E)
{
    LogExceptionFmt(u"%s [%s]"_s, QString::fromLocal8Bit(E.what()), Demangled(typeid(E).name()));
}

void LogCurrentException(QObject *Sender)
{
    try {
        throw;
    } catch (const std::exception &e) {
        LogAppException(Sender, e);
    } catch (...) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        LogExceptionFmt(u"%s [%s]"_s, u"unknown exception"_s,
                        type ? Demangled(type->name()) : u"unknown"_s);
    }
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
    CloseInstanceGuard();
    DoneGlobalHotkeys();
    FinalizeCommonLibrary();
}
