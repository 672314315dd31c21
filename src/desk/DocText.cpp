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
    if (file.open(QIODevice::ReadOnly))
        doc.encoding = DetectEncoding(file.read(3));
    file.close();
    doc.text = LoadTextFromFile(FileName, &doc.ok);
    doc.text.replace(u"\r\n"_s, u"\n"_s);
    return doc;
}

bool SaveDocText(const QString &Text, const QString &FileName, TDocEncoding Encoding)
{
    QString text = Text;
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
