#pragma once

// Writes AppConfig now. When it cannot be written (its lock held by a program that does not
// let go, a link or a folder under its name) the user is told why and may try again. False
// when they let it go, the settings being then in memory only; true when there is no store.
[[nodiscard]] bool WriteAppConfig();
