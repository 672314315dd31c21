#pragma once

#include <QFlags>
#include <QString>

#include <bitset>

// A set of the character codes 0 to 255; characters above 255 are never members.
using TCharSet = std::bitset<256>;

enum TReplaceFlag { rfReplaceAll = 0x1, rfIgnoreCase = 0x2 };
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)

// Removes blanks (spaces and control characters, every code up to 32) at both ends.
[[nodiscard]] QString TrimBlanks(const QString &S);

// Text with occurrences of Old replaced by New, left to right; replacement text is never
// searched again. Case is folded one character at a time, so positions never shift ("ß" stays
// one character). With WholeWord a match counts only when the characters before and after it
// in Text are no word characters.
[[nodiscard]] QString ReplaceTextEx(const QString &Text, const QString &Old, const QString &New,
                                    bool IgnoreCase, bool ReplaceAll, bool WholeWord);
// A letter or digit, "_", "-", or any character above 127.
[[nodiscard]] bool IsWordChar(QChar C);
[[nodiscard]] QString RemoveText(const QString &Text, const QString &Sub, TReplaceFlags Flags);

// KeepChars and ReplaceCharSet stop at the first NUL character of Text.
[[nodiscard]] QString KeepChars(const QString &Text, const TCharSet &CharSet);
[[nodiscard]] QString ReplaceCharSet(const QString &Text, const TCharSet &CharSet, QChar NewChar);
// The set is made of the characters of Chars up to code 255.
[[nodiscard]] QString ReplaceChars(const QString &Text, const QString &Chars, QChar NewChar);
[[nodiscard]] TCharSet CharSetOf(const QString &Chars);
[[nodiscard]] int CharCount(const QString &Text, QChar C);
[[nodiscard]] bool HasChar(const QString &Text, QChar C);
