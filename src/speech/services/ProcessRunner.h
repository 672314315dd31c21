#pragma once

#include "ChildLimits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// Where the standard output of a started program goes. Standard error is always
// discarded: the encoders write progress there and nobody reads it.
enum class TRunOutput {
    Discard, // /dev/null
    Capture, // into TRunResult::output
    File, // into TRunOptions::outputFile
};

struct TRunOptions
{
    QString programDir; // searched before PATH; the callers pass AppDir
    int timeoutMs = -1; // -1 waits for ever; otherwise the program is killed after it
    TRunOutput output = TRunOutput::Discard;
    QString outputFile; // used with TRunOutput::File
    // With TRunOutput::Capture: a program writing more is killed; -1 takes all.
    qint64 maxOutputBytes = -1;
    // Looked at while the program runs, from any thread: when it turns true the program
    // is killed. Must outlive the call.
    const std::atomic<bool> *cancel = nullptr;
    orv::system::ChildLimits limits;
};

struct TRunResult
{
    int exitCode = -1; // -1 when the program did not start, crashed or was killed
    bool timedOut = false; // killed after TRunOptions::timeoutMs
    bool cancelled = false; // killed because TRunOptions::cancel turned true
    bool outputTooLarge = false; // killed on writing more than TRunOptions::maxOutputBytes
    QByteArray output; // standard output with TRunOutput::Capture
    QString error; // why the run failed; empty when the program ran to its own end

    [[nodiscard]] bool succeeded() const { return error.isEmpty() && exitCode == 0; }
};

// Full path of `program`: a name holding "/" is taken as it stands, otherwise the
// program folder is searched first, then PATH. Empty when nothing executable is found.
[[nodiscard]] QString FindProgram(const QString &program, const QString &programDir);

// Starts `program` with `args` as an argument vector (never through a shell) and waits,
// reading captured output as it comes.
[[nodiscard]] TRunResult RunProgram(const QString &program, const QStringList &args,
                                    const TRunOptions &options);

// The exit code of the program, or -1 when it cannot be started, crashes or times out.
// Output goes to /dev/null.
[[nodiscard]] int RunAndWait(const QString &program, const QStringList &args,
                             const QString &programDir, int timeoutMs = -1);
