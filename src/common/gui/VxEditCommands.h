#pragma once

#include "VxTextSearch.h"

#include <QString>

class QWidget;

// The standard edit commands of a window's Edit menu, run on the text control that has the
// focus: a document editor, or a line edit for what applies to one.
enum class TEditCommand { Undo, Cut, Copy, Paste, Delete, SelectAll, Find, Replace };

// What the find and replace boxes keep from one use to the next while the program runs: the
// text sought last, its replacement and the choices made.
struct TSearchMemory
{
    QString What;
    QString With;
    TSearchOptions Options;
};

// Runs Command on Focused; nothing happens for any other control. Find and Replace start from
// Search and leave in it what the user chose.
void RunEditCommand(TEditCommand Command, QWidget *Focused, TSearchMemory &Search);
// Whether Command can act on Focused now, as the idle update enables the commands. A document
// editor decides; ClipHasText tells whether the clipboard holds text to paste.
[[nodiscard]] bool EditCommandEnabled(TEditCommand Command, QWidget *Focused, bool ClipHasText);
