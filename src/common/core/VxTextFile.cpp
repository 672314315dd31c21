#include "VxTextFile.h"

#include "OutputFile.h"
#include "System.h"
#include "VxCancel.h"
#include "VxLog.h"
#include "VxRegistry.h"
#include "VxText.h"
#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

// Splits at CR LF, LF or CR; a break at the very end ends the last line and starts none.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

struct TMark
{
    TTextEncoding encoding;
    QByteArrayView mark;
};

constexpr TMark Marks[] = {
    { TTextEncoding::Utf8Bom, "\xEF\xBB\xBF" },
    { TTextEncoding::Utf16LE, "\xFF\xFE" },
    { TTextEncoding::Utf16BE, "\xFE\xFF" },
};

constexpr char16_t FirstEscape = 0xDC80;

bool isContinuation(uchar b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence starting at Bytes[I] (the table of the Unicode
// standard: no overlong forms, no surrogates, nothing past U+10FFFF); 0 when none starts there.
qsizetype sequenceLength(QByteArrayView Bytes, qsizetype I)
{
    const auto at = [&](qsizetype k) { return static_cast<uchar>(Bytes[k]); };
    const uchar lead = at(I);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (I + length > Bytes.size() || at(I + 1) < low || at(I + 1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k)
        if (!isContinuation(at(I + k)))
            return 0;
    return length;
}

// Bytes through Decode a piece at a time, looking at Cancel between pieces; empty once cancelled.
template<typename TDecode>
QString decodeInPieces(QByteArrayView Bytes, const std::atomic<bool> *Cancel, TDecode Decode)
{
    QString text;
    text.reserve(Bytes.size());
    for (qsizetype from = 0; from < Bytes.size();) {
        if (IsCancelled(Cancel))
            return {};
        const qsizetype end = Utf8PieceEnd(Bytes, from);
        if (!Decode(Bytes.sliced(from, end - from), text))
            return {};
        from = end;
    }
    return text;
}

// UTF-8 with each stray byte escaped; *Latin1 tells whether the stray bytes outnumber the
// characters of more than one byte. Empty once Cancel is set.
QString decodeUtf8(QByteArrayView Bytes, bool *Latin1, const std::atomic<bool> *Cancel)
{
    QStringDecoder strict(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless
                              | QStringConverter::Flag::ConvertInitialBom);
    const auto utf8 = [&strict](QByteArrayView Run) { return QString(strict(Run)); };
    *Latin1 = false;
    // Pieces end where a sequence starts, so each decodes on its own.
    bool wellFormed = true;
    QString text = decodeInPieces(Bytes, Cancel, [&](QByteArrayView Piece, QString &Text) {
        Text += utf8(Piece);
        wellFormed = !strict.hasError();
        return wellFormed;
    });
    if (wellFormed || IsCancelled(Cancel))
        return text;
    strict.resetState();
    text.clear();
    text.reserve(Bytes.size());
    // The runs between stray bytes are well formed; a mark among them is a character.
    TCancelCheck cancelled(Cancel);
    qsizetype stray = 0;
    qsizetype wide = 0;
    qsizetype run = 0;
    for (qsizetype i = 0; i < Bytes.size();) {
        const qsizetype length = sequenceLength(Bytes, i);
        if (cancelled(length > 0 ? length : 1))
            return {};
        if (length > 0) {
            wide += length > 1;
            i += length;
            // A long run is decoded a piece at a time, as Cancel is looked at.
            if (i - run >= CancelStride) {
                text += utf8(Bytes.sliced(run, i - run));
                run = i;
            }
            continue;
        }
        text += utf8(Bytes.sliced(run, i - run));
        text += QChar(FirstEscape + static_cast<uchar>(Bytes[i]) - 0x80);
        ++stray;
        run = ++i;
    }
    text += utf8(Bytes.sliced(run));
    *Latin1 = stray > wide;
    return text;
}

QString decode(const QByteArray &Data, TTextEncoding *Encoding, const std::atomic<bool> *Cancel)
{
    TTextEncoding encoding = TTextEncoding::Utf8;
    QByteArrayView bytes(Data);
    for (const TMark &m : Marks) {
        if (bytes.startsWith(m.mark)) {
            encoding = m.encoding;
            bytes = bytes.sliced(m.mark.size());
            break;
        }
    }
    if (Encoding)
        *Encoding = encoding;
    if (encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE) {
        // A second mark after the first is text of the file, kept as such. The decoder keeps a
        // unit cut between two pieces for the next one.
        QStringDecoder utf16(encoding == TTextEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                : QStringConverter::Utf16BE,
                             QStringConverter::Flag::ConvertInitialBom);
        QString text = decodeInPieces(bytes, Cancel, [&](QByteArrayView Piece, QString &Text) {
            Text += utf16(Piece);
            return true;
        });
        if (bytes.size() % 2 != 0 && !IsCancelled(Cancel))
            text += QChar(
                QChar::ReplacementCharacter); // the odd last byte, as a whole decode has it
        return text;
    }
    bool latin1 = false;
    QString text = decodeUtf8(bytes, &latin1, Cancel);
    if (latin1 && encoding == TTextEncoding::Utf8) {
        if (Encoding)
            *Encoding = TTextEncoding::Latin1;
        return decodeInPieces(bytes, Cancel, [](QByteArrayView Piece, QString &Text) {
            Text += QString::fromLatin1(Piece);
            return true;
        });
    }
    return text;
}

// UTF-8 with each escaped byte written back as it was read.
QByteArray encodeUtf8(QStringView Text)
{
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (!IsEscapedByte(Text, i))
            continue;
        if (bytes.isNull())
            bytes.reserve(Text.size() + Text.size() / 2);
        bytes += Text.sliced(run, i - run).toUtf8();
        bytes += static_cast<char>(Text[i].unicode() - FirstEscape + 0x80);
        run = i + 1;
    }
    if (run == 0)
        return Text.toUtf8();
    bytes += Text.sliced(run).toUtf8();
    return bytes;
}

bool encodeLatin1(QStringView Text, QByteArray &Bytes)
{
    const qsizetype start = Bytes.size();
    Bytes.resize(start + Text.size());
    char *out = Bytes.data() + start;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i].unicode();
        if (c <= 0xFF)
            out[i] = static_cast<char>(c);
        else if (IsEscapedByte(Text, i))
            out[i] = static_cast<char>(c - FirstEscape + 0x80);
        else
            return false;
    }
    return true;
}

} // namespace

qsizetype Utf8PieceEnd(QByteArrayView Bytes, qsizetype From)
{
    qsizetype end = std::min(Bytes.size(), From + CancelStride);
    for (int back = 0; back < 3 && end < Bytes.size() && end > From + 1
         && isContinuation(static_cast<uchar>(Bytes[end]));
         ++back)
        --end;
    return end;
}

QString ExtractFileNameOnly(const QString &FileName)
{
    const QString name = FileName.mid(FileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString GetUniqueFileName(const QString &Dir, const QString &Name, const QString &Ext)
{
    const QString ext = Ext.isEmpty() || Ext.startsWith(u'.') ? Ext : u'.' + Ext;
    QString dir = Dir;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    QString candidate = dir + Name + ext;
    for (int counter = 2; orv::system::entryExists(candidate); ++counter)
        candidate = u"%1%2 (%3)%4"_s.arg(dir, Name).arg(counter).arg(ext);
    return candidate;
}

QString UniqueFileName(const QString &FileName)
{
    const qsizetype slash = FileName.lastIndexOf(u'/');
    const QString dir = slash < 0 ? QString() : FileName.left(slash + 1);
    const QString name = FileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return GetUniqueFileName(dir, dot < 0 ? name : name.left(dot),
                             dot < 0 ? QString() : name.mid(dot));
}

bool SettleChosenOutputFile(QString &FileName, QString *Error)
{
    QString why;
    const QString settled = orv::system::chosenOutputFile(FileName, &why);
    if (settled.isEmpty()) {
        *Error = u"Can not write file %1: %2"_s.arg(FileName, why);
        WriteLog(*Error);
        return false;
    }
    FileName = settled;
    return true;
}

namespace {

// Marks that turn the order text is shown in: a name holding one shows another name than the
// one it has ("txt.exe" as "exe.txt").
bool IsBidiControl(QChar C)
{
    const char16_t c = C.unicode();
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

// The name as a page title gives it: without blanks at either end, and one full stop at its end
// removed, the stop before the extension. A name starting with a stop would be a hidden file: its
// leading stops and the blanks they hid go too.
QString TrimTitle(const QString &Name)
{
    qsizetype first = 0;
    qsizetype last = Name.size();
    while (last > first && Name[last - 1].isSpace())
        --last;
    if (last > first && Name[last - 1] == u'.')
        --last;
    while (first < last && (Name[first].isSpace() || Name[first] == u'.'))
        ++first;
    return Name.mid(first, last - first);
}

// After a cut: no blank or full stop the cut left at the end stands before the extension.
QString TrimCutEnd(const QString &Name)
{
    qsizetype last = Name.size();
    while (last > 0 && (Name[last - 1].isSpace() || Name[last - 1] == u'.'))
        --last;
    return Name.left(last);
}

} // namespace

QString ValidFileName(const QString &Text, qsizetype MaxBytes)
{
    QString name;
    name.reserve(Text.size());
    for (const QChar c : Text) {
        if (u"\"*/:<>?\\|"_s.contains(c))
            name += u' ';
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Separator_Line
                 && c.category() != QChar::Separator_Paragraph && !IsBidiControl(c))
            name += c;
    }
    name = TrimTitle(name);
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const bool pair = name[end].isHighSurrogate() && end + 1 < name.size()
            && name[end + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype size = name.mid(end, units).toUtf8().size();
        if (bytes + size > MaxBytes)
            break;
        bytes += size;
        end += units;
    }
    if (end < name.size())
        name = TrimCutEnd(name.left(end));
    return name.isEmpty() ? u"Temp"_s : name;
}

QString GetMyDocumentsDir()
{
    const QString stored
        = RegReadStr(u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"_s,
                     u"Personal"_s, orv::registry::HKEY_CURRENT_USER);
    if (!stored.isEmpty())
        return stored;
    return orv::system::current().documentsFolder();
}

bool SaveTextToFile(const QString &Text, const QString &FileName)
{
    QString text;
    for (const QString &line : splitLines(Text))
        text += line + kCrLf;
    const QByteArray data = encodeUtf8(text);
    QString reason;
    if (orv::system::writeWholeFile(FileName, data, &reason))
        return true;
    LogException(u"SaveTextToFile(%1): %2"_s.arg(FileName, reason));
    return false;
}

QString DecodeTextBytes(const QByteArray &Data, TTextEncoding *Encoding,
                        const std::atomic<bool> *Cancel)
{
    return decode(Data, Encoding, Cancel);
}

QByteArray EncodeTextBytes(QStringView Text, TTextEncoding Encoding, bool *Ok)
{
    if (Ok)
        *Ok = true;
    QByteArray bytes;
    for (const TMark &m : Marks)
        if (m.encoding == Encoding)
            bytes = m.mark.toByteArray();
    switch (Encoding) {
    case TTextEncoding::Utf8:
    case TTextEncoding::Utf8Bom:
        return bytes + encodeUtf8(Text);
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: {
        QStringEncoder utf16(Encoding == TTextEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                : QStringConverter::Utf16BE);
        return bytes + QByteArray(utf16(Text));
    }
    case TTextEncoding::Latin1:
        if (encodeLatin1(Text, bytes))
            return bytes;
        break;
    }
    if (Ok)
        *Ok = false;
    return QByteArray();
}

bool IsEscapedByte(QStringView Text, qsizetype I)
{
    const char16_t c = Text[I].unicode();
    // The low half of a surrogate pair is a character of its own.
    return c >= FirstEscape && c <= 0xDCFF && (I == 0 || !Text[I - 1].isHighSurrogate());
}

QString LoadTextFromFile(const QString &FileName, bool *Ok)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        LogException(u"LoadTextFromFile(%1): %2"_s.arg(FileName, file.errorString()));
        if (Ok)
            *Ok = false;
        return QString();
    }
    QString text;
    for (const QString &line : splitLines(decode(file.readAll(), nullptr, nullptr)))
        text += line + kCrLf;
    if (text.size() > 2 && text.endsWith(kCrLf))
        text.chop(2);
    if (Ok)
        *Ok = true;
    return text;
}
