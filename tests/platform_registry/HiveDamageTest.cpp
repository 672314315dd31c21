#include "CaseName.h"
#include "Registry.h"
#include "RegistryHive.h"
#include "TempRegistry.h"

#include <QFile>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace {

const QByteArray Header = "Orvanta registry hive 1\n";

QByteArray keyOfDepth(qsizetype depth)
{
    QByteArrayList names;
    for (qsizetype i = 0; i < depth; ++i)
        names.append("k");
    return '[' + names.join('\\') + "]\n";
}

QByteArray readAll(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool writeAll(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The registry's warnings while the object lives.
class WarningLog final
{
public:
    WarningLog() { s_lines.clear(), m_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    [[nodiscard]] QString text() const { return s_lines.join(u'\n'); }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_lines.append(message);
    }

    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

struct DamageCase
{
    const char *name;
    // Puts the damaged hive in place; false when the test could not.
    std::function<bool(const QString &file)> plant;
};

class HiveDamage : public testing::TestWithParam<DamageCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_registry.isValid()); }

    TempRegistry m_registry;
};

// A hive the reader cannot take is set aside under a name of its own, with its bytes as they
// were and a log line that says where; the program goes on with a new hive, and the hive set
// aside is never written over, also when the next one is damaged too.
TEST_P(HiveDamage, IsSetAsideNeverOverwrittenAndANewHiveBegins)
{
    const QString file = TRegistry::hiveFile(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(GetParam().plant(file));
    struct stat before = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    const QByteArray bytes = S_ISREG(before.st_mode) ? readAll(file) : QByteArray();

    WarningLog log;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists(u"\\Software"_s));
    const QString aside = file + u".damaged"_s;
    EXPECT_TRUE(log.text().contains(aside)) << log.text().toStdString();
    struct stat after = {};
    ASSERT_EQ(::stat(QFile::encodeName(aside).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (S_ISREG(before.st_mode)) {
        EXPECT_EQ(readAll(aside), bytes);
    }

    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Orvanta"_s, true));
    reg.WriteString(u"Name"_s, u"new"_s);
    TRegistry other(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(other.OpenKeyReadOnly(u"\\Software\\Orvanta"_s));
    EXPECT_EQ(other.ReadString(u"Name"_s), u"new"_s);

    ASSERT_TRUE(writeAll(file, "damaged again\n"));
    EXPECT_FALSE(other.KeyExists(u"\\Software"_s));
    EXPECT_EQ(readAll(file + u".damaged-2"_s), QByteArray("damaged again\n"));
    struct stat still = {};
    ASSERT_EQ(::stat(QFile::encodeName(aside).constData(), &still), 0);
    EXPECT_EQ(still.st_ino, before.st_ino);
}

INSTANTIATE_TEST_SUITE_P(
    Hives, HiveDamage,
    testing::Values(
        DamageCase { "NotAHive", [](const QString &f) { return writeAll(f, "something else\n"); } },
        DamageCase {
            "BadLine",
            [](const QString &f) { return writeAll(f, Header + "[A]\n\"x\"=dword:1\n"); } },
        DamageCase { "KeyOneLevelTooDeep",
                     [](const QString &f) {
                         return writeAll(f, Header + keyOfDepth(RegistryHive::MaxDepth + 1));
                     } },
        // Once a crash at every start after 18 s and 9 GB of memory.
        DamageCase { "KeyFiftyThousandLevelsDeep",
                     [](const QString &f) { return writeAll(f, Header + keyOfDepth(50000)); } },
        // Opening a pipe for reading waits for a writer: the start would hang.
        DamageCase { "Pipe",
                     [](const QString &f) {
                         return ::mkfifo(QFile::encodeName(f).constData(), 0600) == 0;
                     } }),
    CaseName());

// The deepest key the system allows is read, written back and found again, its names spelled
// as first written; a key written with every level holding a value keeps each one.
TEST(HiveDepth, DeepestKeyRoundTrips)
{
    TempRegistry registry;
    ASSERT_TRUE(registry.isValid());
    const QString file = TRegistry::hiveFile(HKEY_CURRENT_USER);
    QByteArray text = Header + keyOfDepth(RegistryHive::MaxDepth);
    text += "[K\\K]\n\"v\"=\"two\"\n";
    ASSERT_TRUE(writeAll(file, text));

    QStringList names(RegistryHive::MaxDepth, u"k"_s);
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(names.join(u'\\'), true));
    reg.WriteString(u"Deep"_s, u"yes"_s);
    EXPECT_FALSE(QFile::exists(file + u".damaged"_s));

    TRegistry other(HKEY_CURRENT_USER);
    ASSERT_TRUE(other.OpenKeyReadOnly(u"\\K\\K\\"_s + names.mid(2).join(u'\\')));
    EXPECT_EQ(other.CurrentPath(), names.join(u'\\'));
    EXPECT_EQ(other.ReadString(u"Deep"_s), u"yes"_s);
    ASSERT_TRUE(other.OpenKeyReadOnly(u"\\k\\k"_s));
    EXPECT_EQ(other.ReadString(u"V"_s), u"two"_s);
    EXPECT_EQ(other.GetKeyNames(), QStringList { u"k"_s });
    names.append(u"k"_s);
    EXPECT_FALSE(reg.OpenKey(u"\\"_s + names.join(u'\\'), true));
}

// A copy is a hive of its own: changing it leaves the original as it was.
TEST(HiveDepth, CopyIsIndependent)
{
    RegistryHive hive;
    RegistryHive::setValue(*hive.create(u"A\\B"_s), { u"v"_s, rdString, u"1"_s, 0 });
    RegistryHive copy = hive;
    RegistryHive::setValue(*copy.find(u"a\\b"_s), { u"v"_s, rdString, u"2"_s, 0 });
    copy.removeTree(u"A"_s);
    copy.create(u"C"_s);
    EXPECT_EQ(RegistryHive::findValue(*hive.find(u"A\\B"_s), u"v"_s)->text, u"1"_s);
    EXPECT_EQ(hive.subKeyNames(QString()), QStringList { u"A"_s });
    EXPECT_EQ(copy.subKeyNames(QString()), QStringList { u"C"_s });
    EXPECT_EQ(RegistryHive::path(*hive.find(u"a\\B"_s)), u"A\\B"_s);
}

} // namespace
