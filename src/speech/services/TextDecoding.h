#pragma once

#include <QByteArrayView>
#include <QString>

#include <atomic>

// Every line break (CR LF, LF or CR) made CR LF; a final line break is dropped. Empty once
// Cancel (set from another thread) is set.
[[nodiscard]] QString NormalizeLineBreaks(const QString &text,
                                          const std::atomic<bool> *Cancel = nullptr);
// UTF-8 bytes as text, as QString::fromUtf8 reads them, decoded a piece at a time; empty once
// Cancel is set.
[[nodiscard]] QString Utf8ToText(QByteArrayView bytes, const std::atomic<bool> *Cancel = nullptr);
