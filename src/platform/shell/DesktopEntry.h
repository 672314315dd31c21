#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace orv::shell {

// Desktop entries (freedesktop.org "Desktop Entry" files): the autostart entry stands for the
// system's Run value, application entries for file-type verbs.

// One Exec line: each argument quoted where the rules ask for it, with "%" doubled, so no
// path can change what runs. Field codes such as "%f" are passed in `fieldCodes` and added
// unquoted. False for an argument holding a line break, which no Exec line can carry.
[[nodiscard]] bool desktopExecLine(const QString &program, const QStringList &arguments,
                                   const QStringList &fieldCodes, QString *line, QString *error);

// $XDG_CONFIG_HOME/autostart and $XDG_DATA_HOME/applications.
[[nodiscard]] QString autostartFolder();
[[nodiscard]] QString applicationsFolder();

// Writes a [Desktop Entry] group with the keys in order, through a temporary file. Values are
// escaped as the format's strings are (line breaks refused).
[[nodiscard]] bool writeDesktopEntry(const QString &fileName,
                                     const QList<QPair<QString, QString>> &keys, QString *error);

// The autostart entry `name`.desktop that starts program with no arguments at log-in.
[[nodiscard]] bool writeAutostartEntry(const QString &name, const QString &program, QString *error);
// True when an entry was there and is gone.
bool removeAutostartEntry(const QString &name);

// A file-manager action for plain-text files: the application entry `id`.desktop, captioned
// `caption`, that runs program with `switchArgument` and the chosen file.
[[nodiscard]] bool writeTextFileVerb(const QString &id, const QString &caption,
                                     const QString &program, const QString &switchArgument,
                                     QString *error);
bool removeTextFileVerb(const QString &id);

} // namespace orv::shell
