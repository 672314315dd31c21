/*
 * Hands targets to the desktop's default handlers while refusing anything that would run code.
 * openWithDesktop passes web and mail addresses straight through. For a path or file address it
 * requires an absolute, existing path and asks isProgramFile, which catches programs by execute
 * bits or by MIME type, before handing over a file URL. startProgram runs only an absolute
 * executable, with an argument list and no shell.
 */
#include "DesktopShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace orv::shell {

namespace {

// MIME types whose default handler runs the file's content as code.
const QStringList kProgramTypes {
    u"application/x-executable"_s,
    u"application/x-pie-executable"_s,
    u"application/x-sharedlib"_s,
    u"application/x-shellscript"_s,
    u"application/x-desktop"_s,
    u"application/x-ms-dos-executable"_s,
    u"application/x-msdownload"_s,
    u"application/vnd.microsoft.portable-executable"_s,
    u"application/x-perl"_s,
    u"text/x-python"_s,
    u"text/x-python3"_s,
    u"application/x-ruby"_s,
    u"application/x-java-archive"_s,
    u"application/x-csh"_s,
    u"application/x-appimage"_s,
    u"application/vnd.appimage"_s,
    u"application/x-msi"_s,
    u"application/x-ms-shortcut"_s,
};

} // namespace

bool isProgramFile(const QString &path)
{
    const QFileInfo info(path);
    // Folders are ruled out first, because their execute bits mean search and would otherwise trip
    // the check below.
    if (info.isDir())
        return false;
    // Any single execute bit is enough whatever the content, so a text file marked executable
    // counts as a program.
    if (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return true;
    const QMimeDatabase mimes;
    // The type is guessed twice, from content and from the extension alone, and either guess
    // naming a program type or one of its subtypes (via inherits) is enough.
    for (const QMimeType &type : { mimes.mimeTypeForFile(info),
                                   mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension) }) {
        for (const QString &program : kProgramTypes) {
            if (type.inherits(program))
                return true;
        }
    }
    return false;
}

bool openWithDesktop(const QString &target, QString *error)
{
    QUrl url;
    const QUrl parsed(target, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s) {
        url = parsed;
    } else {
        const QString path = scheme == u"file"_s ? parsed.toLocalFile() : target;
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isAbsolute()) {
            *error = u"\"%1\" is no absolute path or web address"_s.arg(target);
            return false;
        }
        if (!info.exists()) {
            *error = u"\"%1\" does not exist"_s.arg(path);
            return false;
        }
        if (isProgramFile(path)) {
            *error = u"\"%1\" is a program; programs are not started from here"_s.arg(path);
            return false;
        }
        url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    if (!QDesktopServices::openUrl(url)) {
        *error = u"no handler opened \"%1\""_s.arg(target);
        return false;
    }
    return true;
}

bool startProgram(const QString &program, const QStringList &arguments, QString *error)
{
    const QFileInfo info(program);
    // No PATH lookup or relative name is accepted: the target must be an absolute path to an
    // existing executable regular file.
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable()) {
        *error = u"\"%1\" is no program"_s.arg(program);
        return false;
    }
    if (!QProcess::startDetached(info.absoluteFilePath(), arguments)) {
        *error = u"\"%1\" could not be started"_s.arg(program);
        return false;
    }
    return true;
}

} // namespace orv::shell
