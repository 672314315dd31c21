#include "OptionPages.h"
#include "Registry.h"
#include "ScopedValue.h"
#include "TempRegistry.h"
#include "VxApp.h"
#include "WhenModal.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orv::registry;

namespace {

bool BandListed()
{
    TRegistry machine(HKEY_LOCAL_MACHINE, KEY_READ);
    return machine.OpenKeyReadOnly(u"\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"_s)
        && machine.ValueExists(u"{CFE40ED8-564E-4693-A9D9-80DB70C8E460}"_s);
}

} // namespace

// The Misc page's Install and Uninstall buttons run the program folder's orvregsvr on its
// orvband.so, and say what really happened.
class IEToolbarTest : public TempRegistryTest
{
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
    }
    // The program folder with those of the real programs named.
    void Ship(const QStringList &files)
    {
        for (const QString &file : files)
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BIN_DIR) + file, m_folder.filePath(file)));
    }
    // Clicks the button and answers the message it shows; the message's text.
    QString Click(QPushButton *button)
    {
        QString said;
        whenModal<QMessageBox>(
            [&said](QMessageBox *box) {
                said = box->text();
                box->accept();
            },
            &m_page);
        button->click();
        return said;
    }

    QTemporaryDir m_folder;
    ScopedValue<QString> m_appDir { AppDir, m_folder.path() + u'/' };
    TMiscPage m_page { nullptr };
};

TEST_F(IEToolbarTest, InstallsAndUninstallsTheBand)
{
    Ship({ u"orvregsvr"_s, u"orvband.so"_s });
    ASSERT_TRUE(m_page.btnInstIETb->isEnabled());
    EXPECT_EQ(Click(m_page.btnInstIETb), u"Toolbar for Internet Explorer installed!"_s);
    EXPECT_TRUE(BandListed());
    EXPECT_EQ(Click(m_page.btnUninstIETb), u"Toolbar for Internet Explorer uninstalled!"_s);
    EXPECT_FALSE(BandListed());
}

// A registration that fails is told as a failure, with the reason, never as done.
TEST_F(IEToolbarTest, ReportsWhyItFailed)
{
    struct Case
    {
        QStringList shipped;
        QString reason;
    };
    for (const Case &c :
         { Case { { u"orvregsvr"_s }, u"failed to load"_s }, Case { {}, u"orvregsvr"_s } }) {
        SCOPED_TRACE(c.reason.toStdString());
        for (const QString &file : QDir(m_folder.path()).entryList(QDir::Files))
            QFile::remove(m_folder.filePath(file));
        Ship(c.shipped);
        const QString said = Click(m_page.btnInstIETb);
        EXPECT_TRUE(said.startsWith(u"Cannot install the toolbar for Internet Explorer"_s))
            << said.toStdString();
        EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
        EXPECT_FALSE(BandListed());
    }
}
