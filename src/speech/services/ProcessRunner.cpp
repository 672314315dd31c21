/*
 * Finds a program by path, program folder or PATH, then runs it under QProcess. Standard input and
 * error go to the null device, and standard output is discarded, captured or written to a file.
 * The wait loop polls in 50 ms slices. Each slice checks a cancel, the timeout and the capture
 * bound, and kills the program on the first that holds.
 */
#include "ProcessRunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString describeProgram(const QString &program, const QStringList &args)
{
    return (QStringList(program) + args).join(u' ');
}

} // namespace

QString FindProgram(const QString &program, const QString &programDir)
{
    if (program.isEmpty())
        return {};
    // A name with a slash is not searched for; a relative one is checked against the current
    // directory and then made absolute.
    if (program.contains(u'/'))
        return isExecutableFile(program) ? QFileInfo(program).absoluteFilePath() : QString();
    if (!programDir.isEmpty()) {
        const QString local = QDir(programDir).filePath(program);
        if (isExecutableFile(local))
            return QFileInfo(local).absoluteFilePath();
    }
    // findExecutable falls back to built-in folders when PATH is empty; an empty
    // PATH means "nothing on the path" here.
    const QString path = qEnvironmentVariable("PATH");
    if (path.isEmpty())
        return {};
    // Empty entries between colons are skipped, so "a::b" searches a and b only.
    return QStandardPaths::findExecutable(program, path.split(u':', Qt::SkipEmptyParts));
}

TRunResult RunProgram(const QString &program, const QStringList &args, const TRunOptions &options)
{
    TRunResult result;
    const QString fullPath = FindProgram(program, options.programDir);
    if (fullPath.isEmpty()) {
        result.error = u"Can not find the program %1"_s.arg(program);
        return result;
    }

    QProcess process;
    process.setProgram(fullPath);
    process.setArguments(args);
    // Standard input reads from the null device, so a program that reads input gets end of file
    // instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    switch (options.output) {
    case TRunOutput::Discard:
        process.setStandardOutputFile(QProcess::nullDevice());
        break;
    case TRunOutput::Capture:
        break;
    case TRunOutput::File:
        process.setStandardOutputFile(options.outputFile, QIODevice::Truncate);
        break;
    }

    orv::system::setChildLimits(process, options.limits);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        result.error = u"Can not start %1: %2"_s.arg(fullPath, process.errorString());
        return result;
    }

    // Waits in short slices, so a cancel is seen at once and captured output is taken as
    // it comes: a chatty program never blocks, and one writing without end is stopped at
    // the bound rather than filling memory.
    QElapsedTimer clock;
    clock.start();
    const bool capture = options.output == TRunOutput::Capture;
    const auto takeOutput = [&] {
        if (capture)
            result.output += process.readAllStandardOutput();
        // True once the captured output passes the bound. With Discard or File output nothing is
        // captured, so this is never true.
        return options.maxOutputBytes >= 0 && result.output.size() > options.maxOutputBytes;
    };
    while (process.state() != QProcess::NotRunning) {
        // A cancel is checked before the deadline, so a cancel that comes after the deadline is
        // still reported as a cancel.
        if (options.cancel && options.cancel->load()) {
            result.cancelled = true;
            result.error = u"%1 was cancelled"_s.arg(fullPath);
        } else if (options.timeoutMs >= 0 && clock.hasExpired(options.timeoutMs)) {
            result.timedOut = true;
            // The seconds are the milliseconds divided by 1000, so a timeoutMs of 1500 reads "1.5
            // s".
            result.error = u"%1 did not finish within %2 s and was ended"_s.arg(
                describeProgram(fullPath, args), QString::number(options.timeoutMs / 1000.0));
        } else if (takeOutput()) {
            result.outputTooLarge = true;
            result.error = u"%1 wrote more than %2 bytes and was ended"_s.arg(
                fullPath, QString::number(options.maxOutputBytes));
        }
        if (!result.error.isEmpty()) {
            process.kill();
            process.waitForFinished(-1);
            // Partial output from a killed run never reaches the caller.
            result.output.clear();
            return result;
        }
        // A program that closed its output before it ends has nothing to read.
        constexpr int sliceMs = 50;
        // With capture, a slice waits up to 50 ms for output and then up to 50 ms for the end. A
        // cancel is therefore seen within about 100 ms.
        if (!capture || !process.waitForReadyRead(sliceMs))
            process.waitForFinished(sliceMs);
    }
    // Output that arrived after the last read is taken here. The program has already ended, so a
    // run over the bound is only reported.
    if (takeOutput()) {
        result.outputTooLarge = true;
        result.error = u"%1 wrote more than %2 bytes"_s.arg(
            fullPath, QString::number(options.maxOutputBytes));
        result.output.clear();
        return result;
    }
    // A crash leaves exitCode at -1.
    if (process.exitStatus() == QProcess::CrashExit) {
        result.error = u"%1 ended abnormally"_s.arg(describeProgram(fullPath, args));
        return result;
    }
    result.exitCode = process.exitCode();
    return result;
}

int RunAndWait(const QString &program, const QStringList &args, const QString &programDir,
               int timeoutMs)
{
    TRunOptions options;
    options.programDir = programDir;
    options.timeoutMs = timeoutMs;
    // The error text is dropped; every failure reads as the default exit code of -1.
    return RunProgram(program, args, options).exitCode;
}
