/*
 * Opens files, addresses and help topics through the desktop. A program is started directly only
 * when it is one of ours and sits, executable, in the program folder. Any failure is written to
 * the log with the name and the error text. Help-file names, with or without a "::" topic, become
 * paths of HTML pages before they are opened. Two widget helpers sit beside these: one enables or
 * disables a whole subtree of child widgets, the other reads modifier keys by their virtual-key
 * code.
 */
#include "VxShell.h"

#include "DesktopShell.h"
#include "VxApp.h"
#include "VxLog.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Our own programs; the Windows names still found in stored paths end in ".exe".
const QStringList kOwnPrograms { u"orvdesk"_s, u"orvspeak"_s, u"orvbandhost"_s, u"orvregsvr"_s };

// The program of ours that FileName names, or an empty text.
QString ownProgram(const QString &FileName)
{
    // A trailing ".exe" in any case is dropped first, so "orvdesk.exe" matches "orvdesk". The
    // file's folder and AppDir are compared as canonical paths, which are empty for a file or
    // folder that does not exist.
    QString path = FileName;
    if (path.endsWith(u".exe"_s, Qt::CaseInsensitive))
        path.chop(4);
    const QFileInfo info(path);
    if (AppDir.isEmpty() || !kOwnPrograms.contains(info.fileName()))
        return QString();
    const QString folder = QFileInfo(AppDir).canonicalFilePath();
    return !folder.isEmpty() && info.canonicalPath() == folder && info.isExecutable()
        ? info.canonicalFilePath()
        : QString();
}

} // namespace

// Example: "/opt/a/help.chm::/howto/page.html" is split at the first "::" and the topic loses its
// leading slashes, giving "/opt/a/help/howto/page.html". With no topic, "index.html" is used.
QString HelpPageFor(const QString &FileName)
{
    const qsizetype topicAt = FileName.indexOf(u"::"_s);
    const QString file = topicAt < 0 ? FileName : FileName.left(topicAt);
    if (!file.endsWith(u".chm"_s, Qt::CaseInsensitive))
        return FileName;
    QString topic = topicAt < 0 ? QString() : FileName.mid(topicAt + 2);
    while (topic.startsWith(u'/'))
        topic.remove(0, 1);
    if (topic.isEmpty())
        topic = u"index.html"_s;
    return QDir::cleanPath(file.chopped(4) + u'/' + topic);
}

bool ShellOpen(const QString &FileName, const QString &Verb, int ShowCmd)
{
    Q_UNUSED(Verb);
    Q_UNUSED(ShowCmd);
    QString error;
    const QString program = ownProgram(FileName);
    const bool opened = program.isEmpty()
        ? orv::shell::openWithDesktop(HelpPageFor(FileName), &error)
        : orv::shell::startProgram(program, {}, &error);
    if (!opened)
        WriteLog(u"ShellOpen(%1): %2"_s.arg(FileName, error));
    return opened;
}

bool ShowHtmlHelp(const QString &FileName)
{
    QString error;
    const QString page = HelpPageFor(FileName);
    if (orv::shell::openWithDesktop(page, &error))
        return true;
    WriteLog(u"ShowHtmlHelp(%1): %2"_s.arg(FileName, error));
    return false;
}

// The recursion goes one level of direct children at a time, so skipping an excepted child also
// skips everything below it.
void EnableChildControls(QWidget *Parent, bool Enabled, std::initializer_list<QWidget *> Except)
{
    const QList<QWidget *> children = Parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (std::find(Except.begin(), Except.end(), child) != Except.end())
            continue;
        child->setEnabled(Enabled);
        EnableChildControls(child, Enabled, Except);
    }
}

bool IsKeyDown(int Key)
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    switch (Key) {
    case VK_SHIFT:
        return modifiers.testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
        return modifiers.testFlag(Qt::ControlModifier);
    case VK_MENU:
        return modifiers.testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

bool IsShiftDown()
{
    return IsKeyDown(VK_SHIFT);
}
