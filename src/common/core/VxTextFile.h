#pragma once

#include <QString>

#include <atomic>

// The file name without its folder and without its last extension.
[[nodiscard]] QString ExtractFileNameOnly(const QString &FileName);
// A full path in Dir naming nothing that exists there: Dir/Name.Ext, then "Name (2).Ext",
// "Name (3).Ext" and so on. Any entry takes a name: a file, a folder, a pipe, a device, a
// symbolic link (also one leading nowhere), so output under the name found never goes through
// one. Ext may be given with or without its dot; an empty Dir means "/".
[[nodiscard]] QString GetUniqueFileName(const QString &Dir, const QString &Name,
                                        const QString &Ext);
[[nodiscard]] QString UniqueFileName(const QString &FileName);
// Settles a name the user chose in a save dialog for output: it stays when nothing or a regular
// file stands there, and becomes the regular file a symbolic link there leads to. False, with
// *Error saying why, for anything else (a folder, pipe, device, or a link to none of these).
[[nodiscard]] bool SettleChosenOutputFile(QString &FileName, QString *Error);
// The longest file name the file systems take, in bytes of UTF-8.
inline constexpr qsizetype MaxFileNameBytes = 255;
// Text, such as a page title, made a file name: the characters Windows refuses in names
// (\ / : * ? " < > |) become blanks; control characters, line and paragraph separators and the
// marks that turn the direction text is shown in go; blanks at both ends are removed and then
// one full stop at the end (a blank before it stays); full stops at the start go with the blanks
// among them (no hidden file). A name longer than MaxBytes of UTF-8 is cut at a character, so
// that the caller's extension and counter still fit, and loses the blanks and stops the cut
// left at its end. "Temp" when nothing usable is left.
[[nodiscard]] QString ValidFileName(const QString &Text, qsizetype MaxBytes = MaxFileNameBytes);
// The user's documents folder: the "Personal" shell folder of the registry when it is set there,
// otherwise the desktop's documents folder; without a trailing "/".
[[nodiscard]] QString GetMyDocumentsDir();

// How a text file is encoded. A byte-order mark names UTF-8 or UTF-16; a file without one is
// UTF-8, unless more of its bytes are no UTF-8 than characters are: then it was written in a
// single-byte code page and reads as Latin-1.
enum class TTextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Latin1 };

// Where the piece of Bytes from From that is decoded next ends: about CancelStride bytes on, moved
// back to the start of a UTF-8 sequence, so that no well-formed sequence is cut.
[[nodiscard]] qsizetype Utf8PieceEnd(QByteArrayView Bytes, qsizetype From);

// Writes Text with every line ended by CR LF, as UTF-8 without a byte-order mark, through a
// temporary file that replaces FileName only when complete. A failure is logged and returned.
[[nodiscard]] bool SaveTextToFile(const QString &Text, const QString &FileName);
// The file's lines joined by CR LF, decoded as DecodeTextBytes does. A single final line break
// is dropped unless it is all the text. A failure is logged, gives an empty text and sets *Ok to
// false.
[[nodiscard]] QString LoadTextFromFile(const QString &FileName, bool *Ok = nullptr);
// A file's bytes as text, its mark left out and line breaks left as they are; *Encoding, when
// given, tells how it was encoded. Each byte of a UTF-8 file that is no UTF-8 becomes one
// character of U+DC80 to U+DCFF (IsEscapedByte), which EncodeTextBytes writes back as that byte,
// so no byte is lost. Once Cancel (set from another thread) is set, the decoding ends within a
// few milliseconds and gives an empty text.
[[nodiscard]] QString DecodeTextBytes(const QByteArray &Data, TTextEncoding *Encoding = nullptr,
                                      const std::atomic<bool> *Cancel = nullptr);
// Text in Encoding with its mark first: the bytes DecodeTextBytes read it from. Empty with *Ok
// false when Latin-1 cannot hold one of its characters.
[[nodiscard]] QByteArray EncodeTextBytes(QStringView Text, TTextEncoding Encoding,
                                         bool *Ok = nullptr);
// Whether Text[I] stands for a byte that was no UTF-8: shown as such, never spoken.
[[nodiscard]] bool IsEscapedByte(QStringView Text, qsizetype I);
