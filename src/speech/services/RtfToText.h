#pragma once

#include "ConvertedText.h"

#include <QByteArray>

// Plain text of a rich-text document: each paragraph one line ended by CR LF, table
// rows one line with their cells separated by tabs. Characters written as \'hh follow the
// document's code page (\ansicpg, or the font's \fcharset), \uN characters are taken
// as written with their \ucN replacement skipped (an N no 16-bit unit holds gives U+FFFD).
// NUL, as a byte, \'00 or \u0, adds nothing. Font, colour and style tables, the
// document information, pictures and every \* destination add nothing. Once Cancel (set from
// another thread) is set, the reading ends within a few milliseconds (CancelledConversion).
[[nodiscard]] TConvertedText RtfDataToText(const QByteArray &Rtf,
                                           const std::atomic<bool> *Cancel = nullptr);
