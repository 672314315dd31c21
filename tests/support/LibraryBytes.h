#pragma once

#include "FileBytes.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <link.h>

// Where the last part the loader maps from a library's bytes ends; 0 for bytes that are no
// library of this machine. What follows (debugging data, section headers) is never mapped, so a
// copy cut there still loads.
inline qsizetype LoadedEnd(const QByteArray &library)
{
    ElfW(Ehdr) header;
    if (library.size() < qsizetype(sizeof header))
        return 0;
    std::memcpy(&header, library.constData(), sizeof header);
    qsizetype end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        const qsizetype at = qsizetype(header.e_phoff) + i * qsizetype(sizeof segment);
        if (at + qsizetype(sizeof segment) > library.size())
            return 0;
        std::memcpy(&segment, library.constData() + at, sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = std::max(end, qsizetype(segment.p_offset + segment.p_filesz));
    }
    return end;
}

// Writes `to` as an interrupted copy of the library `from` leaves it: cut in the middle of
// what the loader maps. False when that cannot be made.
inline bool WriteCutLibrary(const QString &from, const QString &to)
{
    const QByteArray whole = readFileBytes(from);
    const qsizetype end = LoadedEnd(whole);
    return end > 0 && writeFileBytes(to, whole.left(end / 2));
}
