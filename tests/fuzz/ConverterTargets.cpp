// The document converters: each gets any bytes and gives text or an error, never both,
// and never a NUL character in the text.
#include "DocConvert.h"
#include "DocxToText.h"
#include "FuzzTarget.h"
#include "HtmlToText.h"
#include "MailToText.h"
#include "PdfBytes.h"
#include "RtfToText.h"
#include "TextDecoding.h"
#include "VxTextFile.h"
#include "ZipBytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Enforces the promises every converter result keeps: a result that is not ok carries no text, and
// no text holds a NUL character; an ok result may still have empty text.
void checkConverted(const TConvertedText &result)
{
    FuzzExpect(result.ok() || result.text.isEmpty(), "a failed conversion gave text");
    FuzzExpect(!result.text.contains(QChar(0)), "the text holds a NUL character");
}

// Every line break is CR LF.
void checkLineBreaks(const QString &text)
{
    // Scans each character once: a CR must be followed by LF and an LF preceded by CR, so a lone
    // CR at the end or an LF at the very start fails.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r')
            FuzzExpect(i + 1 < text.size() && text[i + 1] == u'\n', "a CR without LF");
        else if (text[i] == u'\n')
            FuzzExpect(i > 0 && text[i - 1] == u'\r', "an LF without CR");
    }
}

// Seeds for distinct paths of the docx reader: runs with a tab and preserved space, a table cell
// with a break, nested text elements and deleted text, and a package whose relationship points at
// a part named word/main.xml, so the reader must follow the relationship.
QList<QByteArray> docxSeeds()
{
    return {
        DocxBytes(WordDocumentXml("<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:tab/><w:t "
                                  "xml:space=\"preserve\"> world</w:t></w:r></w:p>")),
        DocxBytes(WordDocumentXml("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc>"
                                  "<w:tc><w:p><w:r><w:t>B1</w:t><w:br/></w:r></w:p></w:tc></w:tr>"
                                  "</w:tbl>")),
        DocxBytes(
            WordDocumentXml("<w:p><w:r><w:t><w:t><w:t>deep</w:t></w:t></w:t></w:r></w:p>"
                            "<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>")),
        ZipBytes({ { "_rels/.rels",
                     "<Relationships><Relationship Type=\"x/officeDocument\" "
                     "Target=\"/word/main.xml\"/></Relationships>" },
                   { "word/main.xml", WordDocumentXml("<w:p><w:r><w:t>Main</w:t></w:r></w:p>") } }),
    };
}

// One seed mixes head elements, a comment and a script with numeric, named and unknown entities
// and a bare < in text; the other has mixed line breaks and broken or out-of-range entities.
QList<QByteArray> htmlSeeds()
{
    return {
        "<html><head><title>T</title><style>p{}</style></head><body><p>One &amp; two</p>"
        "<table><tr><td>a</td><td>b</td></tr></table><!-- c --><script>x<y</script>"
        "&#233;&#x20AC;&eacute;&nbsp;&bogus; if a < b then c</body></html>",
        "<body>\r\n<ul>\n  <li>x</li>\n</ul>&&&;;&#;&#x;&#99999999999;</body>",
    };
}

// Covers code page and font charset switches, escaped hex bytes, Unicode escapes with negative
// values and fallback counts, table controls, ignorable destinations, a binary picture and escaped
// symbols.
QList<QByteArray> rtfSeeds()
{
    return {
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 X;}})"
        R"(\f0 Hello \b bold\b0\par\f1\'cf\'f0\par\uc1\u233?\u-10179?\u-8704?\tab x\cell y\row})",
        R"({\rtf1{\*\generator g;}{\info{\title t}}\uc2\u8364??{\pict\bin4 abcd}\~\_\-a\\b\{c\}})",
    };
}

// A plain message ending in a dot line, a multipart/alternative with an encoded subject plus HTML
// and quoted-printable parts, and nested multipart/mixed with an attachment and a &#0; entity that
// checkConverted forbids from becoming a NUL.
QList<QByteArray> mailSeeds()
{
    return {
        "From: A <a@example.org>\r\nTo: b@example.org\r\nSubject: Hi\r\n\r\nBody line\r\n.\r\n",
        "From: a@example.org\nSubject: =?UTF-8?B?w6k=?=\nMIME-Version: 1.0\n"
        "Content-Type: multipart/alternative; boundary=XX\n\n--XX\n"
        "Content-Type: text/html; charset=utf-8\n\n<p>One &amp; two</p>\n--XX\n"
        "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\nq=3Dp\n--XX--\n",
        "From: a@example.org\nContent-Type: multipart/mixed; boundary=A\n\n--A\n"
        "Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: text/html\n\n"
        "<b>x</b>&#0;\n--B--\n--A\nContent-Disposition: attachment\n\nno\n--A--\n",
    };
}

// Mixed line breaks, a UTF-8 mark, UTF-16 with a mark in each byte order, and text with bytes that
// do not form valid UTF-8.
QList<QByteArray> textSeeds()
{
    return {
        "plain\r\ntext\nlines\r",
        "\xEF\xBB\xBFwith mark \xC3\xA9",
        "\xFF\xFEu\0t\0f\0\x31\0\x36\0",
        "\xFE\xFF\0u\0t\0f\0\x31\0\x36",
        "caf\xE9 stray \xC3 bytes \xED\xA0\x80",
    };
}

// The conversion entry point, as File > Open reaches it: the first byte of an input picks
// the file's extension, the rest is the file.
const QStringList entryExtensions
    = { u".docx"_s, u".doc"_s, u".html"_s, u".rtf"_s, u".eml"_s, u".pdf"_s };

// Prefixes the extension's index in entryExtensions as the first byte: .html is index 2, so its
// input starts with byte 2.
QByteArray entryInput(const QString &extension, const QByteArray &file)
{
    return char(entryExtensions.indexOf(extension)) + file;
}

// The hostile documents each converter met: every one must end in text or a message.
QList<QByteArray> entrySeeds()
{
    // 60000 nested w:t elements; the same package is also fed under the .doc extension.
    const int depth = 60000;
    const QByteArray deep
        = DocxBytes(WordDocumentXml("<w:p><w:r>" + QByteArray("<w:t>").repeated(depth) + "deep"
                                    + QByteArray("</w:t>").repeated(depth) + "</w:r></w:p>"));
    // 2 MiB of ampersands, each a possible entity start with no end, given both as an HTML page
    // and as an HTML mail body.
    const QByteArray ampersands(2 * 1024 * 1024, '&');
    return {
        entryInput(u".docx"_s, deep),
        entryInput(u".doc"_s, deep),
        entryInput(u".html"_s, "<body>" + ampersands),
        entryInput(u".html"_s, "<body>if a < b then c"),
        entryInput(u".eml"_s,
                   "From: a@example.org\r\nContent-Type: text/html\r\n\r\n" + ampersands),
        entryInput(u".rtf"_s, "{\\rtf1 " + QByteArray(4 * 1024 * 1024, '{')),
        entryInput(u".rtf"_s, "{\\rtf1 a\\u0 b\\u-2147483648 c}"),
        entryInput(u".pdf"_s, SharedStreamPdf(1400, 300, QByteArray(80, 'x'))),
        entryInput(u".pdf"_s, PagesPdf(2, 3, "two pages")),
    };
}

void convertEntry(const QByteArray &data)
{
    // Static, so one folder serves the whole run; each input only rewrites its input file and
    // output.txt.
    static const auto dir = std::make_unique<QTemporaryDir>();
    if (data.isEmpty())
        return;
    // The first byte picks the extension modulo the list's size, so every byte value maps to one:
    // byte 8 gives 8 % 6 = 2, which is .html.
    const QString source
        = dir->filePath(u"input"_s + entryExtensions[uchar(data[0]) % entryExtensions.size()]);
    const QString text = dir->filePath(u"output.txt"_s);
    // Removed first so an output left by the previous input cannot make a failed conversion look
    // like a success.
    QFile::remove(text);
    QFile file(source);
    // The bytes after the first are the file; a short write aborts the run rather than converting
    // a truncated file.
    FuzzExpect(file.open(QIODevice::WriteOnly) && file.write(data.mid(1)) == data.size() - 1,
               "the input could not be written");
    file.close();
    const TConvertResult result = ConvertDocument(source, text);
    // Success must come with an output file and failure without one, so either mismatch fails.
    FuzzExpect(result.ok() == QFile::exists(text), "a failed conversion left a text file");
}

} // namespace

// Each entry gives a name, built-in seeds, the function run on each input and the extensions of
// test-data files added as seeds; an optional fifth value is the cost that divides the mutant
// count, and a sixth raises the longest input allowed.
void AddConverterTargets(TFuzzTargets &targets)
{
    targets.push_back({ u"docx"_s,
                        docxSeeds(),
                        [](const QByteArray &data) { checkConverted(DocxDataToText(data)); },
                        { u".docx"_s } });
    // The package's main part alone, so mutations reach the XML reader rather than
    // the zip checksums.
    targets.push_back(
        { u"wordml"_s,
          { WordDocumentXml("<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t></w:r></w:p>"),
            WordDocumentXml("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p>"
                            "</w:tc></w:tr></w:tbl><w:p><w:r><w:t><w:t>d</w:t>"
                            "</w:t></w:r></w:p>") },
          [](const QByteArray &data) { checkConverted(DocxDataToText(DocxBytes(data))); } });
    targets.push_back({ u"html"_s,
                        htmlSeeds(),
                        [](const QByteArray &data) { checkConverted(HtmlDataToText(data)); },
                        { u".html"_s, u".htm"_s } });
    targets.push_back({ u"rtf"_s,
                        rtfSeeds(),
                        [](const QByteArray &data) { checkConverted(RtfDataToText(data)); },
                        { u".rtf"_s } });
    // Headers nested deep enough to exhaust the stack take a few hundred kilobytes; at that size
    // an input costs as much as four of the others.
    targets.push_back({ u"mail"_s,
                        mailSeeds(),
                        [](const QByteArray &data) { checkConverted(MailDataToText(data)); },
                        { u".eml"_s },
                        4,
                        256 * 1024 });
    targets.push_back(
        { u"text"_s,
          textSeeds(),
          [](const QByteArray &data) {
              // DecodeTextBytes replaces this with the encoding it settled on, which the round
              // trip below reuses.
              TTextEncoding encoding = TTextEncoding::Utf8;
              const QString text = DecodeTextBytes(data, &encoding);
              // UTF-16 promises nothing for a damaged file (an odd byte,
              // a lone surrogate); every other byte comes back.
              if (encoding != TTextEncoding::Utf16LE && encoding != TTextEncoding::Utf16BE) {
                  // Re-encoding in the detected encoding must report success and give back the
                  // input exactly, so decoding lost no byte.
                  bool encoded = false;
                  FuzzExpect(EncodeTextBytes(text, encoding, &encoded) == data && encoded,
                             "the decoded text does not give back its bytes");
              }
              // Whatever the decoder returned, normalizing must leave only CR LF pairs.
              checkLineBreaks(NormalizeLineBreaks(text));
          },
          {} });
    // Cost 200, since each input writes a file and runs a whole conversion: the default 2000
    // iterations give it 10 mutants.
    targets.push_back({ u"convert"_s, entrySeeds(), convertEntry, {}, 200 });
}
