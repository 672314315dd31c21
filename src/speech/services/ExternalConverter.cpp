/*
 * Runs an external converter program on a readable source file and turns what it writes to
 * standard output into converted text. RunProgram starts it from AppDir, capturing output up to
 * MaxConvertedTextBytes, with memory and processor-time limits and the caller's cancel flag. The
 * run result then becomes exactly one error or UTF-8 text with normalized line breaks.
 */
#include "ExternalConverter.h"

#include "ProcessRunner.h"
#include "TextDecoding.h"
#include "VxApp.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TConvertedText RunTextConverter(const QString &program, const QStringList &options,
                                const QString &sourceFile, const QStringList &trailingArgs,
                                int timeoutMs, const std::atomic<bool> *cancel)
{
    TConvertedText result;
    const QFileInfo source(sourceFile);
    if (!source.isFile() || !source.isReadable()) {
        result.error = u"Can not read %1"_s.arg(sourceFile);
        return result;
    }
    TRunOptions run;
    run.programDir = AppDir;
    run.timeoutMs = timeoutMs;
    run.output = TRunOutput::Capture;
    run.maxOutputBytes = MaxConvertedTextBytes;
    run.cancel = cancel;
    run.limits.maxMemoryBytes = ConverterMemoryBytes;
    // Whole seconds, rounded up: 1500 ms gives 2 s. A time-out of zero or less gives 0.
    run.limits.maxCpuSeconds = timeoutMs > 0 ? (timeoutMs + 999) / 1000 : 0;
    const TRunResult ran = RunProgram(
        program, options + QStringList { source.absoluteFilePath() } + trailingArgs, run);
    // The first matching case wins, so output that overran is reported as too large even when the
    // run was also cancelled or failed.
    if (ran.outputTooLarge) {
        result.error = TextTooLargeError(sourceFile);
    } else if (ran.cancelled) {
        result.error = ConversionCancelledError(sourceFile);
    } else if (!ran.error.isEmpty()) {
        result.error = u"%1 could not convert %2: %3"_s.arg(program, sourceFile, ran.error);
    } else if (ran.exitCode != 0) {
        result.error = u"%1 could not convert %2 (exit code %3)"_s.arg(
            program, sourceFile, QString::number(ran.exitCode));
    } else {
        result.text = NormalizeLineBreaks(QString::fromUtf8(ran.output));
    }
    return result;
}
