#include "DocText.h"

#include "VxLog.h"
#include "VxTextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

struct TEncodingMark
{
    TDocEncoding encoding;
    QByteArrayView mark;
    QStringConverter::Encoding converter;
};

// The encodings a file names with a mark at its start; any other file is UTF-8 without one.
constexpr TEncodingMark EncodingMarks[] = {
    { TDocEncoding::Utf8Bom, "\xEF\xBB\xBF", QStringConverter::Utf8 },
    { TDocEncoding::Utf16LE, "\xFF\xFE", QStringConverter::Utf16LE },
    { TDocEncoding::Utf16BE, "\xFE\xFF", QStringConverter::Utf16BE },
};

TDocEncoding DetectEncoding(const QByteArray &Head)
{
    for (const TEncodingMark &m : EncodingMarks)
        if (Head.startsWith(m.mark))
            return m.encoding;
    return TDocEncoding::Utf8;
}

} // namespace

TDocText LoadDocText(const QString &FileName)
{
    TDocText doc;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        LogException(u"LoadDocText(%1): %2"_s.arg(FileName, file.errorString()));
        doc.ok = false;
        return doc;
    }
    const QByteArray bytes = file.readAll();
    doc.encoding = DetectEncoding(bytes.left(3));
    doc.text = DecodeTextBytes(bytes);
    // CR LF, CR and LF all become the editor's one line break, in place and in one pass.
    QChar *chars = doc.text.data();
    const qsizetype size = doc.text.size();
    qsizetype kept = 0;
    bool seenBreak = false;
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i] == u'\r') {
            chars[kept++] = u'\n';
            const bool crLf = i + 1 < size && chars[i + 1] == u'\n';
            if (!seenBreak)
                doc.lineBreak = crLf ? TLineBreak::CrLf : TLineBreak::Cr;
            seenBreak = true;
            if (crLf)
                ++i;
        } else {
            if (chars[i] == u'\n')
                seenBreak = true;
            chars[kept++] = chars[i];
        }
    }
    doc.text.truncate(kept);
    // A final line break ends the last line; it is no empty line of its own, also when it is
    // the only one (the save writes it back).
    doc.finalBreak = doc.text.endsWith(u'\n');
    if (doc.finalBreak)
        doc.text.chop(1);
    return doc;
}

bool SaveDocText(const TDocText &Doc, const QString &FileName)
{
    QString text = Doc.text;
    if (Doc.finalBreak)
        text += u'\n';
    if (Doc.lineBreak == TLineBreak::CrLf)
        text.replace(u'\n', u"\r\n"_s);
    else if (Doc.lineBreak == TLineBreak::Cr)
        text.replace(u'\n', u'\r');
    // The mark is written here, not by the encoder, which leaves it out of an empty text.
    QByteArray bytes;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    for (const TEncodingMark &m : EncodingMarks) {
        if (m.encoding == Doc.encoding) {
            bytes = m.mark.toByteArray();
            encoding = m.converter;
        }
    }
    QStringEncoder encoder(encoding);
    bytes.append(QByteArray(encoder.encode(text)));
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        LogException(u"SaveDocText(%1): %2"_s.arg(FileName, file.errorString()));
        return false;
    }
    return true;
}
