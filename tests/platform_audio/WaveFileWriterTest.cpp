/*
 * Tests a writer that takes PCM chunks in an engine's format and stores them as a WAVE file in a
 * chosen target encoding, rate and channel count. Each test opens a WaveFileWriter on a path,
 * feeds it bytes through write and commits with close. The result is then read back through
 * readWave or libsndfile to check its header, length and loudness. Other tests check what open
 * refuses: formats with no encoder, unwritable folders, and paths that are not regular files. They
 * also check that an old file survives a writer dropped without close, keeps its mode when
 * replaced, and that audio past 4 GiB reads back whole.
 */
#include "WaveFileWriter.h"

#include "AudioTestSupport.h"
#include "CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

using namespace orv::audio;
using namespace Qt::StringLiterals;

namespace {

// One parameter row: the target handed to open, and the libsndfile subtype the written file must
// then report under SF_FORMAT_SUBMASK.
struct WaveCase
{
    // Printed by PrintTo in gtest's messages for this case.
    const char *name;
    WaveFormat target;
    int subtype;
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter, so a failing
// case shows its name.
void PrintTo(const WaveCase &c, std::ostream *os)
{
    *os << c.name;
}

// The source format most tests hand to open: 22050 Hz, mono, 16-bit. 100 ms of it is 2205 frames,
// or 4410 bytes.
const PcmFormat Engine { 22050, 1, 16 };

class WaveFileWriterFormats : public testing::TestWithParam<WaveCase>
{
};

} // namespace

// Four chunks of 250 ms make one second of source at 22050 Hz. The file must hold about one second
// at the target rate, so an 8000 Hz target must come back near 8000 frames, not 22050.
TEST_P(WaveFileWriterFormats, WritesHeaderAndAudibleSignal)
{
    const WaveCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.wav"_s);
    WaveFileWriter writer;
    // When open fails, errorString is streamed so the failing case shows why.
    ASSERT_TRUE(writer.open(path, c.target, Engine)) << writer.errorString().toStdString();
    // Several chunks, as an engine hands them over.
    const QByteArray tone = sineTone(Engine, 250);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(writer.write(tone.constData(), tone.size()));
    // The file is read back only after close has succeeded.
    ASSERT_TRUE(writer.close()) << writer.errorString().toStdString();

    const WaveSummary wave = readWave(path);
    ASSERT_TRUE(wave.ok);
    // Plain RIFF WAVE under 4 GB, with the format header every tool reads.
    EXPECT_EQ(wave.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    EXPECT_EQ(wave.format & SF_FORMAT_SUBMASK, c.subtype);
    EXPECT_EQ(wave.sampleRate, c.target.sampleRate);
    // Stereo targets are fed the mono source, so the channel count must come from the target. The
    // frame check below allows the larger of 3% of the rate and 330 frames: at 8000 Hz 3% is 240,
    // so 330 applies; at 48000 Hz 1440 applies.
    EXPECT_EQ(wave.channels, c.target.channels);
    // One second at the file's rate (block codecs pad their last block).
    EXPECT_NEAR(double(wave.frames), double(c.target.sampleRate),
                std::max(c.target.sampleRate * 0.03, 330.0));
    // A sine of amplitude 0.5 has an RMS of about 0.35 whatever the encoding.
    EXPECT_NEAR(wave.rms, 0.354, 0.05);
}

// Every WaveEncoding used here appears at least once, at several rates and in mono and stereo. The
// ADPCM targets give 4 bits and GSM 6.10 gives 0, and each must still map to its own subtype.
INSTANTIATE_TEST_SUITE_P(
    EveryEncoding, WaveFileWriterFormats,
    testing::Values(
        WaveCase { "pcm22k16mono", { WaveEncoding::Pcm, 22050, 16, 1 }, SF_FORMAT_PCM_16 },
        WaveCase { "pcm8k8mono", { WaveEncoding::Pcm, 8000, 8, 1 }, SF_FORMAT_PCM_U8 },
        WaveCase { "pcm11k8stereo", { WaveEncoding::Pcm, 11025, 8, 2 }, SF_FORMAT_PCM_U8 },
        WaveCase { "pcm48k16stereo", { WaveEncoding::Pcm, 48000, 16, 2 }, SF_FORMAT_PCM_16 },
        WaveCase { "pcm44k24mono", { WaveEncoding::Pcm, 44100, 24, 1 }, SF_FORMAT_PCM_24 },
        WaveCase { "pcm16k32mono", { WaveEncoding::Pcm, 16000, 32, 1 }, SF_FORMAT_PCM_32 },
        WaveCase { "alaw8kmono", { WaveEncoding::ALaw, 8000, 8, 1 }, SF_FORMAT_ALAW },
        WaveCase { "alaw44kstereo", { WaveEncoding::ALaw, 44100, 8, 2 }, SF_FORMAT_ALAW },
        WaveCase { "ulaw22kmono", { WaveEncoding::MuLaw, 22050, 8, 1 }, SF_FORMAT_ULAW },
        WaveCase { "ulaw11kstereo", { WaveEncoding::MuLaw, 11025, 8, 2 }, SF_FORMAT_ULAW },
        WaveCase { "msadpcm22kmono", { WaveEncoding::MsAdpcm, 22050, 4, 1 }, SF_FORMAT_MS_ADPCM },
        WaveCase { "msadpcm8kstereo", { WaveEncoding::MsAdpcm, 8000, 4, 2 }, SF_FORMAT_MS_ADPCM },
        WaveCase {
            "imaadpcm11kmono", { WaveEncoding::ImaAdpcm, 11025, 4, 1 }, SF_FORMAT_IMA_ADPCM },
        WaveCase { "gsm8kmono", { WaveEncoding::Gsm610, 8000, 0, 1 }, SF_FORMAT_GSM610 },
        WaveCase { "gsm22kmono", { WaveEncoding::Gsm610, 22050, 0, 1 }, SF_FORMAT_GSM610 }),
    CaseName());

// Source and target share the 16000 Hz rate, so only width and channels change. 500 ms is then
// exactly 8000 frames, with no slack for resampling, and the tolerance on RMS is tighter than in
// the format cases.
TEST(WaveFileWriter, ConvertsStereoAndEightBitSources)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"mono.wav"_s);
    const PcmFormat stereo8 { 16000, 2, 8 };
    WaveFileWriter writer;
    ASSERT_TRUE(writer.open(path, { WaveEncoding::Pcm, 16000, 16, 1 }, stereo8));
    const QByteArray tone = sineTone(stereo8, 500);
    ASSERT_TRUE(writer.write(tone.constData(), tone.size()));
    ASSERT_TRUE(writer.close());
    const WaveSummary wave = readWave(path);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.frames, 8000);
    EXPECT_NEAR(wave.rms, 0.354, 0.02);
}

TEST(WaveFileWriter, RefusesWhatNothingEncodesWithAReason)
{
    // Each format is refused for one field: GSM 6.10 in stereo, a 12-bit PCM depth, a zero rate,
    // and zero channels.
    const WaveFormat refused[] = { { WaveEncoding::Gsm610, 8000, 0, 2 },
                                   { WaveEncoding::Pcm, 22050, 12, 1 },
                                   { WaveEncoding::Pcm, 0, 16, 1 },
                                   { WaveEncoding::ALaw, 8000, 8, 0 } };
    QTemporaryDir dir;
    for (const WaveFormat &format : refused) {
        QString error;
        // isSupported is static and fills the reason, so a format can be checked without opening
        // anything.
        EXPECT_FALSE(WaveFileWriter::isSupported(format, &error));
        EXPECT_TRUE(error.startsWith(u"No encoder here writes WAVE files as"_s))
            << error.toStdString();
        WaveFileWriter writer;
        // open with the same format must also fail and set its own error.
        EXPECT_FALSE(writer.open(dir.filePath(u"x.wav"_s), format, Engine));
        EXPECT_FALSE(writer.errorString().isEmpty());
    }
    // A refused open must leave nothing behind: neither x.wav nor any other entry in the folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(WaveFileWriter, UnwritableFolderFailsAtOpenAndOldFileSurvivesAFailedWrite)
{
    QTemporaryDir dir;
    WaveFileWriter writer;
    // The default target is used, and the failure must come at open, before any audio is handed
    // over.
    EXPECT_FALSE(writer.open(dir.filePath(u"missing/folder/out.wav"_s), {}, Engine));
    EXPECT_TRUE(writer.errorString().contains(u"Can not write file"_s))
        << writer.errorString().toStdString();

    const QString path = dir.filePath(u"keep.wav"_s);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old audio");
    }
    {
        // This writer is destroyed after a successful write but without close. The old bytes must
        // still be there afterwards, so an open and a write alone do not change what the path
        // holds.
        WaveFileWriter abandoned;
        ASSERT_TRUE(abandoned.open(path, {}, Engine));
        const QByteArray tone = sineTone(Engine, 100);
        ASSERT_TRUE(abandoned.write(tone.constData(), tone.size()));
    }
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old audio"));
}

// One kind of entry standing at the output path, with the words the refusal must contain.
struct RefusedEntryCase
{
    const char *name;
    // Makes the entry standing under the path; false when this machine cannot.
    std::function<bool(const QString &path, const QString &dir)> make;
    // Matched as a substring of errorString, so a message may say more around it.
    const char *reason;
};

class WaveFileWriterRefuses : public testing::TestWithParam<RefusedEntryCase>
{
};

// Nothing but a regular file is written: a link is not followed out of its folder (nor onto
// another file), a pipe is never opened (it would hold the writer until a reader came), a
// device or folder is not replaced. The entry stays as it was, and nothing is left beside it.
TEST_P(WaveFileWriterRefuses, AnythingButARegularFile)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = dir.filePath(u"out.wav"_s);
    // make can fail where the entry cannot be created, for instance a device node without the
    // privilege mknod needs; the case is then skipped, not failed.
    if (!GetParam().make(path, elsewhere.path()))
        GTEST_SKIP() << "this entry cannot be made here";
    // Lists each entry with its size, hidden and system entries included, so a leftover temporary
    // file or a file written through a link changes the list.
    const auto entries = [](const QString &folder) {
        QStringList found;
        for (const QFileInfo &info : QDir(folder).entryInfoList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            found += info.fileName() + u' ' + QString::number(info.size());
        return found;
    };
    // Both folders are listed before open, so any change the writer makes in either shows up in
    // the comparison below.
    const QStringList here = entries(dir.path());
    const QStringList there = entries(elsewhere.path());
    // A reader keeps a writer that opens the pipe from hanging, so that it fails instead.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    WaveFileWriter writer;
    EXPECT_FALSE(writer.open(path, {}, Engine));
    EXPECT_TRUE(writer.errorString().contains(QLatin1StringView(GetParam().reason)))
        << writer.errorString().toStdString();
    (void)writer.close();
    // reader is negative when the entry could not be opened, as for the dangling link; only a
    // descriptor that was opened is closed.
    if (reader >= 0)
        ::close(reader);
    // The link's target lives in the second folder, so both folders are compared.
    EXPECT_EQ(entries(dir.path()), here);
    EXPECT_EQ(entries(elsewhere.path()), there);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, WaveFileWriterRefuses,
    testing::Values(RefusedEntryCase { "LinkLeadingNowhere",
                                       [](const QString &p, const QString &d) {
                                           // The link points to a file that does not exist, so
                                           // following it would create real.wav in the other
                                           // folder.
                                           return QFile::link(d + u"/real.wav"_s, p);
                                       },
                                       "symbolic link" },
                    RefusedEntryCase { "LinkToAFile",
                                       [](const QString &p, const QString &d) {
                                           // The target holds 4 bytes, and that size is in the
                                           // snapshot, so a write through the link would show as a
                                           // changed size.
                                           QFile real(d + u"/real.wav"_s);
                                           return real.open(QIODevice::WriteOnly)
                                               && real.write("keep") == 4
                                               && QFile::link(real.fileName(), p);
                                       },
                                       "symbolic link" },
                    RefusedEntryCase { "Pipe",
                                       [](const QString &p, const QString &) {
                                           // A FIFO at the path; the non-blocking reader opened
                                           // above lets an open for writing return instead of
                                           // waiting.
                                           return ::mkfifo(QFile::encodeName(p).constData(), 0600)
                                               == 0;
                                       },
                                       "not a regular file" },
                    RefusedEntryCase { "Device",
                                       [](const QString &p, const QString &) {
                                           // A character device node; creating one needs
                                           // privilege, so make returns false without it.
                                           return ::mknod(QFile::encodeName(p).constData(),
                                                          S_IFCHR | 0600, makedev(1, 7))
                                               == 0;
                                       },
                                       "not a regular file" },
                    RefusedEntryCase {
                        "Folder", [](const QString &p, const QString &) { return QDir().mkdir(p); },
                        "folder" }),
    CaseName());

// An old file of 0640 is replaced with fresh audio. It must keep that mode, and out.wav must be
// the only entry left afterwards.
TEST(WaveFileWriter, AnOldFileIsReplacedWithItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.wav"_s);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old audio");
    }
    // A mode set on purpose, so that a kept mode can be told from the default one a newly made
    // file gets.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    WaveFileWriter writer;
    ASSERT_TRUE(writer.open(path, {}, Engine)) << writer.errorString().toStdString();
    const QByteArray tone = sineTone(Engine, 100);
    ASSERT_TRUE(writer.write(tone.constData(), tone.size()));
    ASSERT_TRUE(writer.close()) << writer.errorString().toStdString();
    EXPECT_TRUE(readWave(path).ok);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // 07777 keeps the permission and special bits and drops the file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640U);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList { u"out.wav"_s });
}

// 4 GB of 16-bit audio is 27 hours at 22 kHz: a book read into one file. A plain WAVE header
// counts 32 bits and would wrap to a few hours; the file must read back at its full length.
TEST(WaveFileWriter, AudioPastFourGigabytesReadsBackWhole)
{
    // 2^21 frames of 16-bit mono make 4 MiB per chunk. 1040 chunks are 2,181,038,080 frames, or
    // 4,362,076,160 bytes.
    constexpr qint64 ChunkFrames = qint64(1) << 21;
    constexpr qint64 Chunks = 1040; // 4 GiB of samples and 64 MiB more
    constexpr qint64 Frames = ChunkFrames * Chunks;
    QTemporaryDir dir;
    // The audio alone takes about 4.06 GiB, so 5 GiB leaves room for the header and the file
    // system.
    const qint64 free = QStorageInfo(dir.path()).bytesAvailable();
    if (free < qint64(5) << 30)
        GTEST_SKIP() << "Needs 5 GB free in " << dir.path().toStdString() << ", has "
                     << free / (1 << 20) << " MB.";
    // Each sample is its frame number's low 16 bits, so any frame can be checked where it is.
    std::vector<qint16> chunk(ChunkFrames);
    // The cast through quint16 wraps, so frame 65536 holds 0 again. Since ChunkFrames is a
    // multiple of 65536, every chunk is identical and continues the pattern across the whole file.
    for (qint64 i = 0; i < ChunkFrames; ++i)
        chunk[size_t(i)] = qint16(quint16(i));
    const QString path = dir.filePath(u"book.wav"_s);
    {
        WaveFileWriter writer;
        ASSERT_TRUE(writer.open(path, {}, Engine)) << writer.errorString().toStdString();
        const auto *bytes = reinterpret_cast<const char *>(chunk.data());
        // write takes a byte count, so each call passes ChunkFrames * 2.
        for (qint64 i = 0; i < Chunks; ++i)
            ASSERT_TRUE(writer.write(bytes, ChunkFrames * 2)) << writer.errorString().toStdString();
        ASSERT_TRUE(writer.close()) << writer.errorString().toStdString();
    }

    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // A plain RIFF size counts 32 bits, so a file this large must come back typed as RF64 to read
    // at its full length.
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(info.frames, Frames);
    std::vector<qint16> read(ChunkFrames);
    qint64 total = 0;
    // Reads of ChunkFrames each line up with the written chunks, because the total is a whole
    // number of chunks. Each read can therefore be compared with the one pattern.
    for (sf_count_t got = 0; (got = sf_readf_short(file, read.data(), ChunkFrames)) > 0;) {
        ASSERT_EQ(std::memcmp(read.data(), chunk.data(), size_t(got) * 2), 0)
            << "audio differs in the chunk from frame " << total;
        total += got;
    }
    sf_close(file);
    // Both the header's frame count and the data actually read must reach the full length.
    EXPECT_EQ(total, Frames);
}
