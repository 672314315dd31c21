#pragma once

#include "ExternalConverter.h"

// The text of a PDF file through `pdftotext` (program folder first, then PATH) with its
// default layout and UTF-8 output. Pages are separated by a blank line instead of a form
// feed. A missing, failing or hung converter is reported.
[[nodiscard]] TConvertedText PdfToPlainText(const QString &PdfFile,
                                            int timeoutMs = ConverterTimeoutMs,
                                            const std::atomic<bool> *cancel = nullptr);
