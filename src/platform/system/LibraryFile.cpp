/*
 * Decides whether a file can be loaded as a shared library without risk. checkLibraryFile opens it
 * without blocking and hands the descriptor to problemOf, which stats it and reads its ELF header.
 * headerProblem checks that header against this process's word size and byte order, and then
 * problemOf reads every program header and checks that each loadable segment fits within the
 * file's size. An empty string means no problem was found, and the descriptor is closed on every
 * path.
 */
#include "LibraryFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::system {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LibraryFile", text);
}

// Reads exactly size bytes at offset; false at the file's end or on an error.
bool readAt(int fd, void *into, std::size_t size, off_t offset)
{
    auto *at = static_cast<char *>(into);
    // pread keeps its own offset, so the file position never matters; a return of 0 means the file
    // ended before size bytes came, which counts as failure.
    while (size > 0) {
        const ssize_t n = ::pread(fd, at, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

// The header's check against this machine's loader; empty when it fits.
QString headerProblem(const ElfW(Ehdr) & header)
{
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return tr("It is no library (no ELF file).");
    // Compared against the running process itself: a 64-bit build accepts only ELFCLASS64 files.
    constexpr unsigned char ownClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char ownData
        = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
    if (header.e_ident[EI_CLASS] != ownClass || header.e_ident[EI_DATA] != ownData)
        return tr("It is a library for another kind of machine.");
    if (header.e_type != ET_DYN)
        return tr("It is no shared library.");
    // Each entry is later read as exactly one ElfW(Phdr), so any other entry size would misread
    // the table.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
        return tr("Its program headers are damaged.");
    return {};
}

// Whether [offset, offset + length) lies inside a file of fileSize bytes, without overflow.
bool inside(quint64 offset, quint64 length, quint64 fileSize)
{
    // Subtracting instead of adding avoids wraparound: for a 100-byte file, offset 10 allows
    // lengths up to 90, and a huge offset fails the first test.
    return offset <= fileSize && length <= fileSize - offset;
}

QString problemOf(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return qt_error_string(errno);
    if (!S_ISREG(st.st_mode))
        return tr("It is not a regular file.");
    const auto fileSize = quint64(st.st_size);
    ElfW(Ehdr) header = {};
    if (!readAt(fd, &header, sizeof header, 0))
        return tr("It is no library (shorter than an ELF header).");
    if (QString problem = headerProblem(header); !problem.isEmpty())
        return problem;
    // e_phnum is a 16-bit count, so this product cannot overflow quint64.
    const quint64 tableSize = quint64(header.e_phnum) * sizeof(ElfW(Phdr));
    if (!inside(header.e_phoff, tableSize, fileSize))
        return tr("It is cut short: its program headers lie past its end.");
    for (ElfW(Half) i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment = {};
        if (!readAt(fd, &segment, sizeof segment, off_t(header.e_phoff + i * sizeof segment)))
            return tr("Its program headers cannot be read.");
        // Only PT_LOAD segments are mapped from the file, and only their p_filesz bytes come from
        // it.
        if (segment.p_type == PT_LOAD && !inside(segment.p_offset, segment.p_filesz, fileSize))
            return tr("It is cut short: it holds %1 bytes, its segments need %2.")
                .arg(fileSize)
                .arg(quint64(segment.p_offset) + segment.p_filesz);
    }
    return {};
}

} // namespace

bool checkLibraryFile(const QString &fileName, QString *error)
{
    // Not blocking: opening a pipe for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // errno is read before close can change it.
    QString problem = fd < 0 ? qt_error_string(errno) : problemOf(fd);
    if (fd >= 0)
        ::close(fd);
    if (error)
        *error = problem;
    return problem.isEmpty();
}

} // namespace orv::system
