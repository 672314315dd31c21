#pragma once

#include <QString>

// The messages the component's error event carries for failed requests.
[[nodiscard]] QString SynthesizeErrorText();
[[nodiscard]] QString FileWriteErrorText(const QString &FileName);
