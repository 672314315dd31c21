#pragma once

#include "ConvertedText.h"

#include <QByteArray>

// Text of a Word 2007+ document (a zip package holding WordprocessingML): one line per
// paragraph, line breaks kept, tabs as tabs, each table row one line with its cells
// separated by tabs. Deleted revisions and field codes add nothing.
[[nodiscard]] TConvertedText DocxDataToText(const QByteArray &Docx);
