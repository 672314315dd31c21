#pragma once

#include "DocConvert.h"

// Converts a PDF file into the text file `TxtFile` through `pdftotext` (program folder
// first, then PATH) with its default layout and UTF-8 output. Pages are separated by a
// blank line instead of a form feed. A missing, failing or hung converter is reported
// and no text file is written.
[[nodiscard]] TConvertResult PdfToText(const QString &PdfFile, const QString &TxtFile,
                                       int timeoutMs = ConverterTimeoutMs);

[[nodiscard]] TConvertedText PdfToPlainText(const QString &PdfFile,
                                            int timeoutMs = ConverterTimeoutMs);
