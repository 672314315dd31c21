/*
 * Number parsing and small integer helpers for text from settings and input. TryStrToInt does all
 * the parsing, and StrToIntDef only adds a fallback value. ClampVar puts its bounds in order with
 * SwapInt and then calls ClampInt.
 */
#include "VxNumbers.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

bool TryStrToInt(const QString &Text, int &Value)
{
    // Leading blanks are skipped, but a trailing one fails the whole text: " 12" gives 12, while
    // "12 " gives false.
    qsizetype first = 0;
    while (first < Text.size() && Text[first].unicode() <= 32)
        ++first;
    const QStringView text = QStringView(Text).mid(first);
    if (text.isEmpty() || text.back().unicode() <= 32)
        return false;
    bool ok = false;
    if (text.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        const QStringView digits = text.mid(2);
        // A sign after the prefix is refused here, so "0x-1" fails instead of reaching the
        // hexadecimal conversion.
        if (digits.isEmpty() || digits.front() == u'+' || digits.front() == u'-')
            return false;
        const qulonglong v = digits.toULongLong(&ok, 16);
        if (!ok || v > 0xFFFFFFFFull)
            return false;
        // "0xFFFFFFFF" is 4294967295, which passes the bound and wraps through quint32 to -1;
        // "0x100000000" fails above.
        Value = static_cast<int>(static_cast<quint32>(v));
        return true;
    }
    // The decimal path takes a sign and fails outside the int range.
    const int v = text.toInt(&ok, 10);
    if (ok)
        Value = v;
    return ok;
}

int StrToIntDef(const QString &Text, int Default)
{
    int value = Default;
    // The ternary returns Default on failure, whatever TryStrToInt left in value.
    return TryStrToInt(Text, value) ? value : Default;
}

int DigitsToInt(const QString &Text)
{
    qint64 value = 0;
    bool any = false;
    for (const QChar c : Text) {
        if (c < u'0' || c > u'9')
            continue;
        any = true;
        // Digits are joined wherever they stand, so "a1b2" gives 12.
        value = value * 10 + (c.unicode() - u'0');
        // The 64-bit sum is tested after each digit, so "2147483648" gives 0 before anything can
        // overflow.
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return any ? static_cast<int>(value) : 0;
}

bool IsNumberText(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (Text[0] != u'-' && !isDigit(Text[0]))
        return false;
    // A comma may stand anywhere after the first character, so "1,,2" and "5," both pass.
    for (qsizetype i = 1; i < Text.size(); ++i) {
        if (!isDigit(Text[i]) && Text[i] != u',')
            return false;
    }
    return Text != u"-"_s && !Text.startsWith(u"-,"_s);
}

bool StrNotZero(const QString &Text)
{
    // Only the exact text "0" is false; "00", " 0" and "" are true.
    return Text != u"0"_s;
}

QString BoolToDigit(bool B)
{
    return B ? u"1"_s : u"0"_s;
}

QString IfThenStr(bool Cond, const QString &A, const QString &B)
{
    return Cond ? A : B;
}

int IfThenInt(bool Cond, int A, int B)
{
    return Cond ? A : B;
}

void SwapInt(int &A, int &B)
{
    std::swap(A, B);
}

bool IsValidIndex(int Index, int Count)
{
    return Index >= 0 && Index < Count;
}

int ClampInt(int Value, int Lo, int Hi)
{
    if (Value < Lo)
        return Lo;
    if (Value > Hi)
        return Hi;
    return Value;
}

bool IsInRange(int Value, int Lo, int Hi)
{
    return Lo <= Value && Value <= Hi;
}

int ClampVar(int &Value, int Lo, int Hi)
{
    // ClampVar(v, 10, 0) behaves as ClampVar(v, 0, 10).
    if (Hi < Lo)
        SwapInt(Lo, Hi);
    Value = ClampInt(Value, Lo, Hi);
    return Value;
}

int PowerOfTwo(int N)
{
    // For example, N = 40 is held to 30 and gives 1073741824, and N = -3 gives 1.
    return static_cast<int>(std::lround(std::pow(2.0, ClampInt(N, 0, 30))));
}
