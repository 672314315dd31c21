#pragma once

#include "ExternalConverter.h"

// The text of an old binary Word document through `antiword -w 0` (one line per
// paragraph, UTF-8), found in the program folder first, then on PATH.
[[nodiscard]] TConvertedText WordBinaryToText(const QString &DocFile,
                                              int timeoutMs = ConverterTimeoutMs,
                                              const std::atomic<bool> *cancel = nullptr);
