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

// Every entry below is marked with markKey, its value the entry's id, so an entry is found,
// and removed, only when this program wrote it: a file of the same name that some other
// program or the user made is never taken for ours.
inline constexpr QStringView markKey = u"X-Orvanta-Entry";

// The autostart entry `id`.desktop, captioned `caption`, that starts program with no
// arguments at log-in.
[[nodiscard]] bool writeAutostartEntry(const QString &id, const QString &caption,
                                       const QString &program, QString *error);
// Whether our entry `id` is there and the desktop has not been told to skip it (Hidden).
[[nodiscard]] bool isAutostartEntryInstalled(const QString &id);
// Removes our entry `id`; true when none of ours is left. Another's file is left alone.
[[nodiscard]] bool removeAutostartEntry(const QString &id, QString *error);

// A file-manager action for plain-text files: the application entry `id`.desktop, captioned
// `caption`, that runs program with `switchArgument` and the chosen file. Its TryExec names
// program, so desktops offer it only while program is there.
[[nodiscard]] bool writeTextFileVerb(const QString &id, const QString &caption,
                                     const QString &program, const QString &switchArgument,
                                     QString *error);
[[nodiscard]] bool isTextFileVerbInstalled(const QString &id);
[[nodiscard]] bool removeTextFileVerb(const QString &id, QString *error);

} // namespace orv::shell
