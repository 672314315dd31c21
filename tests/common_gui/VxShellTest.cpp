/*
 * Tests ShellOpen, ShowHtmlHelp, HelpPageFor and EnableChildControls, with a temporary folder set
 * as AppDir. The fixture routes file, https and mailto URLs to a recorder in place of the
 * desktop's handlers. Each test can then check which URL, if any, would have been opened, and
 * nothing is launched. TearDown removes those routes again. For documents, folders and addresses,
 * ShellOpen's result must agree with whether a URL was recorded. A program started from the
 * program folder runs directly and leaves the recorder empty.
 */
#include "VxShell.h"

#include "ScopedValue.h"
#include "VxApp.h"
#include "VxLog.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Stands in for the desktop's handlers: records what would have been opened.
class UrlRecorder final : public QObject
{
    Q_OBJECT

public:
    // URLs in the order they were handed over; each case clears it, so first() belongs to the
    // current call.
    QList<QUrl> opened;

public Q_SLOTS:
    // setUrlHandler names this slot by the string "open", so it must be a real slot; Q_OBJECT and
    // the moc include at the end of the file make it one.
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

// ASSERT_TRUE in a void helper only returns from the helper, so a failed open marks the test
// failed but the caller carries on. With executable set, the owner execute bit is added to the
// file's current permissions.
void writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

class ShellOpenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const QString &scheme : { u"file"_s, u"https"_s, u"mailto"_s })
            QDesktopServices::setUrlHandler(scheme, &m_recorder, "open");
    }
    void TearDown() override
    {
        for (const QString &scheme : { u"file"_s, u"https"_s, u"mailto"_s })
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Declared before m_appDir, so the folder exists when m_appDir is built from its path.
    QTemporaryDir m_dir;
    UrlRecorder m_recorder;
    // The trailing slash lets tests build program-folder paths as AppDir plus a bare file name.
    ScopedValue<QString> m_appDir { AppDir, m_dir.path() + u'/' };
};

TEST_F(ShellOpenTest, OpensDocumentsFoldersAndAddressesButNoPrograms)
{
    writeFile(path(u"doc.txt"_s), "text");
    writeFile(path(u"tool"_s),
              "\x7f"
              "ELF",
              true);
    writeFile(path(u"run.sh"_s), "#!/bin/sh\necho hi\n");
    writeFile(path(u"app.desktop"_s), "[Desktop Entry]\nType=Application\nExec=xterm\n");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"Output"_s));

    struct Case
    {
        QString target;
        QString opened;
    };
    // An empty opened value means ShellOpen must return false and record nothing. For example,
    // path("tool") is refused, and so is the file URL naming the same program. A missing file and
    // the relative name "doc.txt" are refused too.
    const QList<Case> cases {
        { path(u"doc.txt"_s), QUrl::fromLocalFile(path(u"doc.txt"_s)).toString() },
        { path(u"Output"_s), QUrl::fromLocalFile(path(u"Output"_s)).toString() },
        { u"https://example.org/page?a=1"_s, u"https://example.org/page?a=1"_s },
        { u"mailto:someone@example.org"_s, u"mailto:someone@example.org"_s },
        { path(u"tool"_s), QString() },
        { path(u"run.sh"_s), QString() },
        { path(u"app.desktop"_s), QString() },
        { QUrl::fromLocalFile(path(u"tool"_s)).toString(), QString() },
        { path(u"missing.txt"_s), QString() },
        { u"doc.txt"_s, QString() },
        { u"javascript:alert(1)"_s, QString() },
    };
    for (const Case &c : cases) {
        // Clearing first keeps a URL left by the previous case from being read as this case's
        // result.
        m_recorder.opened.clear();
        EXPECT_EQ(ShellOpen(c.target, u"Open"_s, SW_SHOWMAXIMIZED), !c.opened.isEmpty())
            << qPrintable(c.target);
        EXPECT_EQ(m_recorder.opened.isEmpty() ? QString() : m_recorder.opened.first().toString(),
                  c.opened)
            << qPrintable(c.target);
    }
}

// The same script is written under two names; only the one named like the program in AppDir may be
// started.
TEST_F(ShellOpenTest, StartsOnlyOurOwnProgramsFromTheProgramFolder)
{
    const QByteArray script = "#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n";
    writeFile(path(u"orvdesk"_s), script, true);
    writeFile(path(u"other"_s), script, true);
    EXPECT_FALSE(ShellOpen(path(u"other"_s)));
    // The request names orvdesk.exe but the file on disk has no extension, so ShellOpen must map
    // that name onto the file in AppDir.
    ASSERT_TRUE(ShellOpen(AppDir + u"orvdesk.exe"_s, u"Open"_s, SW_SHOWNORMAL));
    // The script runs in its own process, so a local event loop polls every 10 ms for its marker.
    // It quits when the marker appears or after the 10 s single shot, so a failure cannot hang the
    // test.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (QFile::exists(path(u"marker"_s)))
            loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    poll.start(10);
    loop.exec();
    EXPECT_TRUE(QFile::exists(path(u"marker"_s)));
    // The program was started directly, not handed to a URL handler.
    EXPECT_TRUE(m_recorder.opened.isEmpty());
}

TEST_F(ShellOpenTest, HelpFileNamesOpenTheirPages)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"help/howto"_s));
    writeFile(path(u"help/index.html"_s), "<p>help</p>");
    writeFile(path(u"help/howto/listen-to-pdf.html"_s), "<p>pdf</p>");
    // "help.chm::/howto/listen-to-pdf.html" maps to help/howto/listen-to-pdf.html under AppDir,
    // and a bare help.chm maps to help/index.html; the recorder keeps them in call order.
    EXPECT_TRUE(ShowHtmlHelp(AppDir + u"help.chm::/howto/listen-to-pdf.html"_s));
    EXPECT_TRUE(ShellOpen(AppDir + u"help.chm"_s, u"Open"_s, SW_SHOWMAXIMIZED));
    EXPECT_EQ(m_recorder.opened,
              (QList<QUrl> { QUrl::fromLocalFile(path(u"help/howto/listen-to-pdf.html"_s)),
                             QUrl::fromLocalFile(path(u"help/index.html"_s)) }));
    // Paths without the help-file form come back unchanged; "help.chm::" with no page gives
    // index.html in a help folder beside it.
    EXPECT_EQ(HelpPageFor(u"/p/doc.txt"_s), u"/p/doc.txt"_s);
    EXPECT_EQ(HelpPageFor(u"/p/help.chm::"_s), u"/p/help/index.html"_s);
}

// The panel itself stays enabled while its descendants are disabled. The listed button and
// everything under it are left alone. A second call with no list re-enables every descendant,
// including the one disabled by hand.
TEST(EnableChildControls, SkipsListedControlsAndTheirChildren)
{
    QWidget panel;
    auto *inner = new QWidget(&panel);
    auto *deep = new QPushButton(inner);
    auto *button = new QPushButton(&panel);
    auto *buttonChild = new QWidget(button);
    // Disabled by hand first, so a false state afterwards shows the skipped subtree was left as it
    // was.
    buttonChild->setEnabled(false);
    EnableChildControls(&panel, false, { button });
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_FALSE(deep->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(buttonChild->isEnabled());
    EnableChildControls(&panel, true);
    EXPECT_TRUE(deep->isEnabled());
    EXPECT_TRUE(buttonChild->isEnabled());
}

} // namespace

#include "VxShellTest.moc"
