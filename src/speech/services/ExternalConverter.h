#pragma once

#include "ConvertedText.h"

#include <QStringList>

// How long an external converter may run before it is ended as hung.
inline constexpr int ConverterTimeoutMs = 120'000;

// Runs a converter program that writes the text to its standard output and returns that
// output as text. The source file reaches the program as one argument of its own (an
// absolute path, so no name can be taken for an option), never through a shell; a
// program that cannot start, fails or runs past `timeoutMs` is reported.
[[nodiscard]] TConvertedText RunTextConverter(const QString &program, const QStringList &options,
                                              const QString &sourceFile,
                                              const QStringList &trailingArgs,
                                              int timeoutMs = ConverterTimeoutMs);
