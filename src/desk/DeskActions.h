#pragma once

#include <QStringView>

#include <span>

class QAction;
class QMenu;
class TfrmMain;

// One row of the desk's action list: the window's action field, its name, menu category,
// caption, design shortcut, check state, hint, and the command it runs (none for actions
// handled elsewhere).
struct TActionDef
{
    QAction *TfrmMain::*Field;
    QStringView Name;
    QStringView Category;
    QStringView Caption;
    QStringView ShortCut;
    bool AutoCheck;
    bool Checked;
    QStringView Hint;
    void (TfrmMain::*Execute)();
};

// The action list in list order; the order is each action's image index and hotkey index.
[[nodiscard]] std::span<const TActionDef> DeskActionDefs();

// One of the window's menus. Items are action or menu names separated by ";", "-" for a
// separator; a menu's name puts that menu in as a submenu.
struct TMenuDef
{
    QMenu *TfrmMain::*Field;
    QStringView Name;
    QStringView Title;
    QStringView Hint;
    QStringView Items;
};

// Every menu of the window, each after the submenus it holds.
[[nodiscard]] std::span<const TMenuDef> DeskMenuDefs();

// The design layouts of the two toolbars.
inline constexpr QStringView TbSpkLayout = u"actFileOpen;-;actSpchTTS;actSpchPau;actSpchStop;-;"
                                           u"actSpchBwd;actSpchFwd;-;actSpchPrev;actSpchNext;-;"
                                           u"actToolOptions";
inline constexpr QStringView TbEdtLayout
    = u"actFileNew;actFileOpen;-;actFileSave;actFileSaveAll;-;"
      u"actEditUndo;-;actEditCut;actEditCopy;actEditPaste;"
      u"actEditDel;-;actEditSelAll;-;actEditFind;actEditReplace;-;"
      u"actEditWordWrap";
