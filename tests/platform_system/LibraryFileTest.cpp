/*
 * Runs checkLibraryFile on the probe library and on copies of it spoiled in set ways, each written
 * to its own temporary file. Each case checks the boolean result, that the error holds the
 * expected reason, and that the error is empty exactly when the file is accepted. A second test
 * feeds it a fifo, a folder, a missing path and a symbolic link, and only the link to a whole
 * library passes.
 */
#include "LibraryFile.h"

#include "LibraryBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <elf.h>
#include <functional>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using orv::system::checkLibraryFile;

namespace {

// The first loadable segment's header in a library's bytes; null when there is none.
ElfW(Phdr) * FirstLoad(QByteArray &bytes)
{
    // Copied out with memcpy, so the byte array's alignment does not matter; bytes must hold at
    // least a whole ELF header.
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        // Header i lies at e_phoff + i * sizeof(Phdr); the pointer goes into bytes.data(), so
        // writes through it change the caller's copy.
        auto *segment = reinterpret_cast<ElfW(Phdr) *>(bytes.data() + header.e_phoff
                                                       + i * sizeof(ElfW(Phdr)));
        if (segment->p_type == PT_LOAD)
            return segment;
    }
    return nullptr;
}

// How the library's bytes are spoiled (or not) before the file is made.
struct LibraryCase
{
    // The case's label, also used as its file name.
    const char *what;
    // Turns the whole library's bytes into the bytes written for this case.
    std::function<QByteArray(QByteArray)> make;
    bool accepted;
    // Text the error must contain; for accepted cases it is empty, which any string contains.
    QString said;
};

} // namespace

// A library cut short anywhere the loader maps, or whose headers point past its end, is refused
// with its reason before the loader could map it; a library whole as far as the loader reads
// passes.
TEST(LibraryFile, RefusesDamagedLibrariesAndPassesAWholeOne)
{
    const QByteArray library = readFileBytes(QStringLiteral(ORV_SYSTEM_PROBE));
    ASSERT_GT(library.size(), qsizetype(sizeof(ElfW(Ehdr))));
    ElfW(Ehdr) header;
    std::memcpy(&header, library.constData(), sizeof header);
    // Offset just past the last program header, e.g. e_phoff 64 with 11 headers of 56 bytes gives
    // 64 + 616 = 680.
    const qsizetype afterHeaders = qsizetype(header.e_phoff + header.e_phnum * header.e_phentsize);
    const qsizetype loadedEnd = LoadedEnd(library);
    // Keeps the cut at loadedEnd and the cut at afterHeaders at different places, so those cases
    // do not test the same file.
    ASSERT_GT(loadedEnd, afterHeaders);
    const LibraryCase cases[] = {
        { "whole", [](QByteArray b) { return b; }, true, {} },
        { "cut where the mapped part ends",
          [&](QByteArray b) { return b.left(loadedEnd); },
          true,
          {} },
        { "cut one byte short of the mapped part's end",
          [&](QByteArray b) { return b.left(loadedEnd - 1); }, false, u"cut short"_s },
        { "cut in the middle of the mapped part",
          [&](QByteArray b) { return b.left(loadedEnd / 2); }, false, u"cut short"_s },
        { "cut after the program headers", [&](QByteArray b) { return b.left(afterHeaders); },
          false, u"cut short"_s },
        { "cut inside the program headers", [&](QByteArray b) { return b.left(afterHeaders - 1); },
          false, u"cut short"_s },
        { "cut inside the ELF header", [](QByteArray b) { return b.left(20); }, false,
          u"shorter than an ELF header"_s },
        { "empty", [](QByteArray) { return QByteArray(); }, false,
          u"shorter than an ELF header"_s },
        { "text", [](QByteArray) { return QByteArray(100, 'x'); }, false, u"no ELF file"_s },
        { "segment offset wrapping around",
          [](QByteArray b) {
              // An offset near the top of its type, so offset plus size wraps past zero; this must
              // still be refused as cut short.
              FirstLoad(b)->p_offset = ~ElfW(Off)(0) - 8;
              return b;
          },
          false, u"cut short"_s },
        { "program headers far past the end",
          [](QByteArray b) {
              // Same wrap for the program header table's offset in the ELF header.
              reinterpret_cast<ElfW(Ehdr) *>(b.data())->e_phoff = ~ElfW(Off)(0) - 8;
              return b;
          },
          false, u"cut short"_s },
        { "no shared library",
          [](QByteArray b) {
              reinterpret_cast<ElfW(Ehdr) *>(b.data())->e_type = ET_REL;
              return b;
          },
          false, u"no shared library"_s },
        { "another machine's class",
          [](QByteArray b) {
              // The class byte is set to the other word size than this build's pointers, e.g.
              // ELFCLASS32 on a 64-bit build.
              b[EI_CLASS] = char(sizeof(void *) == 8 ? ELFCLASS32 : ELFCLASS64);
              return b;
          },
          false, u"another kind of machine"_s },
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const LibraryCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what) + u".so"_s);
        ASSERT_TRUE(writeFileBytes(path, c.make(library)));
        QString error;
        EXPECT_EQ(checkLibraryFile(path, &error), c.accepted);
        // The message is streamed on failure, so a wrong reason shows its own text.
        EXPECT_TRUE(error.contains(c.said)) << error.toStdString();
        EXPECT_EQ(error.isEmpty(), c.accepted);
    }
}

// What is no regular file is refused at once: a pipe without a writer never holds the check.
TEST(LibraryFile, RefusesWhatIsNoRegularFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(u"pipe.so"_s);
    // A fifo with no writer: reading it would block, so it has to be refused by its type before
    // any read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(u"folder.so"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString link = dir.filePath(u"link.so"_s);
    // QFile::link makes a symbolic link to the probe library.
    ASSERT_TRUE(QFile::link(QStringLiteral(ORV_SYSTEM_PROBE), link));
    QString error;
    for (const QString &path : { fifo, folder }) {
        EXPECT_FALSE(checkLibraryFile(path, &error)) << path.toStdString();
        EXPECT_TRUE(error.contains(u"not a regular file"_s)) << error.toStdString();
    }
    // For a missing path only some error is required; its wording is not checked.
    EXPECT_FALSE(checkLibraryFile(dir.filePath(u"missing.so"_s), &error));
    EXPECT_FALSE(error.isEmpty());
    // A link to a whole library is that library.
    EXPECT_TRUE(checkLibraryFile(link, &error)) << error.toStdString();
}
