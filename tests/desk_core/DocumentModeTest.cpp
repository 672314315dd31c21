#include "DeskDocuments.h"
#include "FileBytes.h"
#include "VxTextFile.h"
#include "WaveFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The process's file mode creation mask for the life of one test.
class ScopedUmask final
{
public:
    explicit ScopedUmask(mode_t Mask)
        : m_old(::umask(Mask))
    { }
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_old;
};

mode_t modeOf(const QString &Path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(Path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// One way a user's file is written in full; true once written.
struct Writer
{
    const char *name;
    std::function<bool(const QString &Path)> write;
};

const Writer Writers[] = {
    // A new document saved under a name chosen in the dialog.
    { "SaveAs",
      [](const QString &Path) {
          TDeskDocuments docs;
          const int i = docs.AddUntitled();
          return docs.Save(i, u"text"_s, nullptr, { .name = Path });
      } },
    // A document saved under its own name; where its file is gone, a new one is made.
    { "Save",
      [](const QString &Path) {
          TDeskDocuments docs;
          const bool existed = QFile::exists(Path);
          const int i = docs.AddDoc(Path, existed ? LoadDocText(Path) : TDocText());
          return docs.Save(i, u"text"_s);
      } },
    // A converted document.
    { "Converted", [](const QString &Path) { return SaveTextToFile(u"text"_s, Path); } },
    // Speak to File.
    { "Wave",
      [](const QString &Path) {
          orv::audio::WaveFileWriter wave;
          const QByteArray silence(2000, '\0');
          return wave.open(Path, {}, {}) && wave.write(silence.constData(), silence.size())
              && wave.close();
      } },
};

struct ModeCase
{
    Writer writer;
    mode_t umask;
    bool existing;
};

class FileMode : public testing::TestWithParam<ModeCase>
{
};

// A file the program makes is like any other the user makes: read and write for all, less the
// umask; a file it replaces keeps its permissions, whatever the umask.
TEST_P(FileMode, NewFilesFollowTheUmaskReplacedOnesKeepTheirMode)
{
    const ModeCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"file"_s);
    if (c.existing) {
        ASSERT_TRUE(writeFileBytes(path, "old\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    }
    const ScopedUmask mask(c.umask);
    ASSERT_TRUE(c.writer.write(path));
    EXPECT_NE(readFileBytes(path), QByteArray("old\n"));
    EXPECT_EQ(modeOf(path), c.existing ? 0640 : 0666 & ~c.umask);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList { u"file"_s });
}

std::vector<ModeCase> modeCases()
{
    std::vector<ModeCase> cases;
    for (const Writer &writer : Writers)
        for (const mode_t mask : { mode_t(022), mode_t(077) })
            for (const bool existing : { false, true })
                cases.push_back({ writer, mask, existing });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, FileMode, testing::ValuesIn(modeCases()),
                         [](const testing::TestParamInfo<ModeCase> &Info) {
                             return std::string(Info.param.writer.name)
                                 + (Info.param.umask == 022 ? "Umask022" : "Umask077")
                                 + (Info.param.existing ? "Existing" : "New");
                         });

} // namespace
