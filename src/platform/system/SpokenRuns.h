#pragma once

#include <QString>

#include <vector>

namespace orv::system {

// A text a voice takes a run at a time as its reading gets there, rather than whole: runs of a
// source text as they stand, and replacements heard in place of a span of it. What is heard
// is the runs one after another; positions a voice reports are UTF-16 indexes into the source,
// so a word of a replacement is at the start of the span it replaced.
class SpokenRuns
{
public:
    struct Run
    {
        qsizetype start = 0; // in the source
        qsizetype length = 0; // of the source
        // Heard instead of the source's span when `replaced`; may be empty (nothing heard).
        QString replacement;
        bool replaced = false;
    };

    SpokenRuns() = default;
    virtual ~SpokenRuns() = default;
    SpokenRuns(const SpokenRuns &) = delete;
    SpokenRuns &operator=(const SpokenRuns &) = delete;

    [[nodiscard]] virtual const QString &source() const = 0;
    // Appends the next runs in order; false once the text has ended. Each call does a bounded
    // piece of work and may append nothing. Called from one thread at a time, which may be any.
    virtual bool next(std::vector<Run> &Runs) = 0;
};

} // namespace orv::system
