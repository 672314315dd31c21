#pragma once

#include "DocConvert.h"

// Text of a Word 2007+ document (a zip package holding WordprocessingML): one line per
// paragraph, line breaks kept, tabs as tabs, each table row one line with its cells
// separated by tabs. Deleted revisions and field codes add nothing.
[[nodiscard]] TConvertedText DocxToText(const QString &DocxFile);
