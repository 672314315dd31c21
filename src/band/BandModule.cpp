/*
 * Keeps the band library's one module: its constructor starts the common library for the band,
 * builds the pronunciation list only if that start succeeded, sends COM exceptions to the app log
 * and registers the band's class factory. Its destructor frees the list, then finalizes the
 * library.
 */
#include "BandModule.h"

#include "ComServer.h"
#include "IEBandFactory.h"
#include "Pronunciation.h"
#include "VxApp.h"
#include "VxAssert.h"
#include "VxLog.h"

#include <QLoggingCategory>

#include <exception>
#include <memory>

Q_LOGGING_CATEGORY(lcBand, "orv.band")

TBandModule &TBandModule::Instance()
{
    static TBandModule module;
    return module;
}

TBandModule::TBandModule()
{
    // Nothing may escape into the loader of the host.
    try {
        QString error;
        SetBandChecks(true);
        if (InitCommonLibrary(GetAppDir(), &error, amBand))
            CreatePronunciationList(*AppConfig);
        else
            qCWarning(lcBand).noquote() << error;
        orv::com::ComServer().SetExceptionLog(
            [](const std::exception &e) { LogAppException(nullptr, e); });
        orv::com::ComServer().AddFactory(std::make_unique<TIEBandFactory>(orv::com::ComServer()));
    } catch (const std::exception &e) {
        orv::com::LogComException(e);
    }
}

TBandModule::~TBandModule()
{
    try {
        // The list is freed before the library it was built from is finalized.
        FreePronunciationList();
        FinalizeCommonLibrary();
    } catch (const std::exception &e) {
        orv::com::LogComException(e);
    }
}
