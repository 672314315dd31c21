#include "PdfToText.h"

using namespace Qt::StringLiterals;

TConvertedText PdfToPlainText(const QString &PdfFile, int timeoutMs,
                              const std::atomic<bool> *cancel)
{
    // "-" sends the text to standard output, where the page breaks are tidied.
    TConvertedText result = RunTextConverter(u"pdftotext"_s, { u"-enc"_s, u"UTF-8"_s }, PdfFile,
                                             { u"-"_s }, timeoutMs, cancel);
    if (!result.ok())
        return result;
    // Every page ends with a form feed; pages become paragraphs apart by one blank line.
    QStringList pages = result.text.split(u'\f');
    for (QString &page : pages) {
        while (page.startsWith(u"\r\n"_s))
            page.remove(0, 2);
        while (page.endsWith(u"\r\n"_s))
            page.chop(2);
    }
    pages.removeAll(QString());
    result.text = pages.join(u"\r\n\r\n"_s);
    return result;
}
