#include "DeskViews.h"
#include "FormMain.h"
#include "Pronunciation.h"
#include "Sapi4Dialogs.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxMainForm.h"

#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    TVxApplication app(argc, argv);
    // Declared before the main window so the shut-down runs after the window is gone.
    TVxDesktopStartup startup;
    if (startup.Result() != TVxDesktopStartup::TResult::Run)
        return startup.ExitCode();

    // The flite engines' own dialogs are widgets, which the speech layer cannot build itself.
    orv::sapi4::installEngineDialogs();
    // The pronunciation corrections follow the store and go after the window.
    CreatePronunciationList(*AppConfig);

    // The window quits the program when it closes; its destruction stores the documents.
    auto window = std::make_unique<TfrmMain>();
    // An end signal during the window's creation has closed it already: end without showing.
    if (window->Closed())
        return 0;
    window->show();
    window->Views().ShowStartWindows();
    const int code = TVxApplication::exec();
    window.reset();
    FreePronunciationList();
    return code;
}
