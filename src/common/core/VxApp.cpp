#include "VxApp.h"

#include "System.h"
#include "VxLog.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

QString AppDir;
QString ImagesDir;
QString OutputDir;
QString BackupDir;
QString DataDir;
TVxConfig *AppConfig = nullptr;

namespace {

std::unique_ptr<TVxConfig> g_config;

// The command line as the process was started: arguments with blanks or quotes are quoted.
QString CommandLine()
{
    QStringList parts;
    for (QString arg : orv::system::current().arguments()) {
        if (arg.isEmpty() || arg.contains(u' ') || arg.contains(u'\t') || arg.contains(u'"'))
            arg = u'"' + arg.replace(u"\""_s, u"\\\""_s) + u'"';
        parts.append(arg);
    }
    return parts.join(u' ');
}

} // namespace

QString AppTitle()
{
    return u"Orvanta"_s;
}

QString AppVersion()
{
    return QStringLiteral(ORV_VERSION);
}

QString GetAppDir()
{
    QString dir = QFileInfo(orv::system::current().modulePath()).absolutePath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

bool InitCommonLibrary(const QString &ProgramDir, QString *Error, TAppModule Module)
{
    if (Module == amProgram) {
        QCoreApplication::setApplicationName(AppTitle());
        QCoreApplication::setApplicationVersion(AppVersion());
    }

    AppDir = ProgramDir;
    if (!AppDir.endsWith(u'/'))
        AppDir += u'/';
    ImagesDir = AppDir + u"Images/"_s;
    OutputDir = AppDir + u"Output/"_s;
    BackupDir = AppDir + u"Backup/"_s;
    DataDir = AppDir + u"Data/"_s;

    const QString iniName = AppDir + u"config.ini"_s;
    auto config = std::make_unique<TVxConfig>(iniName);
    QString loadError = config->LoadError();
    const QString loadNote = config->LoadNote();
    // Which values persist is decided by the keys in the store: a fresh program folder starts
    // from the shipped defaults so its settings are kept from the first run on, as does one
    // whose config.ini is passed over.
    if (loadError.isEmpty() && (!loadNote.isEmpty() || !QFileInfo::exists(iniName))
        && QFileInfo::exists(AppDir + u"config.def"_s)) {
        config->StartFrom(AppDir + u"config.def"_s);
        loadError = config->LoadError();
    }
    if (!loadError.isEmpty()) {
        if (Error)
            *Error
                = QCoreApplication::translate("VxApp", "The settings of %1 cannot be loaded.\n%2")
                      .arg(AppTitle(), loadError);
        AppDir.clear();
        ImagesDir.clear();
        OutputDir.clear();
        BackupDir.clear();
        DataDir.clear();
        return false;
    }
    g_config = std::move(config);
    AppConfig = g_config.get();

    if (OpenLog(AppDir + (Module == amBand ? u"orvband.log"_s : u"log.txt"_s))) {
        WriteLog(u"Log for "_s + AppTitle() + u' ' + AppVersion());
        WriteLog(u"Command line: "_s + CommandLine());
        LogSystemInfo();
        if (!loadNote.isEmpty())
            WriteLog(loadNote);
    }
    return true;
}

void FinalizeCommonLibrary(bool WriteConfig)
{
    if (g_config) {
        // A store that could not be written stays alive, as its owner may still hold it.
        if (!WriteConfig || g_config->UpdateFile()) {
            AppConfig = nullptr;
            g_config.reset();
        }
    }
    CloseLog();
    AppDir.clear();
    ImagesDir.clear();
    OutputDir.clear();
    BackupDir.clear();
    DataDir.clear();
}
