/*
 * Tests one TVxConfig store against one file on its own, checking the exact bytes on disk with
 * readFileBytes. They cover how the store picks and keeps a file's encoding, how typed reads parse
 * and typed writes format values, and how strings and list entries are quoted or escaped. They
 * also cover which lines loading drops or keeps, how Rename swaps in a defaults file, and that
 * UpdateFile replaces the file instead of rewriting it. Refused or failed writes are reported and
 * logged, and the frmOptions accessors work through the global AppConfig.
 */
#include "CaseName.h"
#include "FileBytes.h"
#include "SmallDisk.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxTextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a fresh temporary folder that is removed with the fixture, so tests never see
// each other's files.
class ConfigStore : public ::testing::Test
{
protected:
    QString Path(const QString &Name) const { return m_dir.filePath(Name); }
    QTemporaryDir m_dir;
};

struct TEncodingCase
{
    const char *Name;
    QByteArray Mark;
    QStringConverter::Encoding Encoding;
};

} // namespace

// Each case writes the same text in one encoding, with or without its mark, then reads a key and
// adds a key. The written file must carry the same mark and encoding, with CRLF line ends and a
// blank line after the section, even though the input used bare LF.
TEST_F(ConfigStore, KeepsTheByteOrderMarkItFoundAndWritesCrlf)
{
    const TEncodingCase cases[] = {
        { "utf-8 with mark", QByteArray("\xEF\xBB\xBF"), QStringConverter::Utf8 },
        { "utf-16le", QByteArray("\xFF\xFE"), QStringConverter::Utf16LE },
        { "utf-16be", QByteArray("\xFE\xFF"), QStringConverter::Utf16BE },
        { "no mark", QByteArray(), QStringConverter::Utf8 },
    };
    for (const TEncodingCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Path(u"config.ini"_s);
        // The same encoder builds both the input and the expected bytes, so the comparison checks
        // the encoding kept as well as the text.
        QStringEncoder encode(c.Encoding);
        ASSERT_TRUE(
            writeFileBytes(file, c.Mark + QByteArray(encode(u"[Strings]\nName=Zoë ß 日本\n"_s))));

        TVxConfig config(file);
        // The key and section are asked for in another letter case than the file has, so lookups
        // here ignore case.
        EXPECT_EQ(config.GetStr(u"name"_s, {}, u"STRINGS"_s), u"Zoë ß 日本"_s);
        config.SetStr(u"Other"_s, u"€"_s, u"Strings"_s);
        ASSERT_TRUE(config.UpdateFile());

        const QByteArray expected
            = c.Mark + QByteArray(encode(u"[Strings]\r\nName=Zoë ß 日本\r\nOther=€\r\n\r\n"_s));
        EXPECT_EQ(readFileBytes(file), expected);
    }
}

TEST_F(ConfigStore, NewFileIsUtf8WithoutMark)
{
    const QString file = Path(u"new.ini"_s);
    TVxConfig config(file);
    // Reading from a file that does not exist yet gives the default and creates nothing; only
    // UpdateFile writes it.
    EXPECT_EQ(config.GetInt(u"x"_s, 7, u"Numbers"_s), 7);
    config.SetStr(u"Text"_s, u"Größe 日本"_s, u"Strings"_s);
    ASSERT_TRUE(config.UpdateFile());
    EXPECT_EQ(readFileBytes(file), u"[Strings]\r\nText=Größe 日本\r\n\r\n"_s.toUtf8());
}

TEST_F(ConfigStore, SingleByteFileKeepsItsCharacters)
{
    const QString file = Path(u"latin1.ini"_s);
    // The lone high byte is not valid UTF-8, so the file is read as a single-byte code page and
    // the byte comes back as é.
    ASSERT_TRUE(writeFileBytes(file, QByteArray("[S]\r\nName=Caf\xE9\r\n")));
    TVxConfig config(file);
    EXPECT_EQ(config.GetStr(u"Name"_s, {}, u"S"_s), u"Café"_s);
}

// A stray byte (here in a comment) leaves the file UTF-8: a stored path keeps its letters, and
// a stray byte in a value is written back as it was.
TEST_F(ConfigStore, StrayBytesLeaveTheFileUtf8)
{
    const QString file = Path(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(file,
                               "; caf\xE9\r\n[Documents]\r\n0=/home/u/caf\xC3\xA9.txt\r\n"
                               "1=/home/u/\xE9t\xC3\xA9.txt\r\n"));
    TVxConfig config(file);
    // Only the stray byte in the comment and the one in the second value fail to decode as UTF-8.
    // The valid sequences elsewhere keep the file UTF-8 instead of dropping it to a single-byte
    // reading.
    EXPECT_EQ(config.Encoding(), TVxMemIniFile::TEncoding::Utf8);
    QStringList docs;
    config.ReadStrings(u"Documents"_s, &docs);
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0], u"/home/u/café.txt"_s);
    ASSERT_TRUE(config.UpdateFile());
    // The comment line is gone after the write, while the second value's stray byte is written
    // back unchanged beside its valid UTF-8 bytes.
    EXPECT_EQ(readFileBytes(file),
              QByteArray("[Documents]\r\n0=/home/u/caf\xC3\xA9.txt\r\n"
                         "1=/home/u/\xE9t\xC3\xA9.txt\r\n\r\n"));
}

// A file of a single-byte code page is written back in it until it must hold a character
// Latin-1 has not; then it becomes UTF-8.
TEST_F(ConfigStore, SingleByteFileStaysSoWhileItCan)
{
    const QString file = Path(u"latin1.ini"_s);
    ASSERT_TRUE(writeFileBytes(file, QByteArray("[S]\r\nName=Caf\xE9\r\n")));
    TVxConfig config(file);
    // ü fits in Latin-1, so the file stays single-byte and ü is written as one byte.
    config.SetStr(u"Other"_s, u"\u00fcber"_s, u"S"_s);
    ASSERT_TRUE(config.UpdateFile());
    EXPECT_EQ(readFileBytes(file),
              QByteArray("[S]\r\nName=Caf\xE9\r\nOther=\xFC"
                         "ber\r\n\r\n"));
    // € has no Latin-1 byte, so this write turns the whole file to UTF-8, and the existing é is
    // re-encoded as two bytes too.
    config.SetStr(u"Other"_s, u"\u20ac"_s, u"S"_s);
    ASSERT_TRUE(config.UpdateFile());
    EXPECT_EQ(config.Encoding(), TVxMemIniFile::TEncoding::Utf8);
    EXPECT_EQ(readFileBytes(file),
              QByteArray("[S]\r\nName=Caf\xC3\xA9\r\nOther=\xE2\x82\xAC\r\n\r\n"));
}

namespace {

// One way of writing a file, with the text size to write and whether the disk is filled
// beforehand.
struct TFullDiskCase
{
    const char *name;
    // Writes a text of Size characters to File; false only for a failure it reported.
    bool (*write)(const QString &File, qsizetype Size);
    qsizetype size;
    // Whether the disk is filled up before the write.
    bool full;
};

bool WriteConfig(const QString &File, qsizetype Size)
{
    TVxConfig config(File);
    config.SetStr(u"Name"_s, QString(Size, u'n'), u"Strings"_s);
    // A failed UpdateFile counts as a failure only when WriteError says why, so a failure left
    // unreported makes the test see success and fail.
    return config.UpdateFile() || config.WriteError().isEmpty();
}

bool WriteText(const QString &File, qsizetype Size)
{
    // Covers the plain text writer with the same full-disk cases as the config store.
    return SaveTextToFile(QString(Size, u'n'), File);
}

class WriteOnAFullDisk : public testing::TestWithParam<TFullDiskCase>
{
};

} // namespace

TEST_P(WriteOnAFullDisk, FailsAndKeepsTheOldFile)
{
    const TFullDiskCase &c = GetParam();
    SmallDisk disk;
    // SmallDisk needs a small mounted filesystem; without one the cases are skipped rather than
    // failed.
    if (!disk.isMounted()) {
        GTEST_SKIP() << SmallDisk::NotMounted;
    }
    const QString file = disk.filePath(u"config.ini"_s);
    const QByteArray old = "[Strings]\r\nName=" + QByteArray(1000, 'o') + "\r\n\r\n";
    ASSERT_TRUE(writeFileBytes(file, old));
    if (c.full) {
        ASSERT_TRUE(disk.fill());
    }
    // Whether the write fails at once or part way, the old 1000-character file must survive byte
    // for byte.
    EXPECT_FALSE(c.write(file, c.size));
    EXPECT_EQ(readFileBytes(file), old);
}

// The one-kilobyte cases fill the disk first. The twenty-megabyte cases (20 << 20 = 20,971,520
// characters) leave it unfilled, so the expected failure must come from the write's own size.
INSTANTIATE_TEST_SUITE_P(
    Writers, WriteOnAFullDisk,
    testing::Values(TFullDiskCase { "ConfigOneKilobyte", WriteConfig, 1024, true },
                    TFullDiskCase { "ConfigTwentyMegabytes", WriteConfig, 20 << 20, false },
                    TFullDiskCase { "TextOneKilobyte", WriteText, 1024, true },
                    TFullDiskCase { "TextTwentyMegabytes", WriteText, 20 << 20, false }),
    CaseName());

TEST_F(ConfigStore, TypedReadsFollowTheValueForms)
{
    const QString file = Path(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(file,
                               "[NUMBERS]\r\n"
                               "BOOLWORD=True\r\n"
                               "BoolOne=1\r\n"
                               "BoolZero=0\r\n"
                               "Hex=0x1F\r\n"
                               "HexUpper=0X10\r\n"
                               "Negative=-42\r\n"
                               "Huge=99999999999\r\n"
                               "Blank=   \r\n"
                               "Word=abc\r\n"
                               "Float=1.5\r\n"
                               "Quoted=\"word\"\r\n"
                               "  Padded  =   spaced value   \r\n"
                               "OneQuote=\"\r\n"));
    TVxConfig config(file);
    const QString s = u"Numbers"_s;

    struct TBoolCase
    {
        const char *Key;
        bool Default;
        bool Expected;
    };
    // A word such as True is not read as a boolean, so the default is returned (false gives false,
    // true gives true). Any nonzero number, including 0x1F, reads as true, and a blank value
    // returns the default.
    const TBoolCase bools[] = {
        { "boolword", false, false }, { "boolword", true, true }, { "BoolOne", false, true },
        { "BoolZero", true, false },  { "Hex", false, true },     { "Blank", true, true },
        { "Missing", true, true },
    };
    for (const TBoolCase &c : bools) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(config.GetBool(QString::fromLatin1(c.Key), c.Default, s), c.Expected);
    }

    struct TIntCase
    {
        const char *Key;
        int Expected;
    };
    // The 0x and 0X prefixes read as hex, so 0x1F gives 31 and 0X10 gives 16. 99999999999 does not
    // fit an int, and blank, word and decimal values are not integers, so each of them gives the
    // default -1.
    const TIntCase ints[] = {
        { "HEX", 31 },   { "hexupper", 16 }, { "Negative", -42 }, { "Huge", -1 },
        { "Blank", -1 }, { "Word", -1 },     { "Float", -1 },     { "Missing", -1 },
    };
    for (const TIntCase &c : ints) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(config.GetInt(QString::fromLatin1(c.Key), -1, s), c.Expected);
    }

    EXPECT_DOUBLE_EQ(config.GetFloat(u"Float"_s, 0, s), 1.5);
    EXPECT_DOUBLE_EQ(config.GetFloat(u"Word"_s, 2.5, s), 2.5);
    EXPECT_DOUBLE_EQ(config.GetFloat(u"Blank"_s, 2.5, s), 2.5);
    // A value of only spaces trims to empty and counts as absent, so the default comes back.
    EXPECT_EQ(config.GetStr(u"Blank"_s, u"dflt"_s, s), u"dflt"_s);
    // One pair of surrounding quotes is stripped. The key and value of the padded line are
    // trimmed, and a lone quote has no partner to strip, so it stays.
    EXPECT_EQ(config.GetStr(u"Quoted"_s, {}, s), u"word"_s);
    EXPECT_EQ(config.GetStr(u"padded"_s, {}, s), u"spaced value"_s);
    EXPECT_EQ(config.GetStr(u"OneQuote"_s, {}, s), u"\""_s);
}

TEST_F(ConfigStore, StringsRoundTripThroughTheFile)
{
    struct TCase
    {
        QString Value;
        QString Stored;
        // Stored is the text held in the store right after SetStr; ReadBack is what GetStr returns
        // from a fresh store loaded from the written file.
        QString ReadBack; // after writing and loading the file again; "<default>" for the default
    };
    // Leading or trailing spaces are kept by quoting. A single space is not quoted, so it trims to
    // empty and reads as the default. A tab is stored raw but trimmed on load. Quotes already
    // present are stripped on read. Each of CRLF, LF and CR becomes one space.
    const TCase cases[] = {
        { u"plain"_s, u"plain"_s, u"plain"_s },
        { u"  two spaces"_s, u"\"  two spaces\""_s, u"  two spaces"_s },
        { u"trailing "_s, u"\"trailing \""_s, u"trailing "_s },
        { u" "_s, u" "_s, u"<default>"_s },
        { u"\ttab"_s, u"\ttab"_s, u"tab"_s },
        { u"\"quoted\""_s, u"\"quoted\""_s, u"quoted"_s },
        { u"a=b=c"_s, u"a=b=c"_s, u"a=b=c"_s },
        { u"line\r\nbreak\nand\rmore"_s, u"line break and more"_s, u"line break and more"_s },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        const QString file = Path(u"strings.ini"_s);
        QFile::remove(file);
        {
            TVxConfig config(file);
            config.SetStr(u"Value"_s, c.Value, u"Strings"_s);
            EXPECT_EQ(config.ReadString(u"Strings"_s, u"Value"_s, {}), c.Stored);
            ASSERT_TRUE(config.UpdateFile());
        }
        TVxConfig reloaded(file);
        EXPECT_EQ(reloaded.GetStr(u"value"_s, u"<default>"_s, u"strings"_s), c.ReadBack);
        QStringList sections;
        reloaded.ReadSections(&sections);
        // The section name keeps the case it was written with, though it was read back as strings.
        EXPECT_EQ(sections, QStringList { u"Strings"_s });
    }
}

TEST_F(ConfigStore, TypedWritesUseFixedForms)
{
    TVxConfig config(Path(u"config.ini"_s));
    config.SetBool(u"On"_s, true, u"S"_s);
    config.SetBool(u"Off"_s, false, u"S"_s);
    config.SetInt(u"Int"_s, -12, u"S"_s);
    config.SetFloat(u"Float"_s, 1125.5, u"S"_s);
    config.SetFloat(u"Third"_s, 1.0 / 3.0, u"S"_s);
    config.SetInt(u"INT"_s, 13, u"s"_s);
    QStringList lines;
    config.ReadSectionValues(u"S"_s, &lines);
    // Setting INT in section s replaces Int in S at its place and takes the new spelling. Doubles
    // are written without group separators, and 1/3 is cut to fifteen significant digits.
    EXPECT_EQ(lines,
              (QStringList { u"On=1"_s, u"Off=0"_s, u"INT=13"_s, u"Float=1125.5"_s,
                             u"Third=0.333333333333333"_s }));
}

TEST_F(ConfigStore, FloatWrittenUnderCommaLocaleReadsAsDefaultUnderPointLocale)
{
    TVxConfig config(Path(u"config.ini"_s));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    config.SetFloat(u"Rate"_s, 1.125, u"S"_s);
    config.SetFloat(u"Big"_s, 1125, u"S"_s);
    // SetFloat writes with the current locale's decimal comma, and GetFloat reads it back under
    // that locale. The C locale cannot parse 1,125, so it falls back to the default 9. Big has no
    // fraction, so it is 1125 under both locales.
    EXPECT_EQ(config.ReadString(u"S"_s, u"Rate"_s, {}), u"1,125"_s);
    EXPECT_DOUBLE_EQ(config.GetFloat(u"Rate"_s, 0, u"S"_s), 1.125);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(config.ReadString(u"S"_s, u"Big"_s, {}), u"1125"_s);
    EXPECT_DOUBLE_EQ(config.GetFloat(u"Rate"_s, 9, u"S"_s), 9);
}

TEST_F(ConfigStore, LoadingDropsCommentsStrayLinesAndKeepsDuplicateSections)
{
    const QString file = Path(u"config.ini"_s);
    // The line before any section and the comment are dropped on load. The bracketed name and the
    // key=value are trimmed. The control bytes are stripped from the lonely line, which is kept.
    // The second FIRST section stays a separate section.
    ASSERT_TRUE(writeFileBytes(file,
                               "stray=before any section\r\n"
                               "; a comment\n"
                               "  [ First ]  \r"
                               "a = 1\n"
                               "\x01lonely line\x02\r\n"
                               "\r\n"
                               "[second]\r\n"
                               "k=old\r\n"
                               "[FIRST]\r\n"
                               "a=2\r\n"
                               "a=3\r\n"));
    TVxConfig config(file);
    // With duplicate sections and keys, the read finds a=3, the last value in the later FIRST
    // section, and SetInt replaces that same line. The new section Third is appended at the end.
    EXPECT_EQ(config.GetInt(u"A"_s, 0, u"first"_s), 3);
    config.SetInt(u"a"_s, 4, u"First"_s);
    config.SetStr(u"New"_s, u"n"_s, u"Third"_s);
    ASSERT_TRUE(config.UpdateFile());
    EXPECT_EQ(readFileBytes(file),
              QByteArray("[First]\r\na=1\r\nlonely line\r\n\r\n"
                         "[second]\r\nk=old\r\n\r\n"
                         "[FIRST]\r\na=2\r\na=4\r\n\r\n"
                         "[Third]\r\nNew=n\r\n\r\n"));
}

TEST_F(ConfigStore, ListSectionsEscapeEveryLineBreak)
{
    const QString file = Path(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(file, "[Documents]\r\n0=keep\r\n[Strings]\r\nX=1\r\n"));
    TVxConfig config(file);
    // Writing a list drops the old Documents section and writes a new one, at the end, in the case
    // given here.
    config.WriteStrings(u"documents"_s,
                        { u"crlf\r\nline"_s, u"lf\nline"_s, u"cr\rline"_s, u"[Fake]"_s,
                          u"two\n\nbreaks"_s, QString() });
    ASSERT_TRUE(config.UpdateFile());
    // CRLF, LF and CR each become the two characters backslash and n. The text [Fake] stays a
    // plain value, and an empty string leaves an empty value after its key.
    EXPECT_EQ(
        readFileBytes(file),
        QByteArray("[Strings]\r\nX=1\r\n\r\n"
                   "[documents]\r\n0=crlf\\nline\r\n1=lf\\nline\r\n2=cr\\nline\r\n3=[Fake]\r\n"
                   "4=two\\n\\nbreaks\r\n5=\r\n\r\n"));

    TVxConfig reloaded(file);
    QStringList list;
    reloaded.ReadStrings(u"DOCUMENTS"_s, &list);
    // On reading, each escape becomes CRLF, so a bare LF or CR comes back as CRLF.
    EXPECT_EQ(list,
              (QStringList { u"crlf\r\nline"_s, u"lf\r\nline"_s, u"cr\r\nline"_s, u"[Fake]"_s,
                             u"two\r\n\r\nbreaks"_s, QString() }));
    // The string form of ReadStrings joins the section's values, each followed by CRLF.
    EXPECT_EQ(reloaded.ReadStrings(u"Strings"_s), u"1\r\n"_s);
    // A null output list is accepted without a crash.
    reloaded.ReadStrings(u"Documents"_s, nullptr);
}

TEST_F(ConfigStore, ListsReadInFileOrderAndEmptyListRemovesSection)
{
    const QString file = Path(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(file,
                               "[Reminders]\r\n5=first\\Nup\r\n0=second\r\nx=third\r\n"
                               "[After]\r\nk=v\r\n"));
    TVxConfig config(file);
    QStringList list;
    config.ReadStrings(u"Reminders"_s, &list);
    // Entries come in file order, not in key order, and non-numeric keys are included.
    EXPECT_EQ(list, (QStringList { u"first\r\nup"_s, u"second"_s, u"third"_s }));

    config.WriteStrings(u"Reminders"_s, list);
    QStringList sections;
    config.ReadSections(&sections);
    // Rewriting a list, even unchanged, moves its section after the others.
    EXPECT_EQ(sections, (QStringList { u"After"_s, u"Reminders"_s }));

    // Writing an empty list removes the section instead of leaving it empty.
    config.WriteStrings(u"Reminders"_s, {});
    config.ReadSections(&sections);
    EXPECT_EQ(sections, QStringList { u"After"_s });
    EXPECT_FALSE(config.SectionExists(u"Reminders"_s));
}

TEST_F(ConfigStore, SectionValuesAndKeyQueries)
{
    TVxConfig config(Path(u"config.ini"_s));
    // The line without an equals sign is skipped, so only keys a and b are stored.
    config.WriteSectionValues(u"Voices"_s, { u"a=1"_s, u"no separator"_s, u"b= 2 "_s });
    QStringList keys;
    config.ReadSection(u"voices"_s, &keys);
    EXPECT_EQ(keys, (QStringList { u"a"_s, u"b"_s }));
    EXPECT_TRUE(config.ValueExists(u"VOICES"_s, u"B"_s));
    EXPECT_FALSE(config.ValueIsEmpty(u"Voices"_s, u"b"_s));
    // A key that is absent counts as empty.
    EXPECT_TRUE(config.ValueIsEmpty(u"Voices"_s, u"c"_s));
    config.DeleteKey(u"Voices"_s, u"A"_s);
    EXPECT_FALSE(config.ValueExists(u"Voices"_s, u"a"_s));
    config.EraseSection(u"voices"_s);
    EXPECT_FALSE(config.SectionExists(u"Voices"_s));
}

TEST_F(ConfigStore, RenameRestoresDefaultsAndKeepsTheFirstEncoding)
{
    const QString ini = Path(u"config.ini"_s);
    const QString def = Path(u"config.def"_s);
    ASSERT_TRUE(writeFileBytes(
        ini, QByteArray("\xFF\xFE") + Utf16LeBytes(u"[frmOptions]\r\nchkTray.Checked=0\r\n"_s)));
    ASSERT_TRUE(writeFileBytes(def, "[frmOptions]\r\nchkTray.Checked=1\r\nedtName.Text=\r\n"));
    const QByteArray defBytes = readFileBytes(def);

    TVxConfig config(ini);
    config.Rename(def, true);
    config.Rename(ini, false);
    EXPECT_TRUE(config.GetBool(u"chkTray.Checked"_s, false, u"frmOptions"_s));
    ASSERT_TRUE(config.UpdateFile());
    EXPECT_EQ(readFileBytes(def), defBytes);
    // config.def stays as it was, and config.ini is written with the defaults in UTF-16LE, the
    // encoding of the file the store loaded first.
    EXPECT_EQ(readFileBytes(ini),
              QByteArray("\xFF\xFE")
                  + Utf16LeBytes(u"[frmOptions]\r\nchkTray.Checked=1\r\nedtName.Text=\r\n\r\n"_s));

    // Loading from a file that does not exist leaves the store with no sections.
    config.Rename(Path(u"absent.ini"_s), true);
    QStringList sections;
    config.ReadSections(&sections);
    EXPECT_TRUE(sections.isEmpty());
}

TEST_F(ConfigStore, UpdateFileReplacesTheFileInsteadOfRewritingIt)
{
    const QString file = Path(u"config.ini"_s);
    const QString link = Path(u"old-contents.ini"_s);
    ASSERT_TRUE(writeFileBytes(file, "[S]\r\nk=old\r\n"));
    // A hard link still sees the old inode: had the file been rewritten in place, a crash in
    // the middle would have left it half written.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    TVxConfig config(file);
    config.SetStr(u"k"_s, u"new"_s, u"S"_s);
    ASSERT_TRUE(config.UpdateFile());
    // The hard link keeps the old bytes while config.ini has the new ones, so the new contents
    // went into a new file that took the name.
    EXPECT_EQ(readFileBytes(link), QByteArray("[S]\r\nk=old\r\n"));
    EXPECT_EQ(readFileBytes(file), QByteArray("[S]\r\nk=new\r\n\r\n"));
}

// A link standing as config.ini leads to a file the program did not choose: the file it
// leads to is neither rewritten nor, for a dangling link, created. The write fails saying why,
// and the settings stay in the store for the user to be told.
TEST_F(ConfigStore, NeverWritesThroughALink)
{
    const QString file = Path(u"config.ini"_s);
    const QString other = Path(u"notes.txt"_s);
    // Covers a link to an existing file and a dangling link, removing both names first so each
    // pass starts clean.
    for (const bool dangling : { false, true }) {
        SCOPED_TRACE(dangling ? "dangling" : "to a file");
        QFile::remove(file);
        QFile::remove(other);
        if (!dangling) {
            ASSERT_TRUE(writeFileBytes(other, "my notes\n"));
        }
        ASSERT_TRUE(QFile::link(other, file));
        TVxConfig config(file);
        config.SetInt(u"v"_s, 9, u"Speed"_s);
        EXPECT_FALSE(config.UpdateFile());
        EXPECT_TRUE(config.WriteError().contains(u"symbolic link"_s))
            << qPrintable(config.WriteError());
        // The refused value stays in the store, and the link still points where it did.
        EXPECT_EQ(config.GetInt(u"v"_s, 0, u"Speed"_s), 9);
        EXPECT_EQ(QFileInfo(file).symLinkTarget(), other);
        if (dangling) {
            EXPECT_FALSE(QFileInfo::exists(other));
        } else {
            EXPECT_EQ(readFileBytes(other), QByteArray("my notes\n"));
        }
    }
}

TEST_F(ConfigStore, FailedWriteIsReportedAndLogged)
{
    ASSERT_TRUE(OpenLog(Path(u"log.txt"_s)));
    // A regular file named file stands where a folder is needed, so config.ini under it cannot be
    // created.
    ASSERT_TRUE(writeFileBytes(Path(u"file"_s), "not a folder"));
    TVxConfig config(Path(u"file/config.ini"_s));
    config.SetInt(u"k"_s, 1, u"S"_s);
    EXPECT_FALSE(config.UpdateFile());
    EXPECT_FALSE(config.WriteError().isEmpty());
    CloseLog();
    const QByteArray log = readFileBytes(Path(u"log.txt"_s));
    // The log is written as UTF-16LE, so the error text is searched for in that form.
    EXPECT_TRUE(log.contains(Utf16LeBytes(config.WriteError())));
}

TEST_F(ConfigStore, OptionAccessorsUseFrmOptionsAndLogFailures)
{
    ASSERT_TRUE(OpenLog(Path(u"log.txt"_s)));
    ASSERT_EQ(AppConfig, nullptr);
    EXPECT_TRUE(GetOptChk(u"chkTray"_s, true));
    SetOptStr(u"edtName"_s, u"x"_s);
    EXPECT_EQ(GetOptIdx(u"cmbVoice"_s, 3), 3);

    TVxConfig config(Path(u"config.ini"_s));
    AppConfig = &config;
    // The accessors add the suffixes .Checked, .Text and .ItemIndex to the control name and use
    // section frmOptions. Section and key lookups ignore case, so FRMOPTIONS and CHKTRAY find the
    // same entries.
    SetOptChk(u"chkTray"_s, true);
    SetOptStr(u"edtName"_s, u" padded "_s);
    config.SetInt(u"cmbVoice.ItemIndex"_s, 2, u"FRMOPTIONS"_s);
    EXPECT_TRUE(GetOptChk(u"CHKTRAY"_s, false));
    EXPECT_EQ(GetOptStr(u"edtName"_s, {}), u" padded "_s);
    EXPECT_EQ(GetOptIdx(u"cmbVoice"_s, 0), 2);
    EXPECT_EQ(GetOptStr(u"edtOther"_s, u"d"_s), u"d"_s);
    QStringList lines;
    config.ReadSectionValues(u"frmOptions"_s, &lines);
    // The padded name is quoted in the store so its spaces survive, and GetOptStr returns it
    // unquoted.
    EXPECT_EQ(lines,
              (QStringList { u"chkTray.Checked=1"_s, u"edtName.Text=\" padded \""_s,
                             u"cmbVoice.ItemIndex=2"_s }));
    // AppConfig must be cleared before config, a local, goes out of scope; otherwise the global
    // would point at a destroyed store.
    AppConfig = nullptr;
    CloseLog();

    const QByteArray log = readFileBytes(Path(u"log.txt"_s));
    EXPECT_TRUE(log.contains(Utf16LeBytes(u"EXCEPTION| GetOptChk(chkTray)\r\n"_s)));
    EXPECT_TRUE(log.contains(Utf16LeBytes(u"EXCEPTION| SetOptStr(edtName)\r\n"_s)));
    EXPECT_TRUE(log.contains(Utf16LeBytes(u"EXCEPTION| GetOptIdx(cmbVoice)\r\n"_s)));
}
