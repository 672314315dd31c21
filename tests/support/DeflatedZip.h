#pragma once

#include "ZipBytes.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <zlib.h>

// A zip package of one deflated part holding `head`, `unit` `count` times and `tail`, made
// without ever holding the whole part: each piece is deflated once, flushed so that it stands
// on its own, and its compressed bytes repeated. A part of gigabytes so costs some megabytes.
// The directory declares `declaredSize` as the part's size when it is not negative (a package
// may lie), else its real size.
namespace deflatedzip {

// The raw deflate bytes of `data`, ending at a byte boundary with the window reset, so that
// such pieces can follow each other in any order; `last` ends the stream.
inline QByteArray deflatePiece(const QByteArray &data, bool last)
{
    z_stream z {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// The CRC of `crc`'s data followed by `count` copies of data whose CRC is `unitCrc`.
inline uLong repeatedCrc(uLong crc, uLong unitCrc, qint64 unitSize, qint64 count)
{
    // Doubling: the CRC of 2^k copies from that of 2^(k-1).
    uLong power = unitCrc;
    qint64 powerSize = unitSize;
    for (; count > 0; count >>= 1) {
        if (count & 1)
            crc = crc32_combine(crc, power, z_off_t(powerSize));
        power = crc32_combine(power, power, z_off_t(powerSize));
        powerSize *= 2;
    }
    return crc;
}

} // namespace deflatedzip

inline QByteArray DeflatedPartZip(const QByteArray &name, const QByteArray &head,
                                  const QByteArray &unit, qint64 count, const QByteArray &tail,
                                  qint64 declaredSize = -1)
{
    using namespace deflatedzip;
    using namespace zipbytes;
    // Units are deflated a megabyte of them at a time, which packs them a thousand to one.
    const qint64 blockUnits = std::max<qint64>(1, 1024 * 1024 / unit.size());
    const QByteArray block = deflatePiece(unit.repeated(qsizetype(blockUnits)), false);
    QByteArray data = deflatePiece(head, false);
    for (qint64 i = 0; i < count / blockUnits; ++i)
        data += block;
    data += deflatePiece(unit.repeated(qsizetype(count % blockUnits)), false);
    data += deflatePiece(tail, true);
    const qint64 size = head.size() + unit.size() * count + tail.size();
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(head.constData()), uInt(head.size()));
    crc = repeatedCrc(
        crc, crc32(0, reinterpret_cast<const Bytef *>(unit.constData()), uInt(unit.size())),
        unit.size(), count);
    crc = crc32_combine(
        crc, crc32(0, reinterpret_cast<const Bytef *>(tail.constData()), uInt(tail.size())),
        z_off_t(tail.size()));
    const auto declared = std::uint32_t(declaredSize >= 0 ? declaredSize : size);

    QByteArray out;
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, 8); // deflated
    put32(out, 0);
    put32(out, std::uint32_t(crc));
    put32(out, std::uint32_t(data.size()));
    put32(out, declared);
    put16(out, std::uint32_t(name.size()));
    put16(out, 0);
    out += name;
    out += data;

    const auto directoryOffset = std::uint32_t(out.size());
    put32(out, 0x02014b50);
    put16(out, 20);
    put16(out, 20);
    put16(out, 0);
    put16(out, 8);
    put32(out, 0);
    put32(out, std::uint32_t(crc));
    put32(out, std::uint32_t(data.size()));
    put32(out, declared);
    put16(out, std::uint32_t(name.size()));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0); // the part starts the file
    out += name;
    const auto directorySize = std::uint32_t(out.size()) - directoryOffset;
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, directorySize);
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}
