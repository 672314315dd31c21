#pragma once

#include "ConvertedText.h"

#include <QByteArray>

// Text of a Word 2007+ document (a zip package holding WordprocessingML): one line per
// paragraph, line breaks kept, tabs as tabs, each table row one line with its cells
// separated by tabs. Deleted revisions and field codes add nothing. A package whose directory
// lists more than 20,000 parts is refused before it is opened, a part whose directory entry
// declares more than a document holds (128 MB) before it is unpacked, and one that unpacks to
// more than it declared as soon as it does. Once Cancel (set from another thread) is
// set, the reading ends within a few milliseconds (CancelledConversion).
[[nodiscard]] TConvertedText DocxDataToText(const QByteArray &Docx,
                                            const std::atomic<bool> *Cancel = nullptr);
