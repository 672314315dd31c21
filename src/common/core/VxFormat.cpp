/*
 * Formats printf-style over a list of QVariant arguments. The code walks Fmt one character at a
 * time and copies plain text. At each '%' it reads an optional "n:" index, a '-', a width and a
 * precision, then a case-insensitive type letter. Width and precision may each be '*', which takes
 * them from the next integral argument. Each argument is converted by its type and padded to the
 * width. Any malformed part returns false before Result is written.
 */
#include "VxFormat.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Bool is not listed, so "%d" with a bool argument fails.
bool IsIntegral(const QVariant &V)
{
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsFloating(const QVariant &V)
{
    // Integers are accepted where a float is expected: "%.1f" with 3 gives "3.0".
    return V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float || IsIntegral(V);
}

// Reads a run of digits or a "*" (taken from the arguments) at Pos; -1 when there is none.
bool ReadNumber(const QString &Fmt, qsizetype &Pos, const QVariantList &Args, qsizetype &ArgIdx,
                int &Value)
{
    Value = -1;
    if (Pos < Fmt.size() && Fmt[Pos] == u'*') {
        if (ArgIdx >= Args.size() || !IsIntegral(Args[ArgIdx]))
            return false;
        Value = Args[ArgIdx++].toInt();
        ++Pos;
        return true;
    }
    qsizetype start = Pos;
    // Only ASCII digits count; QChar::isDigit alone would also accept digits of other scripts.
    while (Pos < Fmt.size() && Fmt[Pos].isDigit() && Fmt[Pos].unicode() < 128)
        ++Pos;
    if (Pos > start) {
        bool ok = false;
        Value = Fmt.mid(start, Pos - start).toInt(&ok);
        return ok;
    }
    // Neither digits nor '*' leaves Value at -1 ("not given") and still succeeds. A digit run too
    // long for int fails at the toInt above.
    return true;
}

} // namespace

bool TryFormat(const QString &Fmt, const QVariantList &Args, QString &Result)
{
    QString out;
    out.reserve(Fmt.size() + 16);
    qsizetype argIdx = 0;
    qsizetype pos = 0;
    const qsizetype n = Fmt.size();
    while (pos < n) {
        const QChar c = Fmt[pos];
        if (c != u'%') {
            out += c;
            ++pos;
            continue;
        }
        ++pos;
        // A lone '%' at the end of Fmt is malformed.
        if (pos >= n)
            return false;
        if (Fmt[pos] == u'%') {
            out += u'%';
            ++pos;
            continue;
        }
        // An explicit argument index "n:" sets where the following arguments are taken from.
        qsizetype look = pos;
        while (look < n && Fmt[look].isDigit() && Fmt[look].unicode() < 128)
            ++look;
        // Digits count as an index only when a colon follows. "%1:s %s" takes arguments 1 and 2,
        // while "%12d" is a width of 12. An index past the end is caught at the argument check
        // below.
        if (look > pos && look < n && Fmt[look] == u':') {
            argIdx = Fmt.mid(pos, look - pos).toInt();
            pos = look + 1;
        }
        bool left = false;
        if (pos < n && Fmt[pos] == u'-') {
            left = true;
            ++pos;
        }
        int width = -1;
        int prec = -1;
        // A '*' width consumes its argument before the value: "%*d" with (5, 42) gives "   42".
        if (!ReadNumber(Fmt, pos, Args, argIdx, width))
            return false;
        if (pos < n && Fmt[pos] == u'.') {
            ++pos;
            if (!ReadNumber(Fmt, pos, Args, argIdx, prec))
                return false;
        }
        if (pos >= n || argIdx >= Args.size())
            return false;
        const QChar type = Fmt[pos].toLower();
        ++pos;
        const QVariant &arg = Args[argIdx++];
        QString text;
        switch (type.unicode()) {
        case u'd':
        case u'u': {
            if (!IsIntegral(arg))
                return false;
            // The sign is handled apart from the digits so that precision pads only the digits: -7
            // with "%.3d" gives "-007".
            const bool negative = type == u'd' && arg.toLongLong() < 0;
            QString digits = type == u'd' ? QString::number(qAbs(arg.toLongLong()))
                                          : QString::number(arg.toULongLong());
            if (prec > digits.size())
                digits = QString(prec - digits.size(), u'0') + digits;
            text = negative ? u'-' + digits : digits;
            break;
        }
        case u'x': {
            if (!IsIntegral(arg))
                return false;
            // An Int is widened through quint32, so -1 prints as FFFFFFFF; every other integral
            // type goes through 64 bits.
            const quint64 value = arg.typeId() == QMetaType::Int
                ? static_cast<quint32>(arg.toInt())
                : static_cast<quint64>(arg.toLongLong());
            text = QString::number(value, 16).toUpper();
            if (prec > text.size())
                text = QString(prec - text.size(), u'0') + text;
            break;
        }
        case u's':
            if (!arg.canConvert<QString>())
                return false;
            text = arg.toString();
            // Precision cuts strings: "%.3s" of "abcdef" gives "abc".
            if (prec >= 0 && prec < text.size())
                text.truncate(prec);
            break;
        case u'f':
        case u'n':
        case u'e':
        case u'g': {
            if (!IsFloating(arg))
                return false;
            // 'f' and 'n' default to 2 decimals; 'n' adds the C locale's comma grouping (1234.5
            // gives "1,234.50"). For 'e' the precision counts significant digits, so 14 decimals
            // by default; 'g' uses at least one significant digit.
            const double value = arg.toDouble();
            if (type == u'f')
                text = QString::number(value, 'f', prec < 0 ? 2 : prec);
            else if (type == u'n')
                text = QLocale::c().toString(value, 'f', prec < 0 ? 2 : prec);
            else if (type == u'e')
                text = QString::number(value, 'E', prec < 0 ? 14 : qMax(prec - 1, 0));
            else
                text = QString::number(value, 'g', prec < 0 ? 15 : qMax(prec, 1));
            break;
        }
        default:
            return false;
        }
        // Width only pads and never truncates; '-' puts the padding on the right.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    Result = out;
    return true;
}
