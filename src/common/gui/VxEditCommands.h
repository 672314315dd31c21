#pragma once

class QWidget;

// The standard edit commands of a window's Edit menu, run on the text control that has the
// focus: a document editor, or a line edit for what applies to one.
enum class TEditCommand { Undo, Cut, Copy, Paste, Delete, SelectAll, Find, Replace };

// Runs Command on Focused; nothing happens for any other control.
void RunEditCommand(TEditCommand Command, QWidget *Focused);
// Whether Command can act on Focused now, as the idle update enables the commands. A document
// editor decides; ClipHasText tells whether the clipboard holds text to paste.
[[nodiscard]] bool EditCommandEnabled(TEditCommand Command, QWidget *Focused, bool ClipHasText);
