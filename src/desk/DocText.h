#pragma once

#include <QString>

// How a document file was encoded; a document is saved back the same way, mark included.
// New documents are UTF-8 without a mark.
enum class TDocEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };

struct TDocText
{
    // Line breaks as the editor keeps them: one "\n" each.
    QString text;
    TDocEncoding encoding = TDocEncoding::Utf8;
    bool ok = true;
};

// Reads a document; ok is false when the file cannot be read (the failure is logged).
[[nodiscard]] TDocText LoadDocText(const QString &FileName);
// Writes Text with every line ended by CR LF in Encoding, replacing the file only once the new
// one is complete. A failure is logged and returned.
[[nodiscard]] bool SaveDocText(const QString &Text, const QString &FileName, TDocEncoding Encoding);
