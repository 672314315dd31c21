#include "DocConvert.h"

#include "DocToText.h"
#include "HtmlToText.h"
#include "MailToText.h"
#include "PdfToText.h"
#include "RtfToText.h"
#include "VxLog.h"
#include "VxTextFile.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Larger inputs are not documents anyone listens to; refusing them keeps a hostile file
// from exhausting memory.
constexpr qint64 maxDocumentBytes = 256LL * 1024 * 1024;

QString extensionOf(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > slash ? fileName.mid(dot).toLower() : QString();
}

} // namespace

bool IsDocFile(const QString &FileName)
{
    const QString ext = extensionOf(FileName);
    return ext == u".doc"_s || ext == u".docx"_s;
}

bool IsPdfFile(const QString &FileName)
{
    return extensionOf(FileName) == u".pdf"_s;
}

bool IsEmlFile(const QString &FileName)
{
    return extensionOf(FileName) == u".eml"_s;
}

bool IsHtmlFile(const QString &FileName)
{
    const QString ext = extensionOf(FileName);
    return ext == u".htm"_s || ext == u".html"_s;
}

bool IsRtfFile(const QString &FileName)
{
    return extensionOf(FileName) == u".rtf"_s;
}

bool IsConvertibleFile(const QString &FileName)
{
    return IsDocFile(FileName) || IsPdfFile(FileName) || IsEmlFile(FileName) || IsRtfFile(FileName)
        || IsHtmlFile(FileName);
}

namespace {

TConvertResult convertByType(const QString &SourceFile, const QString &TxtFile)
{
    if (IsDocFile(SourceFile))
        return DocToText(SourceFile, TxtFile);
    if (IsPdfFile(SourceFile))
        return PdfToText(SourceFile, TxtFile);
    if (IsEmlFile(SourceFile))
        return EmlToTextFile(SourceFile, TxtFile);
    if (IsRtfFile(SourceFile))
        return RtfToTextFile(SourceFile, TxtFile);
    if (IsHtmlFile(SourceFile))
        return HtmlToTextFile(SourceFile, TxtFile);
    return { u"%1 is not a document type that can be converted to text"_s.arg(SourceFile) };
}

} // namespace

TConvertResult ConvertDocument(const QString &SourceFile, const QString &TxtFile)
{
    const TConvertResult result = convertByType(SourceFile, TxtFile);
    if (!result.ok())
        WriteLog(u"ConvertDocument: "_s + result.error);
    return result;
}

QString CheckDocumentSize(const QString &FileName)
{
    const QFileInfo info(FileName);
    if (!info.isFile() || !info.isReadable())
        return u"Can not read %1"_s.arg(FileName);
    if (info.size() > maxDocumentBytes)
        return u"%1 is too large to convert (%2 bytes)"_s.arg(FileName,
                                                              QString::number(info.size()));
    return {};
}

QString ReadDocumentBytes(const QString &FileName, QByteArray &data)
{
    if (const QString error = CheckDocumentSize(FileName); !error.isEmpty())
        return error;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return u"Can not read %1: %2"_s.arg(FileName, file.errorString());
    data = file.read(maxDocumentBytes + 1);
    if (data.size() > maxDocumentBytes)
        return u"%1 is too large to convert"_s.arg(FileName);
    if (file.error() != QFileDevice::NoError)
        return u"Can not read %1: %2"_s.arg(FileName, file.errorString());
    return {};
}

QString JoinCrLfLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}

TConvertResult SaveConvertedText(const TConvertedText &Text, const QString &TxtFile)
{
    if (!Text.ok())
        return { Text.error };
    if (!SaveTextToFile(Text.text, TxtFile))
        return { u"Can not write %1"_s.arg(TxtFile) };
    return {};
}
