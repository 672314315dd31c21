/*
 * Starts the browser that hosts the bands. It turns the engine sandbox off for root, makes the
 * application, reads the command line into THeadlessOptions and rejects an unknown --invoke name.
 * It then builds the window, loads the bands, shows the window and hands the options to a
 * THeadlessRun before entering the event loop. The run's Finish can end the loop with its own exit
 * code.
 */
#include "BandRow.h"
#include "BrowserWindow.h"
#include "EndSignals.h"
#include "EngineSandbox.h"
#include "HeadlessRun.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    TurnEngineSandboxOffForRoot();
    // Set before QApplication is made, because Qt WebEngine needs shared OpenGL contexts enabled
    // before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"orvbandhost"_s);
    // Made at once, so an end signal that comes while the engine starts waits for the window.
    orv::system::EndSignals endSignals;

    QCommandLineParser parser;
    parser.setApplicationDescription(u"A web browser hosting the registered toolbar bands."_s);
    parser.addHelpOption();
    const QCommandLineOption page(u"page"_s, u"Open this address or file."_s, u"URL-or-FILE"_s);
    const QCommandLineOption select(u"select"_s, u"Select this text once the page is loaded."_s,
                                    u"TEXT"_s);
    const QCommandLineOption invoke(
        u"invoke"_s, u"Start the band's reading once the page is loaded."_s, u"speak|wav|mp3"_s);
    const QCommandLineOption quit(u"quit-when-idle"_s,
                                  u"End once the band is idle again (or the page is shown)."_s);
    parser.addOptions({ page, select, invoke, quit });
    parser.addPositionalArgument(u"url"_s, u"The address or file to open."_s, u"[URL]"_s);
    parser.process(app);

    THeadlessOptions options;
    options.page = parser.value(page);
    // --page takes priority over a positional address, and only the first positional argument is
    // used.
    if (options.page.isEmpty() && !parser.positionalArguments().isEmpty())
        options.page = parser.positionalArguments().constFirst();
    options.select = parser.value(select);
    options.invoke = parser.value(invoke);
    options.quitWhenIdle = parser.isSet(quit);
    // Checked before any window exists, so a wrong name ends the program at once with NotFound's
    // code.
    if (!options.invoke.isEmpty() && THeadlessRun::ActionName(options.invoke).isEmpty()) {
        std::fprintf(stderr, "orvbandhost: --invoke takes speak, wav or mp3\n");
        return THeadlessRun::NotFound;
    }

    TBrowserWindow window;
    // An end signal closes the browser as closing its window does, so the bands write their
    // settings.
    QObject::connect(&endSignals, &orv::system::EndSignals::endRequested, &window,
                     [&window] { window.close(); });
    // The bands are loaded before the run starts, so a run without a page, which invokes its
    // command on the first turn of the event loop, can find their actions.
    window.bandRow()->LoadBands();
    window.show();
    // The run, the window and the end signals all live on main's stack for the whole event loop.
    THeadlessRun run(window, options);
    run.Start();
    return QApplication::exec();
}
