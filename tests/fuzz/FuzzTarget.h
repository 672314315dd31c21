#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

// One reader of outside data the fuzz run feeds. `run` takes any bytes and must return
// (a result or an error of its own); a crash, a sanitizer report or a hang is a fault.
struct TFuzzTarget
{
    QString name;
    // Small valid and nearly valid inputs the mutations start from.
    QList<QByteArray> seeds;
    std::function<void(const QByteArray &)> run;
    // Extensions of the files in tests/data whose bytes are seeds too, as ".docx".
    QStringList seedFileExtensions = {};
    // How many inputs of another target one input costs (one that starts a program costs
    // many): the target gets that many times fewer mutants.
    int cost = 1;
    // Inputs may grow to this many bytes when the run's --max-length is less: for a reader
    // whose faults need big inputs to show.
    qsizetype maxLength = 0;
};

using TFuzzTargets = std::vector<TFuzzTarget>;

// Each group of targets adds itself here; FuzzMain.cpp calls every one of them.
void AddConverterTargets(TFuzzTargets &targets);
void AddStoreTargets(TFuzzTargets &targets);

// Ends the run as a fault, keeping the input, when `holds` is false: for promises a target
// checks beyond "no crash" (say, no NUL in converted text).
void FuzzExpect(bool holds, const char *promise);
