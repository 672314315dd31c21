/*
 * Turns a document into a text file. ConvertDocument hands the path to convertFile, which picks a
 * converter from the extension table, and for Word names from the file's first bytes. Either a
 * converter program reads the file itself, or the file is read here under a size limit and its
 * bytes are passed on. saveText then writes the text or returns the error. Cancel is checked
 * before the conversion and again after it, and a cancel seen then outweighs any text or error the
 * conversion gave.
 */
#include "DocConvert.h"

#include "DocToText.h"
#include "DocxToText.h"
#include "HtmlToText.h"
#include "MailToText.h"
#include "PdfToText.h"
#include "RtfToText.h"
#include "VxCancel.h"
#include "VxLog.h"
#include "VxTextFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// Larger inputs are not documents anyone listens to; refusing them keeps a hostile file
// from exhausting memory.
constexpr qint64 maxDocumentBytes = 256LL * 1024 * 1024;

using TBytesConverter = TConvertedText (*)(const QByteArray &, const std::atomic<bool> *);
// The external programs read the file themselves.
using TFileConverter = TConvertedText (*)(const QString &, int, const std::atomic<bool> *);
using TConverter = std::variant<TBytesConverter, TFileConverter>;

struct TDocumentType
{
    QStringView extension;
    TConverter converter;
    // Word saves packages, rich text and its old binary format under either name: the
    // contents pick the reader, `converter` reads what no signature claims.
    bool wordContents = false;
};

// Searched in order by documentTypeOf. .doc and .docx start with the Word binary reader, which a
// match in wordSignatures replaces.
const TDocumentType documentTypes[] = {
    { u".doc", WordBinaryToText, true }, { u".docx", WordBinaryToText, true },
    { u".pdf", PdfToPlainText },         { u".eml", MailDataToText },
    { u".rtf", RtfDataToText },          { u".htm", HtmlDataToText },
    { u".html", HtmlDataToText },
};

struct TSignature
{
    const char *start;
    TConverter converter;
};

// Matched against the first bytes of a Word-named file: a zip package goes to the DOCX reader and
// rich text to the RTF reader.
const TSignature wordSignatures[] = {
    { "PK\x03\x04", DocxDataToText },
    { "{\\rtf", RtfDataToText },
};

const TDocumentType *documentTypeOf(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // No dot after the last slash means no extension. In "dir.x/file" the dot at 3 lies before the
    // slash at 5; with neither present, both are -1.
    if (dot <= slash)
        return nullptr;
    const QStringView extension = QStringView(fileName).mid(dot);
    const auto found = std::find_if(
        std::begin(documentTypes), std::end(documentTypes), [&](const TDocumentType &type) {
            return extension.compare(type.extension, Qt::CaseInsensitive) == 0;
        });
    return found == std::end(documentTypes) ? nullptr : found;
}

// Reads at most `maxBytes` of the file, a piece at a time, so that a slow disk never outlasts a
// Cancel; an error names the file, and a cancelled read gives an empty one and no data.
QString readBytes(const QString &fileName, qint64 maxBytes, QByteArray &data,
                  const std::atomic<bool> *cancel = nullptr)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return u"Can not read %1: %2"_s.arg(fileName, file.errorString());
    data.clear();
    data.reserve(qsizetype(std::min(maxBytes, file.size())));
    while (data.size() < maxBytes) {
        if (IsCancelled(cancel)) {
            data.clear();
            return {};
        }
        const QByteArray piece = file.read(std::min<qint64>(CancelStride, maxBytes - data.size()));
        if (file.error() != QFileDevice::NoError)
            return u"Can not read %1: %2"_s.arg(fileName, file.errorString());
        // An empty piece without an error is the end of the file.
        if (piece.isEmpty())
            break;
        data += piece;
    }
    return {};
}

TConvertedText convertFile(const QString &SourceFile, const std::atomic<bool> *cancel)
{
    const TDocumentType *type = documentTypeOf(SourceFile);
    if (!type)
        return { {}, u"%1 is not a document type that can be converted to text"_s.arg(SourceFile) };
    if (const QString error = CheckDocumentSize(SourceFile); !error.isEmpty())
        return { {}, error };
    TConverter converter = type->converter;
    if (type->wordContents) {
        QByteArray head;
        // Eight bytes cover both signatures. When none matches, the extension's converter stays.
        if (const QString error = readBytes(SourceFile, 8, head); !error.isEmpty())
            return { {}, error };
        for (const TSignature &signature : wordSignatures) {
            if (head.startsWith(signature.start))
                converter = signature.converter;
        }
    }
    if (const auto *fromFile = std::get_if<TFileConverter>(&converter))
        return (*fromFile)(SourceFile, ConverterTimeoutMs, cancel);

    QByteArray data;
    // One byte past the limit is read, so a file that has grown past it since CheckDocumentSize is
    // still caught: 256 MB plus one byte read means too large.
    if (const QString error = readBytes(SourceFile, maxDocumentBytes + 1, data, cancel);
        !error.isEmpty())
        return { {}, error };
    // A cancelled read gives no error and no data, which alone would look like an empty file.
    if (IsCancelled(cancel))
        return CancelledConversion();
    if (data.size() > maxDocumentBytes)
        return { {}, u"%1 is too large to convert"_s.arg(SourceFile) };
    // Only a byte converter is left here, because the file case returned above. Its error gets the
    // file name in front.
    TConvertedText result = std::get<TBytesConverter>(converter)(data, cancel);
    if (!result.ok())
        result.error = u"%1: %2"_s.arg(SourceFile, result.error);
    return result;
}

TConvertResult saveText(const TConvertedText &Text, const QString &TxtFile)
{
    if (!Text.ok())
        return { Text.error };
    if (!SaveTextToFile(Text.text, TxtFile))
        return { u"Can not write %1"_s.arg(TxtFile) };
    return {};
}

} // namespace

bool IsConvertibleFile(const QString &FileName)
{
    return documentTypeOf(FileName) != nullptr;
}

TConvertResult ConvertDocument(const QString &SourceFile, const QString &TxtFile,
                               const std::atomic<bool> *Cancel)
{
    const auto cancelled = [&] { return Cancel && Cancel->load(); };
    TConvertedText text;
    // If Cancel is already set, no conversion starts.
    if (!cancelled())
        text = convertFile(SourceFile, Cancel);
    // A cancel that comes once the text is there and being written changes nothing.
    const bool wasCancelled = cancelled();
    // The cancel message replaces whatever convertFile gave, an error included, so it names the
    // file.
    if (wasCancelled)
        text = { {}, ConversionCancelledError(SourceFile) };
    else if (text.text.size() > MaxConvertedTextBytes)
        text = { {}, TextTooLargeError(SourceFile) };
    // A failed text reaches saveText only as an error, so TxtFile is not written.
    TConvertResult result = saveText(text, TxtFile);
    result.cancelled = wasCancelled;
    // Every failure is logged, a cancel included.
    if (!result.ok())
        WriteLog(u"ConvertDocument: "_s + result.error);
    return result;
}

QString CheckDocumentSize(const QString &FileName)
{
    const QFileInfo info(FileName);
    // A missing path or a directory fails isFile.
    if (!info.isFile() || !info.isReadable())
        return u"Can not read %1"_s.arg(FileName);
    if (info.size() > maxDocumentBytes)
        return u"%1 is too large to convert (%2 bytes)"_s.arg(FileName,
                                                              QString::number(info.size()));
    return {};
}
