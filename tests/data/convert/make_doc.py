#!/usr/bin/env python3
"""Writes sample.doc, a minimal Word 97 binary document: a compound file holding the
WordDocument stream (file information block and the text as UTF-16) and the 1Table stream
(a piece table of one piece and an empty style sheet, without which antiword
reads past its buffers)."""
import struct

TEXT = "Hello from a Word file.\rSecond paragraph with caf\u00e9 and a long line that " \
       "goes on well past eighty columns so that it would wrap without the width option.\r" \
       "Last paragraph.\r"

SECTOR = 512
END_OF_CHAIN, FAT_SECTOR, FREE = 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
TEXT_OFFSET = 0x800
MIN_STREAM = 4096  # smaller streams would belong in the mini stream


def word_document():
    text = TEXT.encode('utf-16-le')
    stream = bytearray(max(MIN_STREAM, TEXT_OFFSET + len(text)))
    # FibBase
    struct.pack_into('<HHHHHH', stream, 0, 0xA5EC, 0x00C1, 0, 0x0409, 0, 0x1200)
    struct.pack_into('<H', stream, 12, 0x00BF)
    struct.pack_into('<H', stream, 32, 14)  # csw, then fibRgW
    struct.pack_into('<H', stream, 62, 22)  # cslw, then fibRgLw
    struct.pack_into('<I', stream, 64, len(stream))  # cbMac
    struct.pack_into('<I', stream, 76, len(TEXT))  # ccpText
    struct.pack_into('<H', stream, 152, 0x5D)  # cbRgFcLcb, then the fc/lcb pairs
    offset = 0
    for index, part in TABLE_PARTS:  # fc/lcb pairs of the table stream's parts
        struct.pack_into('<II', stream, 154 + index * 8, offset, len(part()))
        offset += len(part())
    stream[TEXT_OFFSET:TEXT_OFFSET + len(text)] = text
    return bytes(stream)


def piece_table():
    plc = struct.pack('<II', 0, len(TEXT)) + struct.pack('<HIH', 0, TEXT_OFFSET, 0)
    return bytes([0x02]) + struct.pack('<I', len(plc)) + plc


def style_sheet():
    # Stshi: no styles, base STD size 10, the usual built-in counts.
    stshi = struct.pack('<HHHHHHHHH', 0, 10, 1, 0x5B, 0x0F, 0, 0, 0, 0)
    return struct.pack('<H', len(stshi)) + stshi


# (index of the fc/lcb pair in the file information block, part)
TABLE_PARTS = [(33, piece_table), (1, style_sheet)]


def table_stream():
    data = b''.join(part() for _, part in TABLE_PARTS)
    return data + bytes(MIN_STREAM - len(data))


def dir_entry(name, kind, color, left, right, child, start, size):
    encoded = (name + '\0').encode('utf-16-le')
    entry = encoded.ljust(64, b'\0') + struct.pack('<HBB', len(encoded), kind, color)
    entry += struct.pack('<III', left, right, child) + bytes(16 + 4 + 16)
    return entry + struct.pack('<IQ', start, size)


def compound_file(streams):
    # Sector 0 holds the FAT, sector 1 the directory, the streams follow.
    fat = [FAT_SECTOR, END_OF_CHAIN]
    starts, data = [], b''
    for stream in streams:
        count = (len(stream) + SECTOR - 1) // SECTOR
        first = len(fat)
        starts.append(first)
        fat += list(range(first + 1, first + count)) + [END_OF_CHAIN]
        data += stream.ljust(count * SECTOR, b'\0')
    fat_sector = struct.pack('<%dI' % len(fat), *fat).ljust(SECTOR, b'\xff')
    none = FREE
    directory = dir_entry('Root Entry', 5, 1, none, none, 1, END_OF_CHAIN, 0)
    directory += dir_entry('WordDocument', 2, 1, 2, none, none, starts[0], len(streams[0]))
    directory += dir_entry('1Table', 2, 0, none, none, none, starts[1], len(streams[1]))
    directory = directory.ljust(SECTOR, b'\0')
    header = bytes.fromhex('D0CF11E0A1B11AE1') + bytes(16)
    header += struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + bytes(6)
    header += struct.pack('<IIIIIIIII', 0, 1, 1, 0, 4096, END_OF_CHAIN, 0, END_OF_CHAIN, 0)
    header += struct.pack('<I', 0) + struct.pack('<108I', *([FREE] * 108))
    return header + fat_sector + directory + data


open('sample.doc', 'wb').write(compound_file([word_document(), table_stream()]))
