#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <utility>

// A zip package made in memory, its parts stored uncompressed: enough for the Word
// packages tests make on the fly.
namespace zipbytes {

inline std::uint32_t crc32(const QByteArray &data)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFU;
    for (const char byte : data)
        c = table[(c ^ std::uint8_t(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

inline void put16(QByteArray &out, std::uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

inline void put32(QByteArray &out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace zipbytes

// The package holding `parts` (name, contents) in order.
inline QByteArray ZipBytes(const QList<std::pair<QByteArray, QByteArray>> &parts)
{
    using namespace zipbytes;
    QByteArray out;
    QByteArray directory;
    for (const auto &[name, data] : parts) {
        const auto offset = std::uint32_t(out.size());
        const std::uint32_t crc = crc32(data);
        const auto size = std::uint32_t(data.size());
        put32(out, 0x04034b50);
        put16(out, 20); // version needed
        put16(out, 0); // flags
        put16(out, 0); // stored
        put32(out, 0); // time and date
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, std::uint32_t(name.size()));
        put16(out, 0);
        out += name;
        out += data;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, std::uint32_t(name.size()));
        put32(directory, 0); // extra and comment lengths
        put32(directory, 0); // disk number and internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += name;
    }
    const auto directoryOffset = std::uint32_t(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, std::uint32_t(parts.size()));
    put16(out, std::uint32_t(parts.size()));
    put32(out, std::uint32_t(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// A Word package whose main part is `documentXml`.
inline QByteArray DocxBytes(const QByteArray &documentXml)
{
    return ZipBytes({ { "word/document.xml", documentXml } });
}

// WordprocessingML body holding `bodyXml`, in the Word namespace as prefix w.
inline QByteArray WordDocumentXml(const QByteArray &bodyXml)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:body>"
        + bodyXml + "</w:body></w:document>";
}
