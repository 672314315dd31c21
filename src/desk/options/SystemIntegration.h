#pragma once

// What changes the desktop outside config.ini: starting orvdesk at log-in (an
// autostart entry) and the three "Open With" verbs for plain-text files that run orvspeak from
// the program folder. Their state is read from the entries themselves, so a dialog shows what
// is really installed. The setters throw std::runtime_error with a message for the user when
// an entry cannot be written or removed; only entries this program wrote are ever removed.

[[nodiscard]] bool IsAutoRunInstalled();
void SetAutoRun(bool On);

// True while any of the three verbs of ours is installed, so unticking can remove them all.
[[nodiscard]] bool IsTxtContextMenuInstalled();
void SetTxtContextMenu(bool On);

// Registers (Install) or unregisters the browser band orvband.so of the program folder with
// the program folder's orvregsvr, run with an argument vector. Throws with orvregsvr's own
// account of what failed, so the caller reports the real outcome.
void SetIEToolbar(bool Install);
