// Two programs, each with a store of its own, on one config.ini.
#include "CaseName.h"
#include "FileBytes.h"
#include "LockedFile.h"
#include "VxConfig.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using TEdit = std::function<void(TVxConfig &)>;

struct TMergeCase
{
    const char *name;
    QByteArray Before;
    // What each program does to its store after both read the file.
    TEdit Desk;
    TEdit Band;
    // Whether the desk's store writes first.
    bool DeskFirst;
    QByteArray After;
};

class TwoWriters : public testing::TestWithParam<TMergeCase>
{
protected:
    QTemporaryDir m_dir;
};

const QByteArray Options = "[frmOptions]\r\nchkTray.Checked=1\r\nedtName.Text=x\r\n\r\n"
                           "[Numbers]\r\nVocIdx=2\r\n\r\n";

// The options dialog stores every control's value, changed or not.
void SaveAllOptions(TVxConfig &Store, bool Tray, const QString &Name)
{
    Store.SetBool(u"chkTray.Checked"_s, Tray, u"frmOptions"_s);
    Store.SetStr(u"edtName.Text"_s, Name, u"frmOptions"_s);
}

} // namespace

TEST_P(TwoWriters, EachWritesOnlyWhatItChanged)
{
    const TMergeCase &c = GetParam();
    const QString file = m_dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(file, c.Before));
    TVxConfig desk(file);
    TVxConfig band(file);
    c.Desk(desk);
    c.Band(band);
    TVxConfig &first = c.DeskFirst ? desk : band;
    TVxConfig &second = c.DeskFirst ? band : desk;
    ASSERT_TRUE(first.UpdateFile()) << qPrintable(first.WriteError());
    ASSERT_TRUE(second.UpdateFile()) << qPrintable(second.WriteError());
    EXPECT_EQ(readFileBytes(file), c.After);
    // The later writer now holds the file, the other program's changes included.
    EXPECT_EQ(second.ToText().toUtf8(), c.After);
}

INSTANTIATE_TEST_SUITE_P(
    Store, TwoWriters,
    testing::Values(
        TMergeCase { "DifferentKeysBothKept", Options,
                     [](TVxConfig &s) { s.SetInt(u"VocIdx"_s, 5, u"Numbers"_s); },
                     [](TVxConfig &s) { s.SetBool(u"MiniIEBar"_s, true, u"Switchs"_s); }, true,
                     "[frmOptions]\r\nchkTray.Checked=1\r\nedtName.Text=x\r\n\r\n"
                     "[Numbers]\r\nVocIdx=5\r\n\r\n[Switchs]\r\nMiniIEBar=1\r\n\r\n" },
        TMergeCase { "SameKeyLaterWriterWins", Options,
                     [](TVxConfig &s) { SaveAllOptions(s, true, u"desk"_s); },
                     [](TVxConfig &s) { SaveAllOptions(s, false, u"band"_s); }, true,
                     "[frmOptions]\r\nchkTray.Checked=0\r\nedtName.Text=band\r\n\r\n"
                     "[Numbers]\r\nVocIdx=2\r\n\r\n" },
        // Storing a value as it was read is no change: the other program's value stays.
        TMergeCase { "UnchangedValuesDoNotOverwrite", Options,
                     [](TVxConfig &s) { SaveAllOptions(s, false, u"x"_s); },
                     [](TVxConfig &s) { SaveAllOptions(s, true, u"band"_s); }, true,
                     "[frmOptions]\r\nchkTray.Checked=0\r\nedtName.Text=band\r\n\r\n"
                     "[Numbers]\r\nVocIdx=2\r\n\r\n" },
        TMergeCase { "ErasedThenChangedKeepsTheLaterChange", Options,
                     [](TVxConfig &s) { s.EraseSection(u"FRMOPTIONS"_s); },
                     [](TVxConfig &s) {
                         s.SetStr(u"edtName.Text"_s, u"band"_s, u"frmOptions"_s);
                         s.SetInt(u"VocIdx"_s, 7, u"Numbers"_s);
                     },
                     true,
                     "[Numbers]\r\nVocIdx=7\r\n\r\n[frmOptions]\r\nedtName.Text=band\r\n\r\n" },
        TMergeCase { "ChangedThenErasedIsGone", Options,
                     [](TVxConfig &s) { s.EraseSection(u"frmOptions"_s); },
                     [](TVxConfig &s) {
                         s.SetStr(u"edtName.Text"_s, u"band"_s, u"frmOptions"_s);
                         s.SetInt(u"VocIdx"_s, 7, u"Numbers"_s);
                     },
                     false, "[Numbers]\r\nVocIdx=7\r\n\r\n" },
        TMergeCase { "DeletedKeyGoesOthersStay", Options,
                     [](TVxConfig &s) { s.DeleteKey(u"frmOptions"_s, u"CHKTRAY.checked"_s); },
                     [](TVxConfig &s) { s.SetStr(u"edtName.Text"_s, u"band"_s, u"frmOptions"_s); },
                     false,
                     "[frmOptions]\r\nedtName.Text=band\r\n\r\n[Numbers]\r\nVocIdx=2\r\n\r\n" },
        // A list is written whole, at the end; the other program's keys elsewhere stay.
        TMergeCase { "ListWrittenWholeAtTheEnd",
                     "[Documents]\r\n0=/a.txt\r\n1=/b.txt\r\n2=/c.txt\r\n\r\n" + Options,
                     [](TVxConfig &s) {
                         s.WriteStrings(u"Documents"_s, { u"/c.txt"_s, u"/d.txt"_s });
                     },
                     [](TVxConfig &s) {
                         s.WriteString(u"Documents"_s, u"3"_s, u"/band.txt"_s);
                         s.SetBool(u"chkTray.Checked"_s, false, u"frmOptions"_s);
                     },
                     false,
                     "[frmOptions]\r\nchkTray.Checked=0\r\nedtName.Text=x\r\n\r\n"
                     "[Numbers]\r\nVocIdx=2\r\n\r\n[Documents]\r\n0=/c.txt\r\n1=/d.txt\r\n\r\n" },
        // Both programs add the same new section: one section, each one's keys in it.
        TMergeCase { "SameNewSectionFromBoth", Options,
                     [](TVxConfig &s) { s.SetInt(u"Rate"_s, 1, u"Speed"_s); },
                     [](TVxConfig &s) {
                         s.SetInt(u"rate"_s, 2, u"speed"_s);
                         s.SetInt(u"Other"_s, 3, u"speed"_s);
                     },
                     true, Options + "[Speed]\r\nrate=2\r\nOther=3\r\n\r\n" },
        // MarkChanged: the defaults are taken over even where this store's value did not
        // change, and a key marked that this store lacks is removed.
        TMergeCase { "MarkedKeysWinUnchanged", Options,
                     [](TVxConfig &s) {
                         s.MarkChanged(u"frmOptions"_s, u"edtName.Text"_s);
                         s.MarkChanged(u"Numbers"_s, u"LastRmd"_s);
                     },
                     [](TVxConfig &s) {
                         s.SetStr(u"edtName.Text"_s, u"band"_s, u"frmOptions"_s);
                         s.SetInt(u"LastRmd"_s, 4, u"Numbers"_s);
                     },
                     false, Options }),
    CaseName());

// What neither program touched keeps its bytes: the encoding with its mark, the sections' and
// keys' order and letter case, duplicate sections.
TEST(ConfigMerge, UntouchedPartsKeepTheirBytes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"config.ini"_s);
    const QString before = u"[frmMain]\r\nLeft=10\r\nTOP=20\r\n\r\n[Voices]\r\nZoë=1,2\r\n\r\n"
                           "[frmMain]\r\nWidth=300\r\n\r\n[Speed]\r\nv=1\r\n\r\n"_s;
    const QByteArray mark("\xFF\xFE");
    ASSERT_TRUE(writeFileBytes(file, mark + Utf16LeBytes(before)));
    TVxConfig desk(file);
    TVxConfig band(file);
    desk.SetInt(u"WIDTH"_s, 310, u"FRMMAIN"_s);
    band.SetStr(u"v"_s, u"日本"_s, u"Speed"_s);
    ASSERT_TRUE(desk.UpdateFile());
    ASSERT_TRUE(band.UpdateFile());
    EXPECT_EQ(
        readFileBytes(file),
        mark
            + Utf16LeBytes(u"[frmMain]\r\nLeft=10\r\nTOP=20\r\n\r\n[Voices]\r\nZoë=1,2\r\n\r\n"
                           "[frmMain]\r\nWIDTH=310\r\n\r\n[Speed]\r\nv=日本\r\n\r\n"_s));
}

// Restoring the defaults by loading config.def and pointing the store back at config.ini
// writes the defaults whole: every key of them, and nothing else.
TEST(ConfigMerge, ReloadedDefaultsReplaceTheFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"config.ini"_s);
    const QString def = dir.filePath(u"config.def"_s);
    ASSERT_TRUE(writeFileBytes(ini, Options));
    const QByteArray defaults = "[frmOptions]\r\nchkTray.Checked=1\r\nedtName.Text=\r\n\r\n";
    ASSERT_TRUE(writeFileBytes(def, defaults));
    TVxConfig desk(ini);
    TVxConfig band(ini);
    band.SetBool(u"chkTray.Checked"_s, false, u"frmOptions"_s);
    band.SetBool(u"MiniIEBar"_s, true, u"Switchs"_s);
    ASSERT_TRUE(band.UpdateFile());

    desk.Rename(def, true);
    desk.Rename(ini, false);
    ASSERT_TRUE(desk.UpdateFile());
    EXPECT_EQ(readFileBytes(ini), defaults);
    EXPECT_EQ(readFileBytes(def), defaults);

    // From then on the store merges again.
    band.SetInt(u"VocIdx"_s, 1, u"Numbers"_s);
    ASSERT_TRUE(band.UpdateFile());
    desk.SetStr(u"edtName.Text"_s, u"desk"_s, u"frmOptions"_s);
    ASSERT_TRUE(desk.UpdateFile());
    EXPECT_EQ(readFileBytes(ini),
              QByteArray("[frmOptions]\r\nchkTray.Checked=1\r\nedtName.Text=desk\r\n\r\n"
                         "[Numbers]\r\nVocIdx=1\r\n\r\n"));
}

// The lock is held only while a store reads and replaces the file: a holder that keeps it makes
// the write fail, reported, with the file and the store's change intact for the next write.
TEST(ConfigMerge, HeldOrPlantedLockFailsTheWriteWithoutLoss)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(file, Options));
    TVxConfig config(file);
    config.SetInt(u"VocIdx"_s, 9, u"Numbers"_s);
    {
        orv::system::LockedFile holder;
        ASSERT_TRUE(holder.openWaiting(file + u".lock"_s, std::chrono::milliseconds(0)));
        EXPECT_FALSE(config.UpdateFile());
        EXPECT_TRUE(config.WriteError().contains(u".lock"_s)) << qPrintable(config.WriteError());
        EXPECT_EQ(readFileBytes(file), Options);
    }
    ASSERT_TRUE(config.UpdateFile());
    EXPECT_TRUE(readFileBytes(file).contains("VocIdx=9"));

    ASSERT_TRUE(QFile::remove(file + u".lock"_s));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"config.ini.lock"_s));
    config.SetInt(u"VocIdx"_s, 10, u"Numbers"_s);
    EXPECT_FALSE(config.UpdateFile());
    EXPECT_TRUE(readFileBytes(file).contains("VocIdx=9"));
    EXPECT_EQ(config.GetInt(u"VocIdx"_s, 0, u"Numbers"_s), 10);
}

// Two real programs writing their own keys into one file at the same time, each through one
// long-lived store: every key of both is in the file at the end.
TEST(ConfigMerge, TwoProcessesLoseNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(file, Options));
    constexpr int Rounds = 150;
    QProcess writers[2];
    const QString names[2] = { u"desk"_s, u"band"_s };
    for (int i = 0; i < 2; ++i)
        writers[i].start(QStringLiteral(ORV_CONFIG_WRITER),
                         { file, names[i], QString::number(Rounds) });
    for (QProcess &writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(60000));
        EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
    }
    TVxConfig result(file);
    EXPECT_EQ(result.GetStr(u"edtName.Text"_s, {}, u"frmOptions"_s), u"x"_s);
    for (const QString &name : names) {
        QStringList keys;
        result.ReadSection(name, &keys);
        EXPECT_EQ(keys.size(), Rounds) << qPrintable(name);
    }
}
