#include "BandLibrary.h"
#include "FileBytes.h"
#include "TempRegistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orv::com;

// The band runs in the program folder it was loaded from, beside the desktop program: it
// starts its settings there (a fresh folder from config.def) and logs to its own orvband.log,
// never touching the desktop program's log.txt. Its settings are written when it is unloaded.
TEST(BandModuleTest, RunsInItsFolderBesideTheDesktopProgram)
{
    TempRegistry registry;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString deskLog = folder.filePath(u"log.txt"_s);
    const QByteArray bom("\xFF\xFE", 2);
    const QByteArray deskLogBytes = bom + Utf16LeBytes(u"Log\r\n"_s);
    ASSERT_TRUE(writeFileBytes(deskLog, deskLogBytes));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_SOURCE_DIR "data/config.def"),
                            folder.filePath(u"config.def"_s)));

    BandLibrary library(folder.path());
    ASSERT_TRUE(library.IsLoaded()) << BandLibrary::Error().toStdString();
    EXPECT_EQ(library.CanUnloadNow()(), S_OK);
    const QByteArray bandLog = readFileBytes(folder.filePath(u"orvband.log"_s));
    ASSERT_GT(bandLog.size(), 2);
    EXPECT_TRUE(bandLog.startsWith(QByteArray(bom + Utf16LeBytes(u"Log for Orvanta"_s))));
    EXPECT_EQ(readFileBytes(deskLog), deskLogBytes);

    library.Unload();
    EXPECT_EQ(readFileBytes(deskLog), deskLogBytes);
    EXPECT_TRUE(readFileBytes(folder.filePath(u"config.ini"_s)).contains("[frmOptions]"));
}
