/*
 * Loads and saves document text. Loading reads the byte-order mark to keep the encoding, decodes
 * the text, turns each line break into a single LF and drops a final break. Saving reverses that:
 * it writes CR LF after every line, including the last, in the kept encoding, through a save file
 * that replaces the old file only on commit.
 */
#include "DocText.h"

#include "VxLog.h"
#include "VxTextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

// Only a leading mark is recognised. A file without one counts as UTF-8, whatever its bytes are.
TDocEncoding DetectEncoding(const QByteArray &Head)
{
    if (Head.startsWith("\xEF\xBB\xBF"))
        return TDocEncoding::Utf8Bom;
    if (Head.startsWith("\xFF\xFE"))
        return TDocEncoding::Utf16LE;
    if (Head.startsWith("\xFE\xFF"))
        return TDocEncoding::Utf16BE;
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
    // Three bytes hold the longest mark. The decoding itself is left to DecodeTextBytes.
    doc.encoding = DetectEncoding(bytes.left(3));
    doc.text = DecodeTextBytes(bytes);
    // CR LF, CR and LF all become the editor's one line break, in place and in one pass.
    QChar *chars = doc.text.data();
    const qsizetype size = doc.text.size();
    qsizetype kept = 0;
    // kept never runs ahead of i, so writing into the same buffer never overwrites an unread
    // character. For example, a CR LF b CR c (6 characters) becomes a LF b LF c, with kept at 5.
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i] == u'\r') {
            chars[kept++] = u'\n';
            if (i + 1 < size && chars[i + 1] == u'\n')
                ++i;
        } else {
            chars[kept++] = chars[i];
        }
    }
    doc.text.truncate(kept);
    // A final line break ends the last line; it is no empty line of its own, also when it is
    // the only one (the save writes it back).
    if (doc.text.endsWith(u'\n'))
        doc.text.chop(1);
    return doc;
}

bool SaveDocText(const QString &Text, const QString &FileName, TDocEncoding Encoding)
{
    QString text = Text;
    // Every LF becomes CR LF and one more CR LF is appended. A text whose final break was dropped
    // on load gets that break back, and an empty text saves as a single CR LF.
    text.replace(u'\n', u"\r\n"_s);
    text += u"\r\n"_s;
    QStringEncoder::Flags flags = QStringConverter::Flag::Default;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    switch (Encoding) {
    case TDocEncoding::Utf8:
        break;
    case TDocEncoding::Utf8Bom:
        flags |= QStringConverter::Flag::WriteBom;
        break;
    case TDocEncoding::Utf16LE:
        encoding = QStringConverter::Utf16LE;
        flags |= QStringConverter::Flag::WriteBom;
        break;
    case TDocEncoding::Utf16BE:
        encoding = QStringConverter::Utf16BE;
        flags |= QStringConverter::Flag::WriteBom;
        break;
    }
    QStringEncoder encoder(encoding, flags);
    const QByteArray bytes = encoder.encode(text);
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        LogException(u"SaveDocText(%1): %2"_s.arg(FileName, file.errorString()));
        return false;
    }
    return true;
}
