#pragma once

#include <QString>

// The file name without its folder and without its last extension.
[[nodiscard]] QString ExtractFileNameOnly(const QString &FileName);
// A full path in Dir naming no existing file: Dir/Name.Ext, then "Name (2).Ext", "Name (3).Ext"
// and so on. Ext may be given with or without its dot; an empty Dir means "/".
[[nodiscard]] QString GetUniqueFileName(const QString &Dir, const QString &Name,
                                        const QString &Ext);
[[nodiscard]] QString UniqueFileName(const QString &FileName);
// The user's documents folder: the "Personal" shell folder of the registry when it is set there,
// otherwise the desktop's documents folder; without a trailing "/".
[[nodiscard]] QString GetMyDocumentsDir();

// Writes Text with every line ended by CR LF, as UTF-8 without a byte-order mark, through a
// temporary file that replaces FileName only when complete. A failure is logged and returned.
[[nodiscard]] bool SaveTextToFile(const QString &Text, const QString &FileName);
// The file's lines joined by CR LF, decoded by its byte-order mark (UTF-8, UTF-16 LE or BE) and
// as UTF-8 without one; bytes that are no UTF-8 read as Latin-1, so none is lost. A single final
// line break is dropped unless it is all the text. A failure is logged, gives an empty text
// and sets *Ok to false.
[[nodiscard]] QString LoadTextFromFile(const QString &FileName, bool *Ok = nullptr);
// A file's bytes as text, decoded as LoadTextFromFile decodes them; line breaks are left as
// they are.
[[nodiscard]] QString DecodeTextBytes(const QByteArray &Data);
