/*
 * Installs and removes the desktop entries that the options dialog controls, through orv::shell
 * and an external orvregsvr process. The autostart entry and the three text-file verbs are
 * identified by fixed ids. The checks ask orv::shell whether those ids exist, and the setters
 * write or remove them. Every failure goes through Fail, which throws std::runtime_error with a
 * two-part message. SetIEToolbar runs orvregsvr and turns its exit status and error output into
 * that same kind of exception.
 */
#include "SystemIntegration.h"

#include "DesktopEntry.h"
#include "VxApp.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// This id both names the autostart entry and is used to find it.
const QString AutoRunId = u"orvanta-autostart"_s;

struct TTxtVerb
{
    const char16_t *Id;
    const char16_t *Caption;
    const char16_t *Switch;
};

// Each verb has its entry id, the caption shown to the user, and the switch passed to orvspeak.
constexpr std::array<TTxtVerb, 3> TxtVerbs { {
    { u"orvanta-read-aloud", u"Read Aloud", u"/tts" },
    { u"orvanta-read-to-wav", u"Read to WAV", u"/ttw" },
    { u"orvanta-read-to-mp3", u"Read to MP3", u"/ttm" },
} };

// The message is the action, a colon and a line break, then the reason.
[[noreturn]] void Fail(const QString &What, const QString &Why)
{
    throw std::runtime_error(QString(What + u":\n"_s + Why).toStdString());
}

} // namespace

bool IsAutoRunInstalled()
{
    return orv::shell::isAutostartEntryInstalled(AutoRunId);
}

void SetAutoRun(bool On)
{
    QString error;
    if (On) {
        // The entry starts orvdesk from the program folder and uses the application title as its
        // name.
        if (!orv::shell::writeAutostartEntry(AutoRunId, AppTitle(), AppDir + u"orvdesk"_s, &error))
            Fail(u"Cannot turn on auto-launch at system startup"_s, error);
    } else if (!orv::shell::removeAutostartEntry(AutoRunId, &error)) {
        Fail(u"Cannot turn off auto-launch at system startup"_s, error);
    }
}

bool IsTxtContextMenuInstalled()
{
    return std::any_of(TxtVerbs.cbegin(), TxtVerbs.cend(), [](const TTxtVerb &Verb) {
        return orv::shell::isTextFileVerbInstalled(QString::fromUtf16(Verb.Id));
    });
}

void SetTxtContextMenu(bool On)
{
    const QString speaker = AppDir + u"orvspeak"_s;
    QStringList errors;
    for (const TTxtVerb &verb : TxtVerbs) {
        const QString id = QString::fromUtf16(verb.Id);
        QString error;
        const bool done = On
            ? orv::shell::writeTextFileVerb(id, QString::fromUtf16(verb.Caption), speaker,
                                            QString::fromUtf16(verb.Switch), &error)
            : orv::shell::removeTextFileVerb(id, &error);
        // When adding, the first failure throws at once, and verbs written before it stay in
        // place. When removing, the loop goes on through every verb and reports all errors
        // together.
        if (!done) {
            // The same reason would stop each remaining verb; one message says it once.
            if (On)
                Fail(u"Cannot add the commands for text files"_s, error);
            errors.append(error);
        }
    }
    if (!errors.isEmpty())
        Fail(u"Cannot remove the commands for text files"_s, errors.join(u'\n'));
}

void SetIEToolbar(bool Install)
{
    const QString what = Install ? u"Cannot install the toolbar for Internet Explorer"_s
                                 : u"Cannot uninstall the toolbar for Internet Explorer"_s;
    QStringList arguments;
    // "/u" comes before the file name to ask for unregistering.
    if (!Install)
        arguments.append(u"/u"_s);
    arguments.append(AppDir + u"orvband.so"_s);
    QProcess regsvr;
    // Without a screen of its own orvregsvr tells what happened on its output, for us to show.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    regsvr.setProcessEnvironment(environment);
    regsvr.setProgram(AppDir + u"orvregsvr"_s);
    regsvr.setArguments(arguments);
    regsvr.start();
    // orvregsvr has 30 seconds to start and 60 seconds to finish. If it hangs, it is killed and
    // waited on for up to 5 more seconds before the failure is thrown.
    if (!regsvr.waitForStarted(30000))
        Fail(what, regsvr.program() + u": "_s + regsvr.errorString());
    if (!regsvr.waitForFinished(60000)) {
        regsvr.kill();
        regsvr.waitForFinished(5000);
        Fail(what, u"orvregsvr did not finish within a minute."_s);
    }
    // A crash or a non-zero exit code counts as failure. The trimmed error output is the reason
    // when there is any, and the exit code otherwise.
    if (regsvr.exitStatus() != QProcess::NormalExit || regsvr.exitCode() != 0) {
        const QString said = QString::fromUtf8(regsvr.readAllStandardError()).trimmed();
        Fail(what,
             said.isEmpty() ? u"orvregsvr failed (exit code %1)."_s.arg(regsvr.exitCode()) : said);
    }
}
