#include "DocText.h"

#include "VxLog.h"
#include "VxTextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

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
    QStringEncoder::Flags flags = QStringConverter::Flag::Default;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    switch (Doc.encoding) {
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
