#pragma once

#include <QString>

// Every line break (CR LF, LF or CR) made CR LF; a final line break is dropped.
[[nodiscard]] QString NormalizeLineBreaks(const QString &text);
