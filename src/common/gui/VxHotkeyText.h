#pragma once

#include <QString>

// Captions of buttons, menu items and tabs mark their access key with "&"; "&&" stands for one
// "&" shown.

// The caption as shown: each mark goes, and of a doubled one a single "&" stays.
[[nodiscard]] QString StripHotkey(const QString &Caption);
// Text, such as a file name, as a caption that shows it as it stands, with no access key.
[[nodiscard]] QString QuoteAmpersands(const QString &Text);
