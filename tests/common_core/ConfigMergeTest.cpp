// Two programs, each with a store of its own, on one config.ini.
#include "CaseName.h"
#include "FileBytes.h"
#include "FileLock.h"
#include "VxConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// A folder's first run: an output folder not set yet and no documents.
const QByteArray FirstRun = "[frmOptions]\r\nedtOutDir.Text=\r\n\r\n[Numbers]\r\nVocIdx=2\r\n\r\n";

// The first-run defaults each program gives itself at start.
void GiveDefaults(TVxConfig &Store)
{
    Store.WriteDefault(u"frmOptions"_s, u"edtOutDir.Text"_s, u"/p/Output/"_s);
    Store.WriteDefaultStrings(u"Documents"_s, { u"/p/Sample1.txt"_s });
}

// What the user of the other program chose meanwhile.
void ChooseFolderAndDocuments(TVxConfig &Store)
{
    Store.SetStr(u"edtOutDir.Text"_s, u"/music/"_s, u"frmOptions"_s);
    Store.WriteStrings(u"Documents"_s, { u"/mine.txt"_s });
}

const QByteArray Chosen = "[frmOptions]\r\nedtOutDir.Text=/music/\r\n\r\n"
                          "[Numbers]\r\nVocIdx=2\r\n\r\n[Documents]\r\n0=/mine.txt\r\n\r\n";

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
                     false, Options },
        // First-run defaults fill only what nobody set: whichever program writes first, the
        // other user's choices stay.
        TMergeCase { "DefaultsWrittenFirstGiveWayToChoices", FirstRun, GiveDefaults,
                     ChooseFolderAndDocuments, true, Chosen },
        TMergeCase { "DefaultsWrittenLastLeaveChoices", FirstRun, GiveDefaults,
                     ChooseFolderAndDocuments, false, Chosen },
        TMergeCase { "DefaultsNobodyChangedAreWritten", FirstRun, GiveDefaults,
                     [](TVxConfig &s) { s.SetInt(u"VocIdx"_s, 5, u"Numbers"_s); }, false,
                     "[frmOptions]\r\nedtOutDir.Text=/p/Output/\r\n\r\n"
                     "[Numbers]\r\nVocIdx=5\r\n\r\n[Documents]\r\n0=/p/Sample1.txt\r\n\r\n" },
        // A default the user then changed is a change as any other.
        TMergeCase { "DefaultChangedByTheUserIsAChange", FirstRun,
                     [](TVxConfig &s) {
                         GiveDefaults(s);
                         s.SetStr(u"edtOutDir.Text"_s, u"/desk/"_s, u"frmOptions"_s);
                     },
                     ChooseFolderAndDocuments, false,
                     QByteArray(Chosen).replace("/music/", "/desk/") },
        // A list written again as it was read, or an absent one written empty, is no change.
        TMergeCase { "ListsWrittenAsReadAreNoChange",
                     "[Documents]\r\n0=/a.txt\r\n1=/b.txt\r\n\r\n" + Options,
                     [](TVxConfig &s) {
                         s.WriteStrings(u"Documents"_s, { u"/a.txt"_s, u"/b.txt"_s });
                         s.WriteStrings(u"Reminders"_s, {});
                     },
                     [](TVxConfig &s) {
                         s.WriteStrings(u"Documents"_s, { u"/c.txt"_s });
                         s.WriteStrings(u"Reminders"_s, { u"1;Tea"_s });
                     },
                     false,
                     Options + "[Documents]\r\n0=/c.txt\r\n\r\n[Reminders]\r\n0=1;Tea\r\n\r\n" }),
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

// Both programs start in a folder without config.ini, each from config.def: whichever writes
// first, the file ends with the defaults and both programs' changes; a file removed behind a
// store's back comes back whole as the store last saw it, not as the store's changes alone.
TEST(ConfigMerge, StoresStartedFromDefaultsMergeFromTheFirstRun)
{
    const QByteArray defaults = "[frmMain]\r\nFormInfo=\r\n\r\n[Speed]\r\n\r\n" + Options;
    const QByteArray both = "[frmMain]\r\nFormInfo=5;6;700;500\r\n\r\n[Speed]\r\nv=9\r\n\r\n"
                            "[frmOptions]\r\nchkTray.Checked=0\r\nedtName.Text=x\r\n\r\n"
                            "[Numbers]\r\nVocIdx=2\r\n\r\n[Switchs]\r\nMiniIEBar=1\r\n\r\n";
    for (const bool deskFirst : { true, false }) {
        SCOPED_TRACE(deskFirst ? "desk first" : "band first");
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"config.ini"_s);
        const QString def = dir.filePath(u"config.def"_s);
        ASSERT_TRUE(writeFileBytes(def, defaults));
        TVxConfig desk(ini);
        TVxConfig band(ini);
        desk.StartFrom(def);
        band.StartFrom(def);
        ASSERT_TRUE(desk.LoadError().isEmpty());
        desk.WriteString(u"frmMain"_s, u"FormInfo"_s, u"5;6;700;500"_s);
        desk.SetInt(u"v"_s, 9, u"Speed"_s);
        band.SetBool(u"chkTray.Checked"_s, false, u"frmOptions"_s);
        band.SetBool(u"MiniIEBar"_s, true, u"Switchs"_s);
        TVxConfig &first = deskFirst ? desk : band;
        TVxConfig &second = deskFirst ? band : desk;
        ASSERT_TRUE(first.UpdateFile()) << qPrintable(first.WriteError());
        ASSERT_TRUE(second.UpdateFile()) << qPrintable(second.WriteError());
        EXPECT_EQ(readFileBytes(ini), both);
        EXPECT_EQ(readFileBytes(def), defaults);

        ASSERT_TRUE(QFile::remove(ini));
        second.SetInt(u"v"_s, 8, u"Speed"_s);
        ASSERT_TRUE(second.UpdateFile());
        EXPECT_EQ(readFileBytes(ini), QByteArray(both).replace("v=9", "v=8"));
    }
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
TEST(ConfigMerge, HeldLockFailsTheWriteWithoutLoss)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(file, Options));
    TVxConfig config(file);
    config.SetInt(u"VocIdx"_s, 9, u"Numbers"_s);
    {
        orv::system::FileLock holder;
        ASSERT_TRUE(holder.take(file + u".lock"_s, std::chrono::milliseconds(0)));
        EXPECT_FALSE(config.UpdateFile());
        EXPECT_TRUE(config.WriteError().contains(u".lock"_s)) << qPrintable(config.WriteError());
        EXPECT_EQ(readFileBytes(file), Options);
    }
    ASSERT_TRUE(config.UpdateFile());
    EXPECT_TRUE(readFileBytes(file).contains("VocIdx=9"));
}

namespace {

struct TPlantedLock
{
    const char *name;
    // Puts something under the lock's name; Outside is a name in another folder.
    std::function<bool(const QString &Lock, const QString &Outside)> Plant;
};

class PlantedLock : public testing::TestWithParam<TPlantedLock>
{
};

// What stands under a name, found without opening it (a pipe would wait for a writer): its
// kind, with a link's target and a regular file's bytes.
QString WhatStands(const QString &Path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(Path).constData(), &st) != 0)
        return u"nothing"_s;
    if (S_ISLNK(st.st_mode))
        return u"link to "_s + QFileInfo(Path).symLinkTarget();
    if (S_ISREG(st.st_mode))
        return u"file "_s + QString::fromUtf8(readFileBytes(Path));
    return S_ISDIR(st.st_mode) ? u"folder"_s : u"other"_s;
}

} // namespace

// What stands under the lock's name but is no regular file (left by a crash, a mistake or on
// purpose) is never opened nor changed, and never blocks: the stores lock the folder in its
// place, so they still keep each other out.
TEST_P(PlantedLock, IsLeftAloneAndDoesNotBlockTheWrite)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString file = dir.filePath(u"config.ini"_s);
    const QString lock = file + u".lock"_s;
    const QString outside = elsewhere.filePath(u"target"_s);
    ASSERT_TRUE(writeFileBytes(file, Options));
    ASSERT_TRUE(GetParam().Plant(lock, outside));
    const QString plantedLock = WhatStands(lock);
    const QString plantedOutside = WhatStands(outside);

    TVxConfig desk(file);
    TVxConfig band(file);
    desk.SetInt(u"VocIdx"_s, 9, u"Numbers"_s);
    band.SetBool(u"MiniIEBar"_s, true, u"Switchs"_s);
    ASSERT_TRUE(desk.UpdateFile()) << qPrintable(desk.WriteError());
    ASSERT_TRUE(band.UpdateFile()) << qPrintable(band.WriteError());
    EXPECT_EQ(readFileBytes(file),
              "[frmOptions]\r\nchkTray.Checked=1\r\nedtName.Text=x\r\n\r\n"
              "[Numbers]\r\nVocIdx=9\r\n\r\n[Switchs]\r\nMiniIEBar=1\r\n\r\n");

    EXPECT_EQ(WhatStands(lock), plantedLock);
    EXPECT_EQ(WhatStands(outside), plantedOutside);
}

INSTANTIATE_TEST_SUITE_P(
    Store, PlantedLock,
    testing::Values(TPlantedLock { "Folder",
                                   [](const QString &Lock, const QString &) {
                                       return QDir().mkdir(Lock)
                                           && writeFileBytes(Lock + u"/inside"_s, "x");
                                   } },
                    TPlantedLock { "Pipe",
                                   [](const QString &Lock, const QString &) {
                                       return ::mkfifo(QFile::encodeName(Lock).constData(), 0644)
                                           == 0;
                                   } },
                    TPlantedLock { "LinkToAFile",
                                   [](const QString &Lock, const QString &Outside) {
                                       return writeFileBytes(Outside, "someone's file")
                                           && QFile::link(Outside, Lock);
                                   } },
                    TPlantedLock { "LinkToAPipe",
                                   [](const QString &Lock, const QString &Outside) {
                                       return ::mkfifo(QFile::encodeName(Outside).constData(), 0644)
                                           == 0
                                           && QFile::link(Outside, Lock);
                                   } },
                    TPlantedLock { "DanglingLink",
                                   [](const QString &Lock, const QString &Outside) {
                                       return QFile::link(Outside, Lock);
                                   } }),
    CaseName());

// A holder that met the same planted name holds the folder: the write waits for it as for the
// lock file, and fails when it does not let go.
TEST(ConfigMerge, FolderLockInPlaceOfAPlantedOneKeepsWritersOut)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(writeFileBytes(file, Options));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file + u".lock"_s).constData(), 0644), 0);
    TVxConfig config(file);
    config.SetInt(u"VocIdx"_s, 9, u"Numbers"_s);
    orv::system::FileLock holder;
    QString note;
    ASSERT_TRUE(holder.take(file + u".lock"_s, std::chrono::milliseconds(0), nullptr, &note));
    EXPECT_TRUE(note.contains(dir.path())) << qPrintable(note);
    EXPECT_FALSE(config.UpdateFile());
    EXPECT_EQ(readFileBytes(file), Options);
    holder.release();
    EXPECT_TRUE(config.UpdateFile()) << qPrintable(config.WriteError());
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
