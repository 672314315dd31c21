#include "VxConfigWrite.h"

#include "FileBytes.h"
#include "FileLock.h"
#include "VxApp.h"
#include "WhenModal.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The program's own store in a folder of its own, as at the end of a session.
class ConfigWrite : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(writeFileBytes(m_dir.filePath(u"config.def"_s), "[Speed]\r\nv=1\r\n"));
    }

    void TearDown() override { FinalizeCommonLibrary(false); }

    void Start()
    {
        QString error;
        ASSERT_TRUE(InitCommonLibrary(m_dir.path(), &error)) << error.toStdString();
        AppConfig->SetInt(u"v"_s, 9, u"Speed"_s);
    }

    // Answers the next message with Button, keeping its text.
    void Answer(QMessageBox::StandardButton Button, const std::function<void()> &First = {})
    {
        whenModal<QMessageBox>(
            [this, Button, First](QMessageBox *box) {
                m_told = box->text();
                if (First)
                    First();
                box->button(Button)->click();
            },
            &m_owner);
    }

    [[nodiscard]] QString Ini() const { return m_dir.filePath(u"config.ini"_s); }

    QTemporaryDir m_dir;
    QObject m_owner;
    QString m_told;
};

} // namespace

// A lock that a live program keeps: the user is told why after the wait and may try again,
// which writes the settings once the lock is free.
TEST_F(ConfigWrite, HeldLockIsToldAndRetried)
{
    Start();
    orv::system::FileLock holder;
    ASSERT_TRUE(holder.take(Ini() + u".lock"_s, std::chrono::milliseconds(0)));
    Answer(QMessageBox::Retry, [&holder] { holder.release(); });
    EXPECT_TRUE(WriteAppConfig());
    EXPECT_TRUE(m_told.contains(u"config.ini.lock"_s)) << m_told.toStdString();
    EXPECT_TRUE(readFileBytes(Ini()).contains("v=9"));
}

// A link under the name is never written through: the user is told, may let the settings go,
// and the store still holds them.
TEST_F(ConfigWrite, LinkIsToldAndLeftAlone)
{
    const QString other = m_dir.filePath(u"elsewhere.ini"_s);
    ASSERT_TRUE(writeFileBytes(other, "theirs"));
    ASSERT_TRUE(QFile::link(other, Ini()));
    Start();
    Answer(QMessageBox::Cancel);
    EXPECT_FALSE(WriteAppConfig());
    EXPECT_TRUE(m_told.contains(u"symbolic link"_s)) << m_told.toStdString();
    EXPECT_EQ(readFileBytes(other), QByteArray("theirs"));
    EXPECT_EQ(AppConfig->GetInt(u"v"_s, 0, u"Speed"_s), 9);
}
