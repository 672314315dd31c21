#pragma once

#include "VxTextFile.h"

#include <QString>

// How a document file was encoded; a document is saved back the same way, mark included.
// New documents are UTF-8 without a mark.
using TDocEncoding = TTextEncoding;

// The line breaks a document file was written with, found at its first break; new documents
// and files without a break use LF, as Linux text files do.
enum class TLineBreak { Lf, CrLf, Cr };

struct TDocText
{
    // Line breaks as the editor keeps them: one "\n" each.
    QString text;
    TDocEncoding encoding = TDocEncoding::Utf8;
    TLineBreak lineBreak = TLineBreak::Lf;
    // Whether the file's breaks differ from line to line. A save then keeps the break of every
    // line it finds unchanged at the start and at the end of the file it replaces; the lines
    // between take lineBreak.
    bool mixedBreaks = false;
    // Whether the last line ends with a line break; new documents end so, as Linux text files do.
    bool finalBreak = true;
    bool ok = true;
};

// Reads a document; ok is false when the file cannot be read (the failure is logged).
[[nodiscard]] TDocText LoadDocText(const QString &FileName);
// Writes Doc.text with its line breaks, final break and encoding, replacing the file only once
// the new one is complete. FileName itself is replaced: a symbolic link there is not followed. A
// failure (a character a Latin-1 file cannot hold, a full disk) is logged and returned, with the
// reason in *Error when given; the old file then stays as it was.
[[nodiscard]] bool SaveDocText(const TDocText &Doc, const QString &FileName,
                               QString *Error = nullptr);
