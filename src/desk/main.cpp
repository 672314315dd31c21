#include "VxApp.h"
#include "VxMainForm.h"

#include <QMainWindow>

#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    TVxApplication app(argc, argv);
    // Declared before the main window so the shut-down runs after the window is gone.
    TVxDesktopStartup startup;
    if (startup.Result() != TVxDesktopStartup::TResult::Run)
        return startup.ExitCode();

    auto frmMain = std::make_unique<QMainWindow>();
    frmMain->setObjectName(u"frmMain"_s);
    InitMainForm(frmMain.get());
    frmMain->show();
    const int code = TVxApplication::exec();
    frmMain.reset();
    return code;
}
