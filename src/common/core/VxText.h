#pragma once

#include <QString>

// Removes blanks (spaces and control characters, every code up to 32) at both ends.
[[nodiscard]] QString TrimBlanks(const QString &S);
