#pragma once

#include <QString>
#include <QStringList>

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

// Joins lines, each ended by CR LF, the layout every converter hands back.
[[nodiscard]] QString JoinCrLfLines(const QStringList &lines);
