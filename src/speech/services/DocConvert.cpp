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

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Larger inputs are not documents anyone listens to; refusing them keeps a hostile file
// from exhausting memory.
constexpr qint64 maxDocumentBytes = 256LL * 1024 * 1024;

bool hasExtension(const QString &fileName, std::initializer_list<QStringView> extensions)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= slash)
        return false;
    const QStringView extension = QStringView(fileName).mid(dot);
    return std::any_of(extensions.begin(), extensions.end(), [&](QStringView candidate) {
        return extension.compare(candidate, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool IsDocFile(const QString &FileName)
{
    return hasExtension(FileName, { u".doc", u".docx" });
}

bool IsPdfFile(const QString &FileName)
{
    return hasExtension(FileName, { u".pdf" });
}

bool IsEmlFile(const QString &FileName)
{
    return hasExtension(FileName, { u".eml" });
}

bool IsHtmlFile(const QString &FileName)
{
    return hasExtension(FileName, { u".htm", u".html" });
}

bool IsRtfFile(const QString &FileName)
{
    return hasExtension(FileName, { u".rtf" });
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

TConvertedText ConvertFileBytes(const QString &FileName,
                                TConvertedText (*Convert)(const QByteArray &))
{
    if (const QString error = CheckDocumentSize(FileName); !error.isEmpty())
        return { {}, error };
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return { {}, u"Can not read %1: %2"_s.arg(FileName, file.errorString()) };
    const QByteArray data = file.read(maxDocumentBytes + 1);
    if (data.size() > maxDocumentBytes)
        return { {}, u"%1 is too large to convert"_s.arg(FileName) };
    if (file.error() != QFileDevice::NoError)
        return { {}, u"Can not read %1: %2"_s.arg(FileName, file.errorString()) };
    TConvertedText result = Convert(data);
    if (!result.ok())
        result.error = u"%1: %2"_s.arg(FileName, result.error);
    return result;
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
