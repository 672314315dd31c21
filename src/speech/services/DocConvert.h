#pragma once

#include <QString>

#include <atomic>

// Outcome of converting a document into a text file. The error is a sentence for the log
// and the user; empty on success.
struct TConvertResult
{
    QString error;
    bool cancelled = false; // through ConvertDocument's Cancel; error says so

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// Whether a converter handles the file: its extension (from the last "." of the last path
// component), compared without regard to case, is .doc, .docx, .pdf, .eml, .rtf, .htm or
// .html.
[[nodiscard]] bool IsConvertibleFile(const QString &FileName);

// Converts `SourceFile` into the text file `TxtFile` (lines ended by CR LF, UTF-8), which
// is replaced only once the new text is complete. The extension picks the converter; for
// Word documents the contents pick the reader, so a package or rich text saved under
// ".doc" still converts. A file that no converter handles is refused, and so is one whose
// text is longer than MaxConvertedTextBytes; every failure is also written to the log.
// `Cancel`, when given, may be set from another thread: the conversion then ends as soon
// as it can (a converter program at once) and writes nothing.
[[nodiscard]] TConvertResult ConvertDocument(const QString &SourceFile, const QString &TxtFile,
                                             const std::atomic<bool> *Cancel = nullptr);

// Why an input file cannot be converted (missing, unreadable, too large to be a document
// worth speaking), or empty.
[[nodiscard]] QString CheckDocumentSize(const QString &FileName);
