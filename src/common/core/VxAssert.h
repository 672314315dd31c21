#pragma once

#include <QStringView>

#include <source_location>

// The checks only the band makes: conditions the desktop program takes for granted, tested
// where a library inside somebody else's program should rather say what went wrong. They are
// off until the band's start-up turns them on.
void SetBandChecks(bool On);
[[nodiscard]] bool BandChecks();

// With the band's checks on, a false Condition is logged as a failed assertion naming What and
// the caller's source file and line, and false is returned so the caller leaves its work
// undone; nothing is raised. With the checks off it returns true whatever Condition is.
bool BandAssert(bool Condition, QStringView What,
                std::source_location Where = std::source_location::current());
