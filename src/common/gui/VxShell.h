#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include <initializer_list>

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;

// Opens FileName the way the desktop opens it: documents and folders in their applications,
// web and mail addresses in the browser and mail program, help files as their HTML pages. Of
// programs only our own, in the program folder, are started; any other program is refused, so
// a path from the configuration can never run code. Verb and ShowCmd are accepted for their
// callers' sake; the desktop has no verbs and places windows itself. A failure is logged and
// returned.
bool ShellOpen(const QString &FileName, const QString &Verb = QString(),
               int ShowCmd = SW_SHOWNORMAL);
// Opens a help topic: "<AppDir>help.chm" is the page help/index.html of the program folder and
// "<AppDir>help.chm::/howto/page.html" the page help/howto/page.html.
bool ShowHtmlHelp(const QString &FileName);
// The HTML page a help-file name stands for; FileName itself when it names no help file.
[[nodiscard]] QString HelpPageFor(const QString &FileName);

// Creates a form of class F, shows it modally above PopupParent (or the application) and frees
// it; returns the modal result.
template<typename F> int ShowModalForm(QWidget *PopupParent = nullptr)
{
    F form(PopupParent);
    return form.exec();
}

// Sets Enabled on every child widget of Parent at any depth, except the widgets in Except,
// which keep their state and whose own children are not visited. Parent itself is left alone.
// As everywhere in Qt, a widget inside a disabled container is greyed with it.
void EnableChildControls(QWidget *Parent, bool Enabled,
                         std::initializer_list<QWidget *> Except = {});

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;

// Whether the modifier key (VK_SHIFT, VK_CONTROL or VK_MENU) was down for the event being
// handled; Qt keeps no such state for other keys, which read as up.
[[nodiscard]] bool IsKeyDown(int Key);
[[nodiscard]] bool IsShiftDown();
