#pragma once

#include <QString>

// Decimal (leading blanks allowed, nothing after the digits), or hexadecimal after "0x"/"0X"
// up to 32 bits, wrapping as a signed integer.
[[nodiscard]] bool TryStrToInt(const QString &Text, int &Value);
[[nodiscard]] int StrToIntDef(const QString &Text, int Default);

// The number formed by the digits of Text in order; 0 when there are none or too many.
[[nodiscard]] int DigitsToInt(const QString &Text);
// A leading "-" or digit, then only digits and ","; not a lone "-" nor "-,".
[[nodiscard]] bool IsNumberText(const QString &Text);
[[nodiscard]] bool StrNotZero(const QString &Text);
[[nodiscard]] QString BoolToDigit(bool B);
[[nodiscard]] QString IfThenStr(bool Cond, const QString &A, const QString &B);
[[nodiscard]] int IfThenInt(bool Cond, int A, int B);
void SwapInt(int &A, int &B);
[[nodiscard]] bool IsValidIndex(int Index, int Count);
// Lo when Value < Lo, else Hi when Value > Hi, else Value. The bounds are never reordered:
// ClampInt(i, 0, Count - 1) is -1 for an empty list, so a caller that indexes with the result
// must test it for -1.
[[nodiscard]] int ClampInt(int Value, int Lo, int Hi);
[[nodiscard]] bool IsInRange(int Value, int Lo, int Hi);
// Value held to the bounds, which may come in either order; the result is also left in Value.
int ClampVar(int &Value, int Lo, int Hi);
// 2 to the power N, with N held to 0..30 (the powers an int holds): N may come from a
// hand-edited config.ini.
[[nodiscard]] int PowerOfTwo(int N);
