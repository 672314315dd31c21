#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// What a converter makes of a document: its text, lines ended by CR LF, or why it could not
// be read. The error is a sentence for the log and the user; empty on success.
struct TConvertedText
{
    QString text;
    QString error;

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// The most text a conversion gives: eight times a long book. A document holding more is
// markup made to flood memory (one page stream shown on every page), not one to listen to.
inline constexpr qsizetype MaxConvertedTextBytes = 32 * 1024 * 1024;

// Why the text of `fileName` is not taken: it holds more than MaxConvertedTextBytes.
[[nodiscard]] QString TextTooLargeError(const QString &fileName);

// Why there is no text of `fileName`: the user cancelled its conversion.
[[nodiscard]] QString ConversionCancelledError(const QString &fileName);

// What a reader gives once its Cancel is set: no text, and a reason that the caller, which knows
// the file, replaces with ConversionCancelledError.
[[nodiscard]] TConvertedText CancelledConversion();

// Joins lines, each ended by CR LF, the layout every converter hands back. Empty once Cancel
// (set from another thread) is set.
[[nodiscard]] QString JoinCrLfLines(const QStringList &lines,
                                    const std::atomic<bool> *Cancel = nullptr);
// The same of a text whose lines end in LF: every LF becomes CR LF, and a last line without
// one gets it.
[[nodiscard]] QString CrLfLines(QStringView text, const std::atomic<bool> *Cancel = nullptr);
