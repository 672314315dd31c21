#include "BandLibrary.h"
#include "FileBytes.h"
#include "Registry.h"
#include "TempRegistry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;
using namespace orv::com;
using namespace orv::registry;

namespace {

const QString ClassKey = u"\\CLSID\\{CFE40ED8-564E-4693-A9D9-80DB70C8E460}"_s;
const QString CategoriesEnum
    = u"\\Component Categories\\{00021492-0000-0000-C000-000000000046}\\Enum"_s;
const QString ToolbarKey = u"\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"_s;

// Every key below `key` (itself included) with its values, as "key|value=data" lines.
std::map<QString, QString> Dump(HKEY root, const QString &key)
{
    std::map<QString, QString> entries;
    TRegistry reg(root, KEY_READ);
    if (!reg.OpenKeyReadOnly(key))
        return entries;
    entries[key] = QString();
    for (const QString &name : reg.GetValueNames())
        entries[key + u'|' + name] = reg.ReadString(name);
    for (const QString &child : reg.GetKeyNames())
        entries.merge(Dump(root, (key.endsWith(u'\\') ? key : key + u'\\') + child));
    return entries;
}

} // namespace

// A band library in a program folder whose path holds a space, as "Program Files" does.
class BandRegistrationTest : public TempRegistryTest
{
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkdir(u"Orvanta Band"_s));
        m_library = std::make_unique<BandLibrary>(m_folder.filePath(u"Orvanta Band"_s));
        ASSERT_TRUE(m_library->IsLoaded()) << BandLibrary::Error().toStdString();
    }

    [[nodiscard]] std::map<QString, QString> Registered() const
    {
        return {
            { ClassKey, QString() },
            { ClassKey + u"|"_s, u"&Orvanta"_s },
            { ClassKey + u"\\InprocServer32"_s, QString() },
            { ClassKey + u"\\InprocServer32|"_s, m_library->Path() },
            { ClassKey + u"\\InprocServer32|ThreadingModel"_s, u"Apartment"_s },
            { ClassKey + u"\\Implemented Categories"_s, QString() },
            { ClassKey + u"\\Implemented Categories\\{00021492-0000-0000-C000-000000000046}"_s,
              QString() },
        };
    }

    QTemporaryDir m_folder;
    std::unique_ptr<BandLibrary> m_library;
};

// Registering twice leaves the one set of entries the browser looks for, with the library's
// full path as it is (a path with a space needs no other form here).
TEST_F(BandRegistrationTest, RegistersOneSetOfEntries)
{
    ASSERT_EQ(m_library->RegisterServer()(), S_OK);
    ASSERT_EQ(m_library->RegisterServer()(), S_OK);

    std::map<QString, QString> classes = Dump(HKEY_CLASSES_ROOT, ClassKey);
    // The registry names keys in the case they were first made with.
    std::map<QString, QString> folded;
    for (const auto &[key, data] : classes)
        folded[key.toLower()] = data;
    std::map<QString, QString> expected;
    for (const auto &[key, data] : Registered())
        expected[key.toLower()] = data;
    EXPECT_EQ(folded, expected);
    TRegistry root(HKEY_CLASSES_ROOT, KEY_READ);
    ASSERT_TRUE(root.OpenKeyReadOnly(u"\\"_s));
    EXPECT_EQ(root.GetKeyNames(), QStringList { u"CLSID"_s }) << "no other class names";

    const std::map<QString, QString> toolbar {
        { ToolbarKey, QString() },
        { ToolbarKey + u"|{CFE40ED8-564E-4693-A9D9-80DB70C8E460}"_s, QString() },
    };
    std::map<QString, QString> machine = Dump(HKEY_LOCAL_MACHINE, ToolbarKey);
    EXPECT_EQ(machine, toolbar);
}

// Unregistering takes away what registering wrote and nothing more: the shared list of desk
// band classes and other toolbars stay. Unregistering what is not registered succeeds.
TEST_F(BandRegistrationTest, UnregistersOnlyWhatItWrote)
{
    TRegistry classes(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(classes.OpenKey(CategoriesEnum, true));
    classes.WriteString(u"Implementor 0"_s, u"{11111111-2222-3333-4444-555555555555}"_s);
    ASSERT_TRUE(classes.OpenKey(u"\\CLSID\\{11111111-2222-3333-4444-555555555555}"_s, true));
    classes.WriteString(QString(), u"Another band"_s);
    TRegistry machine(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey(ToolbarKey, true));
    machine.WriteString(u"{11111111-2222-3333-4444-555555555555}"_s, QString());
    const std::map<QString, QString> before = Dump(HKEY_CLASSES_ROOT, u"\\"_s);
    const std::map<QString, QString> machineBefore = Dump(HKEY_LOCAL_MACHINE, u"\\"_s);
    ASSERT_EQ(before.count(CategoriesEnum + u"|Implementor 0"_s), 1u);
    ASSERT_EQ(machineBefore.count(ToolbarKey + u"|{11111111-2222-3333-4444-555555555555}"_s), 1u);

    ASSERT_EQ(m_library->RegisterServer()(), S_OK);
    ASSERT_EQ(m_library->UnregisterServer()(), S_OK);
    EXPECT_EQ(Dump(HKEY_CLASSES_ROOT, u"\\"_s), before);
    EXPECT_EQ(Dump(HKEY_LOCAL_MACHINE, u"\\"_s), machineBefore);
    EXPECT_EQ(m_library->UnregisterServer()(), S_OK);
}

TEST_F(BandRegistrationTest, FailsWhenTheClassesCannotBeWritten)
{
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    ScopedEnv root("ORV_REGISTRY_ROOT", (notAFolder.fileName() + u"/registry"_s).toUtf8());
    EXPECT_EQ(m_library->RegisterServer()(), E_FAIL);
    EXPECT_EQ(m_library->UnregisterServer()(), S_OK);
    const QByteArray log = readFileBytes(m_folder.filePath(u"Orvanta Band/orvband.log"_s));
    EXPECT_TRUE(log.contains(Utf16LeBytes(u"EXCEPTION| Cannot create the key"_s)))
        << "the band's log says why";
}

// The library shows its host the four entry points and nothing of its own code.
TEST(BandExportsTest, ExportsOnlyItsFourEntryPoints)
{
    QProcess nm;
    nm.start(u"nm"_s,
             { u"-D"_s, u"--defined-only"_s, u"--format=just-symbols"_s,
               QStringLiteral(ORV_BAND_LIBRARY) });
    if (!nm.waitForFinished(60000) || nm.exitCode() != 0)
        GTEST_SKIP() << "nm is not available";
    QStringList symbols
        = QString::fromLatin1(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    symbols.sort();
    EXPECT_EQ(symbols,
              (QStringList { u"DllCanUnloadNow"_s, u"DllGetClassObject"_s, u"DllRegisterServer"_s,
                             u"DllUnregisterServer"_s }));
}
