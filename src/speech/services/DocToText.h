#pragma once

#include "DocConvert.h"

// Converts a Word document into the text file `TxtFile`. The file's contents decide the
// reader, whatever its extension says: a zip package goes to our WordprocessingML
// reader, rich text to the RTF reader, anything else to `antiword -w 0` (one line per
// paragraph, UTF-8), found in the program folder first, then on PATH.
[[nodiscard]] TConvertResult DocToText(const QString &DocFile, const QString &TxtFile);

// The text of an old binary Word document through antiword.
[[nodiscard]] TConvertedText WordBinaryToText(const QString &DocFile,
                                              int timeoutMs = ConverterTimeoutMs);
