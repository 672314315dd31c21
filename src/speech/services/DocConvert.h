#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Outcome of a converter that writes a text file. The error is a sentence for the log
// and the user; empty on success.
struct TConvertResult
{
    QString error;

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// Outcome of a converter that produces the text itself.
struct TConvertedText
{
    QString text;
    QString error;

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// File-type tests: the extension (from the last "." of the last path component) compared
// without regard to case.
[[nodiscard]] bool IsDocFile(const QString &FileName); // .doc, .docx
[[nodiscard]] bool IsPdfFile(const QString &FileName);
[[nodiscard]] bool IsEmlFile(const QString &FileName);
[[nodiscard]] bool IsHtmlFile(const QString &FileName); // .htm, .html
[[nodiscard]] bool IsRtfFile(const QString &FileName);

// Whether one of the converters below handles the file.
[[nodiscard]] bool IsConvertibleFile(const QString &FileName);

// Converts `SourceFile` into the text file `TxtFile` with the first converter whose test
// matches (Word, PDF, mail, rich text, HTML). A file that matches none is refused; every
// failure is also written to the log.
[[nodiscard]] TConvertResult ConvertDocument(const QString &SourceFile, const QString &TxtFile);

// How long an external converter may run before it is ended as hung.
inline constexpr int ConverterTimeoutMs = 120'000;

// Why an input file cannot be converted (missing, unreadable, too large to be a document
// worth speaking), or empty.
[[nodiscard]] QString CheckDocumentSize(const QString &FileName);

// Reads a whole input file (refusing one too large to be a document worth speaking) and
// converts its bytes; an error names the file.
[[nodiscard]] TConvertedText ConvertFileBytes(const QString &FileName,
                                              TConvertedText (*Convert)(const QByteArray &));

// Writes the converted text as a text file (SaveTextToFile: lines ended by CR LF, UTF-8,
// replacing an old file only once the new one is complete), or passes a failure on.
[[nodiscard]] TConvertResult SaveConvertedText(const TConvertedText &Text, const QString &TxtFile);

// Joins lines, each ended by CR LF, the layout every converter hands back.
[[nodiscard]] QString JoinCrLfLines(const QStringList &lines);
