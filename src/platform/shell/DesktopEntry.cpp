/*
 * Writes, finds and removes desktop entries in the user's autostart and applications folders.
 * writeAutostartEntry and writeTextFileVerb check the id and build an Exec line with
 * desktopExecLine, which quotes each part through quoteArgument. They then pass ordered keys to
 * writeDesktopEntry, which escapes each value and writes the file. The check and remove functions
 * go through readOwnEntry, which accepts a file only when its mark key holds the id, so
 * removeOwnEntry deletes only files written here.
 */
#include "DesktopEntry.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orv::shell {

namespace {

bool hasLineBreak(const QString &text)
{
    // Either a line feed or a carriage return would split the single key=value line that
    // readOwnEntry later reads back.
    return text.contains(u'\n') || text.contains(u'\r');
}

// An argument as the Exec key's quoting rules want it, before the string escaping of the file.
QString quoteArgument(const QString &argument)
{
    static const QString reserved = u" \t\"'\\><~|&;$*?#()`"_s;
    QString quoted = argument;
    // Percent is doubled in every argument, quoted or not, so 50% becomes 50%% and is not read as
    // a field code.
    quoted.replace(u'%', u"%%"_s);
    // An empty argument is quoted too, so it still stands as one argument ("").
    const bool needsQuotes = argument.isEmpty()
        || std::any_of(argument.cbegin(), argument.cend(),
                       [](QChar c) { return reserved.contains(c); });
    if (!needsQuotes)
        return quoted;
    QString inner;
    for (const QChar c : std::as_const(quoted)) {
        // Inside the quotes only these four characters get a backslash: a$b becomes "a\$b", which
        // escapeValue then writes to the file as "a\\$b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            inner += u'\\';
        inner += c;
    }
    return u'"' + inner + u'"';
}

// The string escaping of every value in the file.
QString escapeValue(const QString &value)
{
    QString escaped;
    // Only backslash and tab are escaped here, because both callers refuse line breaks before this
    // runs.
    for (const QChar c : value) {
        if (c == u'\\')
            escaped += u"\\\\"_s;
        else if (c == u'\t')
            escaped += u"\\t"_s;
        else
            escaped += c;
    }
    return escaped;
}

bool validEntryName(const QString &name, QString *error)
{
    // A slash could lead outside the folder, and a leading dot could make ".." or a hidden file,
    // so both are refused, as is an empty id.
    if (!name.isEmpty() && !name.contains(u'/') && !name.startsWith(u'.'))
        return true;
    *error = u"\"%1\" is no entry name"_s.arg(name);
    return false;
}

// The [Desktop Entry] group of folder/id.desktop when it carries our mark for id, else nothing.
// Values are taken as written, unescaped: the mark, Hidden and the ids never hold escapes.
QHash<QString, QString> readOwnEntry(const QString &folder, const QString &id)
{
    QFile file(folder + u'/' + id + u".desktop"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> keys;
    bool inEntry = false;
    // Each line is trimmed, so CRLF endings and indentation still parse; a later duplicate key
    // replaces an earlier one.
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            // Keys count only inside the [Desktop Entry] group; any other header stops collection
            // until that group begins again.
            inEntry = line == u"[Desktop Entry]"_s;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 skips lines that have no '=' or nothing before it.
        if (inEntry && eq > 0)
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    // A file that cannot be opened, has no mark, or is marked with another id all count as absent.
    if (keys.value(markKey.toString()) != id)
        return {};
    return keys;
}

bool removeOwnEntry(const QString &folder, const QString &id, QString *error)
{
    // Nothing of ours being there, whether no file or someone else's file, is success, because the
    // caller wants none of ours left.
    if (readOwnEntry(folder, id).isEmpty())
        return true;
    QFile file(folder + u'/' + id + u".desktop"_s);
    if (file.remove())
        return true;
    *error = u"cannot remove %1: %2"_s.arg(file.fileName(), file.errorString());
    return false;
}

} // namespace

bool desktopExecLine(const QString &program, const QStringList &arguments,
                     const QStringList &fieldCodes, QString *line, QString *error)
{
    QStringList parts { program };
    parts += arguments;
    QStringList quoted;
    for (const QString &part : std::as_const(parts)) {
        if (hasLineBreak(part)) {
            *error = u"a line break cannot stand in a desktop entry's command"_s;
            return false;
        }
        quoted.append(quoteArgument(part));
    }
    *line = (quoted + fieldCodes).join(u' ');
    return true;
}

QString autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + u"/autostart"_s;
}

QString applicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

bool writeDesktopEntry(const QString &fileName, const QList<QPair<QString, QString>> &keys,
                       QString *error)
{
    // Keys are written raw in the caller's order; only values go through escapeValue.
    QString text = u"[Desktop Entry]\n"_s;
    for (const auto &[key, value] : keys) {
        if (hasLineBreak(key) || hasLineBreak(value)) {
            *error = u"a line break cannot stand in a desktop entry"_s;
            return false;
        }
        text += key + u'=' + escapeValue(value) + u'\n';
    }
    // Missing parent folders are created first, since the autostart or applications folder may not
    // exist yet.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) {
        *error = u"cannot create the folder of %1"_s.arg(fileName);
        return false;
    }
    const QByteArray data = text.toUtf8();
    QString reason;
    if (!orv::system::writeWholeFile(fileName, data, &reason)) {
        *error = u"cannot write %1: %2"_s.arg(fileName, reason);
        return false;
    }
    return true;
}

bool writeAutostartEntry(const QString &id, const QString &caption, const QString &program,
                         QString *error)
{
    if (!validEntryName(id, error))
        return false;
    QString exec;
    if (!desktopExecLine(program, {}, {}, &exec, error))
        return false;
    // The mark key holds the id, so that isAutostartEntryInstalled and removeAutostartEntry
    // recognise this file later.
    return writeDesktopEntry(autostartFolder() + u'/' + id + u".desktop"_s,
                             { { u"Type"_s, u"Application"_s },
                               { u"Name"_s, caption },
                               { u"Exec"_s, exec },
                               { u"X-GNOME-Autostart-enabled"_s, u"true"_s },
                               { markKey.toString(), id } },
                             error);
}

bool isAutostartEntryInstalled(const QString &id)
{
    QString error;
    if (!validEntryName(id, &error))
        return false;
    const QHash<QString, QString> keys = readOwnEntry(autostartFolder(), id);
    // An entry of ours with Hidden=true counts as not installed.
    return !keys.isEmpty() && keys.value(u"Hidden"_s) != u"true"_s;
}

bool removeAutostartEntry(const QString &id, QString *error)
{
    return validEntryName(id, error) && removeOwnEntry(autostartFolder(), id, error);
}

bool writeTextFileVerb(const QString &id, const QString &caption, const QString &program,
                       const QString &switchArgument, QString *error)
{
    if (!validEntryName(id, error))
        return false;
    QString exec;
    // switchArgument is quoted like any argument, while %f is appended raw so that the chosen file
    // is put in its place.
    if (!desktopExecLine(program, { switchArgument }, { u"%f"_s }, &exec, error))
        return false;
    // TryExec holds the raw program path, escaped only as a value rather than quoted as in Exec.
    return writeDesktopEntry(applicationsFolder() + u'/' + id + u".desktop"_s,
                             { { u"Type"_s, u"Application"_s },
                               { u"Name"_s, caption },
                               { u"Exec"_s, exec },
                               { u"TryExec"_s, program },
                               { u"MimeType"_s, u"text/plain;"_s },
                               { u"NoDisplay"_s, u"true"_s },
                               { markKey.toString(), id } },
                             error);
}

bool isTextFileVerbInstalled(const QString &id)
{
    QString error;
    // Unlike the autostart check, Hidden is not looked at here.
    return validEntryName(id, &error) && !readOwnEntry(applicationsFolder(), id).isEmpty();
}

bool removeTextFileVerb(const QString &id, QString *error)
{
    return validEntryName(id, error) && removeOwnEntry(applicationsFolder(), id, error);
}

} // namespace orv::shell
