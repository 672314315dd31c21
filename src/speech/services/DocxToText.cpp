#include "DocxToText.h"

#include "VxCancel.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// The most a document part may unpack to. Markup takes three to ten times the text it holds, so
// this is a text near MaxConvertedTextBytes, some ten thousand pages: a part larger than this is
// a zip bomb, not a document.
constexpr qint64 maxPartBytes = 128LL * 1024 * 1024;
// The package relationships name a few parts in a few kilobytes.
constexpr qint64 maxRelationshipsBytes = 1024 * 1024;
// Documents with hundreds of pictures have some thousands of parts. libzip reads a package's
// whole directory in one call that nothing interrupts, a second per half a million entries, so
// a directory listing more than this is refused before libzip sees it.
constexpr quint64 maxParts = 20000;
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

// The document's bytes as libzip reads them, with Cancel looked at on every read. libzip reads
// a few kilobytes at a time, also while it inflates a part, so a read that fails once Cancel is
// set ends any call into it within that much work.
class TCancellableSource final
{
public:
    TCancellableSource(QByteArrayView data, const std::atomic<bool> *cancel)
        : m_data(data)
        , m_cancel(cancel)
    {
        zip_error_init(&m_error);
    }
    ~TCancellableSource() { zip_error_fini(&m_error); }
    TCancellableSource(const TCancellableSource &) = delete;
    TCancellableSource &operator=(const TCancellableSource &) = delete;

    // A source for zip_open_from_source; this object must outlive it.
    zip_source_t *create(zip_error_t *error)
    {
        return zip_source_function_create(&call, this, error);
    }

private:
    static zip_int64_t call(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<TCancellableSource *>(self)->handle(data, length, command);
    }

    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_READ: {
            if (IsCancelled(m_cancel)) {
                zip_error_set(&m_error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
            const auto n
                = qsizetype(std::min<zip_uint64_t>(length, zip_uint64_t(m_data.size() - m_pos)));
            std::memcpy(data, m_data.data() + m_pos, std::size_t(n));
            m_pos += n;
            return n;
        }
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to = zip_source_seek_compute_offset(
                zip_uint64_t(m_pos), zip_uint64_t(m_data.size()), data, length, &m_error);
            if (to < 0)
                return -1;
            m_pos = qsizetype(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return m_pos;
        case ZIP_SOURCE_STAT: {
            auto *stat = static_cast<zip_stat_t *>(data);
            zip_stat_init(stat);
            stat->size = zip_uint64_t(m_data.size());
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    const QByteArrayView m_data;
    const std::atomic<bool> *m_cancel = nullptr;
    qsizetype m_pos = 0;
    zip_error_t m_error;
};

struct TZipErrorFini
{
    void operator()(zip_error_t *error) const { zip_error_fini(error); }
};

struct TZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

quint64 littleEndian(const char *at, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | quint64(static_cast<uchar>(at[i]));
    return value;
}

// The most entries that any end-of-directory record where libzip looks for one (the last 64 KB)
// declares, its 64-bit form included; libzip reads the directory of each.
quint64 declaredEntries(QByteArrayView data)
{
    constexpr qsizetype recordBytes = 22;
    constexpr qsizetype locatorBytes = 20;
    constexpr qsizetype record64Bytes = 56;
    const char *bytes = data.data();
    quint64 most = 0;
    for (qsizetype at = data.size() - recordBytes;
         at >= 0 && at >= data.size() - recordBytes - 65535; --at) {
        if (std::memcmp(bytes + at, "PK\x05\x06", 4) != 0)
            continue;
        quint64 entries = littleEndian(bytes + at + 10, 2);
        const qsizetype locator = at - locatorBytes;
        if (entries == 0xFFFF && locator >= 0
            && std::memcmp(bytes + locator, "PK\x06\x07", 4) == 0) {
            const quint64 record = littleEndian(bytes + locator + 8, 8);
            if (data.size() >= record64Bytes && record <= quint64(data.size() - record64Bytes)
                && std::memcmp(bytes + record, "PK\x06\x06", 4) == 0)
                entries = littleEndian(bytes + record + 32, 8);
        }
        most = std::max(most, entries);
    }
    return most;
}

QString tooLargeError(const QString &name, qint64 maxBytes)
{
    return u"its part %1 unpacks to more than %2 MB, more than any document holds"_s.arg(
        name, QString::number(maxBytes / (1024 * 1024)));
}

// Reads one part of the package a piece at a time, handing each to `take`, which says whether it
// wants more; an empty error means the part was read as far as it wanted. A part whose directory
// entry declares more than maxBytes is refused before anything is unpacked, and the unpacking
// stops at maxBytes whatever it declares. Empty, and nothing more read, once Cancel is set.
QString readPart(zip_t *archive, const QString &name, qint64 maxBytes,
                 const std::function<bool(const QByteArray &piece)> &take,
                 const std::atomic<bool> *cancel)
{
    const QByteArray utf8Name = name.toUtf8();
    const zip_int64_t index = zip_name_locate(archive, utf8Name.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return IsCancelled(cancel) ? QString() : u"the package has no part %1"_s.arg(name);
    zip_stat_t stat;
    const bool declared = zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0
        && (stat.valid & ZIP_STAT_SIZE);
    if (declared && stat.size > zip_uint64_t(maxBytes))
        return u"its part %1 would unpack to %2 MB, more than any document holds"_s.arg(
            name, QString::number((stat.size + 1024 * 1024 - 1) / (1024 * 1024)));
    std::unique_ptr<zip_file_t, TZipFileCloser> file(
        zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!file)
        return IsCancelled(cancel) ? QString() : u"the part %1 is damaged"_s.arg(name);
    QByteArray piece;
    qint64 total = 0;
    for (;;) {
        if (IsCancelled(cancel))
            return {};
        piece.resize(65536);
        const zip_int64_t n = zip_fread(file.get(), piece.data(), piece.size());
        if (n < 0)
            return IsCancelled(cancel) ? QString() : u"the part %1 is damaged"_s.arg(name);
        if (n == 0)
            return {};
        total += n;
        if (total > maxBytes)
            return tooLargeError(name, maxBytes);
        // libzip compares the part with its checksum only at its end.
        if (declared && zip_uint64_t(total) > stat.size)
            return u"its part %1 unpacks to more than the %2 bytes it declares"_s.arg(
                name, QString::number(stat.size));
        piece.truncate(qsizetype(n));
        if (!take(piece))
            return {};
    }
}

// The main document part named by the package relationships, word/document.xml when
// they do not say.
QString mainDocumentPart(zip_t *archive, const std::atomic<bool> *cancel)
{
    QByteArray rels;
    const auto collect = [&rels](const QByteArray &piece) {
        rels += piece;
        return true;
    };
    if (readPart(archive, u"_rels/.rels"_s, maxRelationshipsBytes, collect, cancel).isEmpty()) {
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
    QString text(QString &error, const std::atomic<bool> *cancel) const
    {
        error = m_error;
        if (error.isEmpty() && m_xml.tokenType() != QXmlStreamReader::EndDocument)
            error = u"the document's XML is damaged (%1, line %2)"_s.arg(
                m_xml.hasError() ? m_xml.errorString() : u"no document"_s,
                QString::number(m_xml.lineNumber()));
        return error.isEmpty() ? JoinCrLfLines(m_lines, cancel) : QString();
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

// The package read in place from `source`, which must outlive it.
TZipPtr openPackage(TCancellableSource &source, QString &error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    const std::unique_ptr<zip_error_t, TZipErrorFini> finish(&zipError);
    std::unique_ptr<zip_source_t, TZipSourceFree> zipSource(source.create(&zipError));
    TZipPtr archive;
    if (zipSource)
        archive.reset(zip_open_from_source(zipSource.get(), ZIP_RDONLY, &zipError));
    if (archive)
        zipSource.release(); // the archive owns it now
    else
        error = QString::fromLocal8Bit(zip_error_strerror(&zipError));
    return archive;
}

} // namespace

TConvertedText DocxDataToText(const QByteArray &Docx, const std::atomic<bool> *Cancel)
{
    if (const quint64 parts = declaredEntries(Docx); parts > maxParts)
        return { {},
                 u"The file is not a readable Word document: its directory lists %1 parts, more "
                 u"than any document has"_s.arg(parts) };
    TCancellableSource source(Docx, Cancel);
    QString error;
    const TZipPtr archive = openPackage(source, error);
    QString text;
    if (archive) {
        TWordMlReader reader;
        error = readPart(
            archive.get(), mainDocumentPart(archive.get(), Cancel), maxPartBytes,
            [&reader](const QByteArray &piece) { return reader.addData(piece); }, Cancel);
        if (error.isEmpty() && !IsCancelled(Cancel))
            text = reader.text(error, Cancel);
    }
    if (IsCancelled(Cancel))
        return CancelledConversion();
    if (!error.isEmpty())
        return { {}, u"The file is not a readable Word document: %1"_s.arg(error) };
    return { text, {} };
}
