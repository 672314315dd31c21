#include "DocxToText.h"

#include <QXmlStreamReader>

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

// Reads one part of the package; an empty error means `data` holds it.
QString readPart(zip_t *archive, const QString &name, QByteArray &data)
{
    const QByteArray utf8Name = name.toUtf8();
    std::unique_ptr<zip_file_t, TZipFileCloser> file(
        zip_fopen(archive, utf8Name.constData(), ZIP_FL_NOCASE));
    if (!file)
        return u"the package has no part %1"_s.arg(name);
    data.clear();
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            return u"the part %1 is damaged"_s.arg(name);
        if (n == 0)
            return {};
        data.append(buffer, qsizetype(n));
        if (data.size() > maxPartBytes)
            return u"the part %1 is too large"_s.arg(name);
    }
}

// The main document part named by the package relationships, word/document.xml when
// they do not say.
QString mainDocumentPart(zip_t *archive)
{
    QByteArray rels;
    if (readPart(archive, u"_rels/.rels"_s, rels).isEmpty()) {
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
    explicit TWordMlReader(const QByteArray &xml)
        : m_xml(xml)
    { }

    QString read(QString &error)
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                error = u"the document declares a DTD"_s;
                return {};
            case QXmlStreamReader::StartElement:
                if (++m_depth > maxElementDepth) {
                    error = u"its elements are nested more than %1 deep (line %2)"_s.arg(
                        QString::number(maxElementDepth), QString::number(m_xml.lineNumber()));
                    return {};
                }
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                --m_depth;
                endElement();
                break;
            case QXmlStreamReader::Characters:
                if (m_textDepth > 0)
                    append(m_xml.text().toString());
                break;
            default:
                break;
            }
        }
        if (m_xml.hasError()) {
            error = u"the document's XML is damaged (%1, line %2)"_s.arg(
                m_xml.errorString(), QString::number(m_xml.lineNumber()));
            return {};
        }
        return JoinCrLfLines(m_lines);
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

    // Reads past the end of the element just started, which closes it.
    void skipCurrentElement()
    {
        m_xml.skipCurrentElement();
        --m_depth;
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
    QStringList m_lines;
    QString m_paragraph;
    int m_paragraphDepth = 0;
    int m_depth = 0; // of the open elements
    int m_textDepth = 0; // inside a w:t, counting its own level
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
        QByteArray xml;
        error = readPart(archive.get(), mainDocumentPart(archive.get()), xml);
        if (error.isEmpty())
            text = TWordMlReader(xml).read(error);
    }
    if (!error.isEmpty())
        return { {}, u"The file is not a readable Word document: %1"_s.arg(error) };
    return { text, {} };
}
