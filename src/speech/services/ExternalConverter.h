#pragma once

#include "ConvertedText.h"

#include <QStringList>

#include <atomic>

// How long an external converter may run before it is ended as hung.
inline constexpr int ConverterTimeoutMs = 120'000;

// Memory a converter program may take: far above what a real document needs.
inline constexpr qint64 ConverterMemoryBytes = 2LL * 1024 * 1024 * 1024;

// Runs a converter program that writes the text to its standard output and returns that
// output as text. The source file reaches the program as one argument of its own (an
// absolute path, so no name can be taken for an option), never through a shell; a
// program that cannot start, fails, runs past `timeoutMs` or is cancelled (`cancel`
// turns true) is reported. It runs with ConverterMemoryBytes of memory and the time-out
// as its processor time; output beyond MaxConvertedTextBytes ends it with a message.
[[nodiscard]] TConvertedText RunTextConverter(const QString &program, const QStringList &options,
                                              const QString &sourceFile,
                                              const QStringList &trailingArgs,
                                              int timeoutMs = ConverterTimeoutMs,
                                              const std::atomic<bool> *cancel = nullptr);
