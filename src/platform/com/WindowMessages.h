#pragma once

#include "ComTypes.h"

// The few window-system calls a band makes on the browser's menus and messages, over Qt.
namespace orv::com {

// Inserts a string item at a position of the menu (MF_BYPOSITION; a position past the end
// appends). The item is a QAction whose data() holds uIDNewItem, the command identifier the
// host hands back when the item is chosen. FALSE for any other kind of insertion.
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                 const OLECHAR *lpNewItem);

// TRUE for a key message. A Qt key event carries the character its key types, so no separate
// character message is made.
BOOL TranslateMessage(const MSG *lpMsg);

// Delivers a key message (WM_KEYDOWN, WM_KEYUP, WM_CHAR) to its window as a Qt key event,
// with the modifiers held now. Non-zero when the window handled it.
LRESULT DispatchMessageW(const MSG *lpMsg);

} // namespace orv::com
