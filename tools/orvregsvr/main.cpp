// orvregsvr [/u] [/s] LIBRARY: registers (or with /u unregisters) a band library by calling
// its export, and says how that went unless /s; exits 0 on success, 1 otherwise.

#include "ComTypes.h"
#include "LibraryFile.h"
#include "Unknown.h"

#include <QApplication>
#include <QLibrary>
#include <QMessageBox>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace orv::com;

namespace {

// Carries the success flag and the text that main later shows in a message box or prints, so Run
// itself never reports anything.
struct Outcome
{
    bool ok = false;
    QString message;
};

// Each step that can fail returns at once with its own message: the file check, the load, the
// export lookup and then the export's HRESULT.
Outcome Run(bool unregister, const QString &fileName)
{
    const char *entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const QString entryName = QString::fromLatin1(entry);
    // The reason that checkLibraryFile fills in is shown under the same load-failure text that a
    // failed QLibrary::load uses.
    if (QString why; !orv::system::checkLibraryFile(fileName, &why))
        return { false, u"The module \"%1\" failed to load.\n%2"_s.arg(fileName, why) };
    QLibrary library(fileName);
    if (!library.load())
        return { false,
                 u"The module \"%1\" failed to load.\n%2"_s.arg(fileName, library.errorString()) };
    // Both exports are called through the same DllRegisterServerProc type, so they share one
    // signature taking no arguments.
    const auto call = reinterpret_cast<DllRegisterServerProc>(library.resolve(entry));
    if (!call)
        return { false,
                 u"The module \"%1\" was loaded, but the entry point %2 was not found."_s.arg(
                     fileName, entryName) };
    // A failing code such as -2147467259 is cast to quint32 so it prints as 0x80004005 and not
    // with a minus sign.
    const HRESULT result = call();
    // The library stays loaded to the end: its shut-down writes its settings at exit.
    if (FAILED(result))
        return { false,
                 u"The call to %1 failed in \"%2\".\nThe error code was 0x%3."_s.arg(
                     entryName, fileName,
                     QString::number(static_cast<quint32>(result), 16).toUpper()) };
    return { true, u"%1 in \"%2\" succeeded."_s.arg(entryName, fileName) };
}

// A message box needs a display that someone can see and answer.
bool CanShowMessages()
{
    // Offscreen and minimal platforms show no window, so they rule out a box even when DISPLAY is
    // set.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv)
{
    bool unregister = false;
    bool silent = false;
    QString fileName;
    bool usage = false;
    // Flags may come in any position and any case; the first other argument names the library, and
    // a second one turns on the usage error.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.compare(u"/u"_s, Qt::CaseInsensitive) == 0)
            unregister = true;
        else if (arg.compare(u"/s"_s, Qt::CaseInsensitive) == 0)
            silent = true;
        else if (fileName.isEmpty())
            fileName = arg;
        else
            usage = true;
    }

    // This is decided before any application object exists, because QApplication needs a platform
    // that can draw; otherwise a QCoreApplication is enough.
    const bool showBox = !silent && CanShowMessages();
    std::unique_ptr<QCoreApplication> app;
    if (showBox)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    Outcome outcome;
    if (usage || fileName.isEmpty())
        outcome = { false, u"Usage: orvregsvr [/u] [/s] LIBRARY"_s };
    else
        outcome = Run(unregister, fileName);

    if (showBox) {
        if (outcome.ok)
            QMessageBox::information(nullptr, u"orvregsvr"_s, outcome.message);
        else
            QMessageBox::critical(nullptr, u"orvregsvr"_s, outcome.message);
    } else if (!silent) {
        // With /s nothing is shown at all, and only the exit code tells whether it worked.
        std::fprintf(outcome.ok ? stdout : stderr, "%s\n", qUtf8Printable(outcome.message));
    }
    return outcome.ok ? 0 : 1;
}
