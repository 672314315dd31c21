#include "DocxToText.h"

#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <vector>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// A package part larger than this is a zip bomb, not a document.
constexpr qint64 maxPartBytes = 128LL * 1024 * 1024;
// Word nests tables, text boxes and fields some tens of elements deep; a thousand
// levels is markup made to exhaust a reader.
constexpr int maxElementDepth = 1000;

const QString wordNamespace = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"_s;
const QString strictWordNamespace = u"http://purl.oclc.org/ooxml/wordprocessingml/main"_s;
const QString compatibilityNamespace
    = u"http://schemas.openxmlformats.org/markup-compatibility/2006"_s;

struct TZipCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

struct TZipSourceFree
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

struct TZipErrorFini
{
    void operator()(zip_error_t *error) const { zip_error_fini(error); }
};

struct TZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// Reads one part of the package a piece at a time, handing each to `take`, which says
// whether it wants more; an empty error means the part was read as far as it wanted.
QString readPart(zip_t *archive, const QString &name,
                 const std::function<bool(const QByteArray &piece)> &take)
{
    const QByteArray utf8Name = name.toUtf8();
    std::unique_ptr<zip_file_t, TZipFileCloser> file(
        zip_fopen(archive, utf8Name.constData(), ZIP_FL_NOCASE));
    if (!file)
        return u"the package has no part %1"_s.arg(name);
    QByteArray piece;
    qint64 total = 0;
    for (;;) {
        piece.resize(65536);
        const zip_int64_t n = zip_fread(file.get(), piece.data(), piece.size());
        if (n < 0)
            return u"the part %1 is damaged"_s.arg(name);
        if (n == 0)
            return {};
        total += n;
        if (total > maxPartBytes)
            return u"the part %1 is too large"_s.arg(name);
        piece.truncate(qsizetype(n));
        if (!take(piece))
            return {};
    }
}

// The main document part named by the package relationships, word/document.xml when
// they do not say.
QString mainDocumentPart(zip_t *archive)
{
    QByteArray rels;
    const auto collect = [&rels](const QByteArray &piece) {
        rels += piece;
        return true;
    };
    if (readPart(archive, u"_rels/.rels"_s, collect).isEmpty()) {
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(u"Type"_s).endsWith(u"/officeDocument")) {
                QString target = xml.attributes().value(u"Target"_s).toString();
                while (target.startsWith(u'/'))
                    target.remove(0, 1);
                if (!target.isEmpty())
                    return target;
            }
        }
    }
    return u"word/document.xml"_s;
}

class TWordMlReader
{
public:
    // Reads the next piece of the part, as it is unpacked, so a large document's XML is
    // never held whole; false once the document has ended or is refused.
    bool addData(const QByteArray &piece)
    {
        m_xml.addData(piece);
        return readAvailable() && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    }

    // The document's text; empty, with `error`, when it is refused or its XML is damaged
    // or cut short.
    QString text(QString &error) const
    {
        error = m_error;
        if (error.isEmpty() && m_xml.tokenType() != QXmlStreamReader::EndDocument)
            error = u"the document's XML is damaged (%1, line %2)"_s.arg(
                m_xml.hasError() ? m_xml.errorString() : u"no document"_s,
                QString::number(m_xml.lineNumber()));
        return error.isEmpty() ? JoinCrLfLines(m_lines) : QString();
    }

private:
    struct TRow
    {
        QStringList cells;
        QString cell;
    };

    bool isWord() const
    {
        const QStringView ns = m_xml.namespaceUri();
        return ns == wordNamespace || ns == strictWordNamespace;
    }

    void append(const QString &text)
    {
        if (!m_rows.empty())
            m_rows.back().cell += text;
        else
            m_paragraph += text;
    }

    // A break inside a table cell stays within the row's one line.
    void lineBreak() { append(m_rows.empty() ? u"\n"_s : u" "_s); }

    // Everything up to the end of the element just started is passed over.
    void skipCurrentElement() { m_skipDepth = 1; }

    // Reads the tokens the data added so far holds; false, with `m_error`, when the
    // document is refused.
    bool readAvailable()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                m_error = u"the document declares a DTD"_s;
                return false;
            case QXmlStreamReader::StartElement:
                if (m_skipDepth > 0) {
                    ++m_skipDepth;
                    break;
                }
                if (++m_depth > maxElementDepth) {
                    m_error = u"its elements are nested more than %1 deep (line %2)"_s.arg(
                        QString::number(maxElementDepth), QString::number(m_xml.lineNumber()));
                    return false;
                }
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                if (m_skipDepth > 0) {
                    if (--m_skipDepth == 0)
                        --m_depth; // the skipped element itself ends
                    break;
                }
                --m_depth;
                endElement();
                break;
            case QXmlStreamReader::Characters:
                if (m_textDepth > 0 && m_skipDepth == 0)
                    append(m_xml.text().toString());
                break;
            default:
                break;
            }
        }
        return true;
    }

    void startElement()
    {
        // Everything inside a text element is its text, whatever markup it holds.
        if (m_textDepth > 0) {
            ++m_textDepth;
            return;
        }
        if (m_xml.namespaceUri() == compatibilityNamespace && m_xml.name() == u"Fallback") {
            skipCurrentElement(); // the same content again, for older readers
            return;
        }
        if (!isWord())
            return;
        const QStringView name = m_xml.name();
        if (name == u"pPr" || name == u"rPr" || name == u"sectPr" || name == u"tblPr"
            || name == u"trPr" || name == u"tcPr" || name == u"tblGrid" || name == u"del"
            || name == u"moveFrom" || name == u"delText" || name == u"instrText") {
            skipCurrentElement();
        } else if (name == u"p") {
            if (!m_rows.empty()) {
                if (!m_rows.back().cell.isEmpty())
                    m_rows.back().cell += u' ';
            } else if (m_paragraphDepth > 0) {
                m_paragraph += u' '; // a text box inside a paragraph
            }
            ++m_paragraphDepth;
        } else if (name == u"t") {
            m_textDepth = 1;
        } else if (name == u"tab") {
            append(u"\t"_s);
        } else if (name == u"br" || name == u"cr") {
            lineBreak();
        } else if (name == u"noBreakHyphen") {
            append(u"-"_s);
        } else if (name == u"tr") {
            m_rows.emplace_back();
        } else if (name == u"tc" && !m_rows.empty()) {
            m_rows.back().cell.clear();
        }
    }

    void endElement()
    {
        if (m_textDepth > 0) {
            --m_textDepth;
            return;
        }
        if (!isWord())
            return;
        const QStringView name = m_xml.name();
        if (name == u"p") {
            if (--m_paragraphDepth == 0 && m_rows.empty()) {
                m_lines += m_paragraph.split(u'\n');
                m_paragraph.clear();
            }
            m_paragraphDepth = qMax(m_paragraphDepth, 0);
        } else if (name == u"tc" && !m_rows.empty()) {
            m_rows.back().cells += m_rows.back().cell;
            m_rows.back().cell.clear();
        } else if (name == u"tr" && !m_rows.empty()) {
            const QString line = m_rows.back().cells.join(u'\t');
            m_rows.pop_back();
            if (m_rows.empty())
                m_lines += line;
            else
                m_rows.back().cell += (m_rows.back().cell.isEmpty() ? QString() : u" "_s) + line;
        }
    }

    QXmlStreamReader m_xml;
    QString m_error; // why the document is refused
    QStringList m_lines;
    QString m_paragraph;
    int m_paragraphDepth = 0;
    int m_depth = 0; // of the open elements
    int m_textDepth = 0; // inside a w:t, counting its own level
    int m_skipDepth = 0; // inside an element passed over, counting its own level
    std::vector<TRow> m_rows;
};

// The package read in place from the document's bytes, which must outlive it.
TZipPtr openPackage(const QByteArray &data, QString &error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    const std::unique_ptr<zip_error_t, TZipErrorFini> finish(&zipError);
    std::unique_ptr<zip_source_t, TZipSourceFree> source(
        zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &zipError));
    TZipPtr archive;
    if (source)
        archive.reset(zip_open_from_source(source.get(), ZIP_RDONLY, &zipError));
    if (archive)
        source.release(); // the archive owns it now
    else
        error = QString::fromLocal8Bit(zip_error_strerror(&zipError));
    return archive;
}

} // namespace

TConvertedText DocxDataToText(const QByteArray &Docx)
{
    QString error;
    const TZipPtr archive = openPackage(Docx, error);
    QString text;
    if (archive) {
        TWordMlReader reader;
        error = readPart(archive.get(), mainDocumentPart(archive.get()),
                         [&reader](const QByteArray &piece) { return reader.addData(piece); });
        if (error.isEmpty())
            text = reader.text(error);
    }
    if (!error.isEmpty())
        return { {}, u"The file is not a readable Word document: %1"_s.arg(error) };
    return { text, {} };
}
