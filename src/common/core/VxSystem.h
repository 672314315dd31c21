#pragma once

// The system version checks answer as Windows XP would: XP's behaviour (no elevation step, the
// class library's own file dialogs) is the one that fits a Linux desktop.
[[nodiscard]] bool IsWinXPOrLater();
[[nodiscard]] bool IsVistaOrLater();
