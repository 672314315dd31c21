// A bare web view of one page, the baseline of the browser's start-up and memory: prints
// "page shown" when the page has loaded and runs until it is ended.
#include "EngineSandbox.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char **argv)
{
    TurnEngineSandboxOffForRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    view.resize(1024, 768);
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [](bool ok) {
        std::fprintf(stderr, "page shown: %d\n", ok ? 1 : 0);
        std::fflush(stderr);
    });
    view.setUrl(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1]), QDir::currentPath(),
                                    QUrl::AssumeLocalFile));
    view.show();
    return QApplication::exec();
}
