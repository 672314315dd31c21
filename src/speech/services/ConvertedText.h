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

// Joins lines, each ended by CR LF, the layout every converter hands back.
[[nodiscard]] QString JoinCrLfLines(const QStringList &lines);
