/*
 * Exercises TRegistry against a temporary registry set up by the TempRegistryTest fixture. Values
 * and keys are written through one object and read back through a fresh one, so each check goes
 * through the hive file. Names match in any case, and keys keep their first spelling. The later
 * tests edit the hive file by hand, take away write permission, or kill a writer mid-save in a
 * forked child, then check what the next reader sees.
 */
#include "Registry.h"

#include "TempRegistry.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace {

using RegistryTest = TempRegistryTest;

TEST_F(RegistryTest, WritesReadsAndDeletesValues)
{
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Orvanta\\Test\\"_s, true));
    reg.WriteString(u"Name"_s, u"line one\nline \"two\"\\"_s);
    reg.WriteInteger(u"Count"_s, -5);
    // An empty name writes the key's default value, which is listed under an empty name.
    reg.WriteString(QString(), u"default"_s);
    reg.CloseKey();

    // A fresh object reads what the file holds, in any case of key and value names.
    TRegistry other(HKEY_CURRENT_USER);
    ASSERT_TRUE(other.OpenKeyReadOnly(u"software\\ORVANTA\\test"_s));
    EXPECT_EQ(other.CurrentPath(), u"Software\\Orvanta\\Test"_s);
    EXPECT_EQ(other.ReadString(u"NAME"_s), u"line one\nline \"two\"\\"_s);
    EXPECT_EQ(other.ReadInteger(u"count"_s), -5);
    EXPECT_EQ(other.ReadString(QString()), u"default"_s);
    EXPECT_EQ(other.GetDataType(u"Count"_s), rdInteger);
    EXPECT_EQ(other.GetValueNames(), (QStringList { u"Name"_s, u"Count"_s, QString() }));
    // Reading an integer as a string throws rather than converting, while a missing value reads as
    // an empty string. other was opened read-only, so writing through it throws.
    EXPECT_THROW((void)other.ReadString(u"Count"_s), ERegistryException);
    EXPECT_EQ(other.ReadString(u"Missing"_s), QString());
    EXPECT_THROW(other.WriteString(u"Name"_s, u"x"_s), ERegistryException);

    // Overwriting keeps the value's place; deleting reports whether anything went.
    reg.OpenKey(u"\\Software\\Orvanta\\Test"_s, false);
    reg.WriteString(u"name"_s, u"new"_s);
    // Writing under a new spelling keeps the value's first place in the list and takes the new
    // spelling.
    EXPECT_EQ(reg.GetValueNames().first(), u"name"_s);
    EXPECT_TRUE(reg.DeleteValue(u"NAME"_s));
    EXPECT_FALSE(reg.DeleteValue(u"Name"_s));
    EXPECT_FALSE(reg.ValueExists(u"Name"_s));
    EXPECT_TRUE(reg.ValueExists(u"Count"_s));
}

TEST_F(RegistryTest, OpensRelativeAndMissingKeys)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // A path without a leading backslash is relative to the open key, or to the root when nothing
    // is open. A failed open leaves the object closed.
    EXPECT_FALSE(reg.OpenKey(u"Software\\Missing"_s, false));
    EXPECT_FALSE(reg.IsOpen());
    EXPECT_FALSE(reg.OpenKeyReadOnly(u"Software\\Missing"_s));
    ASSERT_TRUE(reg.OpenKey(u"Software"_s, true));
    ASSERT_TRUE(reg.OpenKey(u"Sub"_s, true));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Sub"_s);
    EXPECT_TRUE(reg.KeyExists(u"\\SOFTWARE\\sub"_s));
    // Hives are separate files.
    TRegistry user(HKEY_CURRENT_USER);
    EXPECT_FALSE(user.KeyExists(u"\\Software\\Sub"_s));
    // A control character never makes a key.
    EXPECT_FALSE(reg.OpenKey(u"\\Bad\nName"_s, true));
}

TEST_F(RegistryTest, PlainDeleteFailsWithSubKeysTreeDeleteRemovesAll)
{
    TRegistry reg(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey(u"\\CLSID\\{X}\\InprocServer32"_s, true));
    reg.WriteString(QString(), u"/lib/x.so"_s);
    // One key whatever the spelling.
    ASSERT_TRUE(reg.OpenKey(u"\\CLSID\\{X}\\InProcServer32"_s, true));
    reg.WriteString(u"ThreadingModel"_s, u"Apartment"_s);
    EXPECT_EQ(reg.GetValueNames().size(), 2);
    ASSERT_TRUE(reg.CreateKey(u"\\CLSID\\{X}\\Implemented Categories\\{C}"_s));
    reg.CloseKey();

    ASSERT_TRUE(reg.OpenKey(u"\\CLSID"_s, false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList { u"{X}"_s });
    ASSERT_TRUE(reg.OpenKey(u"{x}"_s, false));
    // Key names come back in name order, not in the order they were made, and InprocServer32 keeps
    // its first spelling.
    EXPECT_EQ(reg.GetKeyNames(),
              (QStringList { u"Implemented Categories"_s, u"InprocServer32"_s }));
    reg.CloseKey();

    // DeleteKey refuses a key that has subkeys and returns false for a key already gone.
    // DeleteKeyTree removes the key and everything below it but keeps its parent.
    EXPECT_FALSE(reg.DeleteKey(u"\\CLSID\\{X}"_s));
    EXPECT_TRUE(reg.KeyExists(u"\\CLSID\\{X}\\InprocServer32"_s));
    EXPECT_TRUE(reg.DeleteKey(u"\\clsid\\{x}\\inprocserver32"_s));
    EXPECT_FALSE(reg.DeleteKey(u"\\CLSID\\{X}\\InprocServer32"_s));
    EXPECT_TRUE(reg.DeleteKeyTree(u"\\CLSID\\{X}"_s));
    EXPECT_FALSE(reg.KeyExists(u"\\CLSID\\{X}\\Implemented Categories"_s));
    EXPECT_TRUE(reg.KeyExists(u"\\CLSID"_s));
    EXPECT_FALSE(reg.DeleteKeyTree(u"\\CLSID\\{X}"_s));
}

// A hive the user may not write (the machine's, for an ordinary user) opens for reading only.
// Root may write anything, so as root the check runs in a child that has become "nobody".
TEST_F(RegistryTest, ReadOnlyHiveOpensOnlyForReading)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Toolbar"_s, true));
    reg.CloseKey();
    const QString hive = TRegistry::hiveFile(HKEY_LOCAL_MACHINE);
    // The hive file becomes read-only, and its directory becomes writable by its owner only.
    QFile::setPermissions(hive, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(m_registry.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                              | QFile::ExeOther);
    const auto check = [&reg] {
        return !reg.OpenKey(u"\\Software\\Toolbar"_s, true)
            && reg.OpenKeyReadOnly(u"\\Software\\Toolbar"_s);
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group is dropped before the user, because after setuid the process may no longer
        // change its group. Exit code 2 separates a failed drop from a failed check, which exits
        // with 1.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RegistryTest, ReadsAHiveEditedByHand)
{
    QFile out(TRegistry::hiveFile(HKEY_CURRENT_USER));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The file has CRLF line ends, a blank line, escaped quotes inside a string and @ for the
    // default value; dword:0000002a is 42.
    out.write("Orvanta registry hive 1\r\n\r\n[Software\\Run]\r\n\"Orvanta\"=\"\\\"/opt/o\\\"\"\r\n"
              "@=dword:0000002a\r\n");
    out.close();
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Run"_s));
    EXPECT_EQ(reg.ReadString(u"Orvanta"_s), u"\"/opt/o\""_s);
    EXPECT_EQ(reg.ReadInteger(QString()), 42);
}

// A writer that dies in the middle of writing (here: killed by the system for passing its file
// size limit) leaves the hive as it was, and its lock file does not block the next writer.
TEST_F(RegistryTest, CrashMidWriteLeavesOldFileIntact)
{
    const QString old = QString(1000, u'a');
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Crash"_s, true));
    reg.WriteString(u"Data"_s, old);

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The 64 KiB file size limit is far below a write of 1024 * 1024 characters, so SIGXFSZ's
        // default action kills the child mid-write. _exit(0) is reached only if the child
        // survived.
        const rlimit limit { 64 * 1024, 64 * 1024 };
        setrlimit(RLIMIT_FSIZE, &limit);
        TRegistry writer(HKEY_CURRENT_USER);
        if (writer.OpenKey(u"\\Software\\Crash"_s, false))
            writer.WriteString(u"Data"_s, QString(1024 * 1024, u'b'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        << "the writer did not die writing";

    // A new object reads the value as it was before the child ran, then writes, which shows the
    // child's lock file does not block it.
    TRegistry after(HKEY_CURRENT_USER);
    ASSERT_TRUE(after.OpenKey(u"\\Software\\Crash"_s, false));
    EXPECT_EQ(after.ReadString(u"Data"_s), old);
    after.WriteString(u"Data"_s, u"small"_s);
    EXPECT_EQ(after.ReadString(u"Data"_s), u"small"_s);
}

} // namespace
