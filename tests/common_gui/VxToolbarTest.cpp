/*
 * Tests TToolbar's layout text and icon and text options, plus its loading and saving through
 * LoadForm and SaveForm with TVxConfig. It also tests the TImageList helpers that name, read and
 * attach action icons. TForm gives each toolbar test a main window frmMain with a bar tbSpk and
 * three actions found by object name. Layout settings therefore live under section "frmMain" with
 * keys "tbSpk.Actions", "tbSpk.IconOpt" and "tbSpk.TextOpt". TImagesDir points the shared
 * ImagesDir at a temporary folder of known icons and restores it on destruction, so image tests
 * read only files they wrote.
 */
#include "VxToolbar.h"

#include "TestLog.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxFormLayout.h"
#include "VxImageList.h"
#include "VxLog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QMainWindow>
#include <QPointer>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A main window with the actions a toolbar layout names.
struct TForm
{
    QMainWindow form;
    // Initialised after form, which is declared first, and parented to it, so the window deletes
    // the bar.
    TToolbar *tb = new TToolbar(&form);

    TForm()
    {
        form.setObjectName(u"frmMain"_s);
        tb->setObjectName(u"tbSpk"_s);
        for (const char *name : { "actFileOpen", "actSpchTTS", "actSpchStop" }) {
            // Text is the name without its "act" prefix. The actions are children of the window
            // but are never added to the bar, so the bar must find them by object name.
            auto *a = new QAction(QString::fromLatin1(name).mid(3), &form);
            a->setObjectName(QString::fromLatin1(name));
        }
        form.addToolBar(tb);
    }
};

struct TActionsCase
{
    // Layout handed to SetActions, and the text Actions() must return for it.
    const char *written;
    const char *read;
};

class ToolbarActions : public ::testing::TestWithParam<TActionsCase>
{
};

} // namespace

TEST_P(ToolbarActions, RoundTrip)
{
    TForm f;
    f.tb->SetActions(QString::fromUtf8(GetParam().written));
    EXPECT_EQ(f.tb->Actions(), QString::fromUtf8(GetParam().read));
}

// Unknown names and empty entries become "-" separators, e.g. "actNoSuchThing;actSpchStop" reads
// back "-;actSpchStop". Names match regardless of case and come back in the action's own case.
// Duplicates are kept, and spaces around an entry are trimmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarActions,
    ::testing::Values(TActionsCase { "actFileOpen;-;actSpchTTS", "actFileOpen;-;actSpchTTS" },
                      TActionsCase { "", "" }, TActionsCase { "-", "-" },
                      TActionsCase { "actFileOpen;;actSpchTTS", "actFileOpen;-;actSpchTTS" },
                      TActionsCase { "actNoSuchThing;actSpchStop", "-;actSpchStop" },
                      TActionsCase { "ACTFILEOPEN;actspchtts", "actFileOpen;actSpchTTS" },
                      TActionsCase { "actFileOpen;actFileOpen", "actFileOpen;actFileOpen" },
                      TActionsCase { " - ", "-" }));

TEST(Toolbar, RebuildKeepsFormActionsAndSizesSeparators)
{
    TForm f;
    // QPointer turns null if the action is deleted; after deferred deletes are flushed, it shows
    // clearing the bar left the window's action alive.
    QPointer<QAction> open = f.form.findChild<QAction *>(u"actFileOpen"_s);
    f.tb->SetActions(u"actFileOpen;-;actSpchTTS"_s);
    f.tb->SetActions(QString());
    EXPECT_EQ(f.tb->actions().size(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(open.isNull());
    f.tb->SetActions(u"-"_s);
    ASSERT_EQ(f.tb->actions().size(), 1);
    EXPECT_TRUE(f.tb->actions()[0]->isSeparator());
    // A separator gets a widget 8 pixels wide.
    EXPECT_EQ(f.tb->widgetForAction(f.tb->actions()[0])->width(), 8);
    f.tb->SetActions(u"actFileOpen"_s);
    ASSERT_NE(f.tb->Button(0), nullptr);
    // The button shows the window's own action, not a copy.
    EXPECT_EQ(f.tb->Button(0)->defaultAction(), open.data());
}

// A stored layout of more entries than any bar has room for (a file edited by hand or by
// another program) is cut to the bound, logged, and saved back so; a layout at the bound is
// kept whole.
TEST(Toolbar, OverlongLayoutIsCutAndLogged)
{
    QTemporaryDir dir;
    // The log goes to the temporary folder so the cut message can be read back after CloseLog.
    ASSERT_TRUE(OpenLog(dir.filePath(u"log.txt"_s)));
    TForm f;
    // Exactly MaxEntries entries, all duplicates of one name, come back whole.
    QStringList atBound(TToolbar::MaxEntries, u"actSpchTTS"_s);
    f.tb->SetActions(atBound.join(u';'));
    EXPECT_EQ(f.tb->Actions(), atBound.join(u';'));

    TVxConfig cfg(QString {});
    QStringList unknown;
    // 100000 unknown names each become a separator; loading keeps MaxEntries of them, and saving
    // writes MaxEntries separators. The log names 1000 as the count used, so that number and
    // MaxEntries must agree for both checks to pass.
    for (int i = 0; i < 100000; ++i)
        unknown.append(u"actUnknown%1"_s.arg(i));
    cfg.WriteString(u"frmMain"_s, u"tbSpk.Actions"_s, unknown.join(u';'));
    LoadForm(cfg, f.form);
    EXPECT_EQ(f.tb->actions().size(), TToolbar::MaxEntries);
    SaveForm(cfg, f.form);
    EXPECT_EQ(cfg.ReadString(u"frmMain"_s, u"tbSpk.Actions"_s, {}),
              QStringList(TToolbar::MaxEntries, u"-"_s).join(u';'));
    CloseLog();
    EXPECT_TRUE(
        readLogText(dir.filePath(u"log.txt"_s))
            .contains(u"Toolbar tbSpk: 100000 entries in its layout, the first 1000 are used"_s));
}

// The bar sits on a plain widget, yet actSpchTTS still resolves from the TForm window, while
// actNone becomes a separator.
TEST(Toolbar, FloatingBarUsesMainWindowActions)
{
    TForm main;
    QWidget mini;
    auto *tb = new TToolbar(&mini);
    tb->SetActions(u"actSpchTTS;actNone"_s);
    EXPECT_EQ(tb->Actions(), u"actSpchTTS;-"_s);
}

TEST(Toolbar, IconAndTextOptions)
{
    TForm f;
    TImageList large(32, 32);
    TImageList small(16, 16);
    f.tb->SetActions(u"actFileOpen;actSpchTTS"_s);
    // Before InitCustomization, the icon option does not change: IconOpt stays ioLarge and
    // Images() is null.
    f.tb->SetIconOpt(TToolbar::ioSmall);
    EXPECT_EQ(f.tb->IconOpt(), TToolbar::ioLarge);
    EXPECT_EQ(f.tb->Images(), nullptr);
    f.tb->InitCustomization(&large, &small);
    // InitCustomization records the layout current at that moment as DefaultActions.
    EXPECT_EQ(f.tb->DefaultActions, u"actFileOpen;actSpchTTS"_s);
    f.tb->SetIconOpt(TToolbar::ioSmall);
    EXPECT_EQ(f.tb->IconOpt(), TToolbar::ioSmall);
    EXPECT_EQ(f.tb->Button(0)->iconSize(), QSize(16, 16));
    f.tb->SetIconOpt(TToolbar::ioLarge);
    EXPECT_EQ(f.tb->Button(1)->iconSize(), QSize(32, 32));
    for (auto opt : { TToolbar::toTop, TToolbar::toRight, TToolbar::toNone }) {
        f.tb->SetTextOpt(opt);
        EXPECT_EQ(f.tb->TextOpt(), opt);
    }
    // The loop ends on toNone, which leaves buttons showing icons only.
    EXPECT_EQ(f.tb->Button(0)->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST(Toolbar, LayoutKeysApplyThroughFormLayout)
{
    TForm f;
    TImageList large(32, 32);
    TImageList small(16, 16);
    f.tb->SetActions(u"actFileOpen;-;actSpchTTS"_s);
    f.tb->InitCustomization(&large, &small);
    TVxConfig cfg(QString {});
    cfg.WriteString(u"frmMain"_s, u"tbSpk.Actions"_s, u"actSpchStop;actFileOpen"_s);
    // Stored numbers map to options: IconOpt "1" reads as ioSmall, TextOpt "2" as toNone, and
    // toRight is saved as "1".
    cfg.WriteString(u"frmMain"_s, u"tbSpk.IconOpt"_s, u"1"_s);
    cfg.WriteString(u"frmMain"_s, u"tbSpk.TextOpt"_s, u"2"_s);
    LoadForm(cfg, f.form);
    EXPECT_EQ(f.tb->Actions(), u"actSpchStop;actFileOpen"_s);
    EXPECT_EQ(f.tb->IconOpt(), TToolbar::ioSmall);
    EXPECT_EQ(f.tb->TextOpt(), TToolbar::toNone);
    // DefaultActions keeps the layout from InitCustomization, not the one loaded from the
    // settings.
    EXPECT_EQ(f.tb->DefaultActions, u"actFileOpen;-;actSpchTTS"_s);
    f.tb->SetTextOpt(TToolbar::toRight);
    SaveForm(cfg, f.form);
    EXPECT_EQ(cfg.ReadString(u"frmMain"_s, u"tbSpk.TextOpt"_s, {}), u"1"_s);
}

TEST(ImageList, ActionIconFileNames)
{
    // The size is padded to two digits ("08") and the act part of the name is dropped;
    // "actImpactAct" shows more than the leading prefix is removed, giving "Imp".
    EXPECT_EQ(ActionIconFileName(u"/i/"_s, 16, u"actFileOpen"_s), u"/i/16_FileOpen.ico"_s);
    EXPECT_EQ(ActionIconFileName(u"/i/"_s, 32, u"actFileOpen"_s), u"/i/32_FileOpen.ico"_s);
    EXPECT_EQ(ActionIconFileName(u"/i/"_s, 8, u"actSpchTTS"_s), u"/i/08_SpchTTS.ico"_s);
    EXPECT_EQ(ActionIconFileName(u"/i/"_s, 16, u"actImpactAct"_s), u"/i/16_Imp.ico"_s);
}

TEST(ImageList, ListFileNames)
{
    // Text after // is dropped, names are trimmed, blank and comment-only lines are skipped, and
    // both CRLF and LF end a line.
    EXPECT_EQ(IconListNames(u"a.ico // first\r\n\r\n   // only a comment\n  b.ico  "_s),
              (QStringList { u"a.ico"_s, u"b.ico"_s }));
}

namespace {

// A program folder's Images/ with two real icons of different colours and dummy.ico.
struct TImagesDir
{
    QTemporaryDir tmp;
    // Initialised before the constructor body changes ImagesDir, so it holds the value to put
    // back.
    QString oldImagesDir = ImagesDir;

    TImagesDir()
    {
        ImagesDir = tmp.path() + u"/"_s;
        Write(u"16_FileOpen.ico"_s, Qt::red);
        Write(u"16_SpchStop.ico"_s, Qt::green);
        Write(u"dummy.ico"_s, Qt::blue);
        // This file holds bytes that are not an icon, so reading it fails.
        QFile bad(ImagesDir + u"16_SpchTTS.ico"_s);
        EXPECT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not an icon");
    }
    ~TImagesDir() { ImagesDir = oldImagesDir; }
    // Copying is removed so only one object restores ImagesDir.
    TImagesDir(const TImagesDir &) = delete;
    TImagesDir &operator=(const TImagesDir &) = delete;

    void Write(const QString &Name, QColor Color) const
    {
        // A uniform fill lets the centre pixel tell which file an image came from.
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Color);
        QImageWriter w(ImagesDir + Name, "ico");
        EXPECT_TRUE(w.write(img)) << w.errorString().toStdString();
    }
};

// Pixel (8, 8) is the middle of a 16x16 image.
QColor Centre(const TImageList &List, int Index)
{
    return List.Image(Index).toImage().pixelColor(8, 8);
}

} // namespace

TEST(ImageList, MissingOrBrokenIconTakesDummyInItsPlace)
{
    TImagesDir dir;
    TForm f;
    QList<QAction *> acts;
    for (const QString &name : { u"actFileOpen"_s, u"actSpchTTS"_s, u"actSpchStop"_s })
        acts << f.form.findChild<QAction *>(name);
    auto *missing = new QAction(&f.form);
    missing->setObjectName(u"actNoIcon"_s);
    TImageList list(16, 16);
    // One slot per action, in order: an action with no icon file and one with an unreadable file
    // both get dummy.ico.
    LoadActionIcons(
        list, ImagesDir,
        { acts[0], missing, acts[1], acts[2] }); // FileOpen, none, SpchTTS (broken), SpchStop
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(Centre(list, 0), QColor(Qt::red));
    EXPECT_EQ(Centre(list, 1), QColor(Qt::blue));
    EXPECT_EQ(Centre(list, 2), QColor(Qt::blue));
    EXPECT_EQ(Centre(list, 3), QColor(Qt::green));

    // With dummy.ico gone, the list is rebuilt to two entries and the action with no icon still
    // holds index 0, so SpchStop stays at index 1.
    QFile::remove(ImagesDir + u"dummy.ico"_s);
    LoadActionIcons(list, ImagesDir, { missing, acts[2] });
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Centre(list, 1), QColor(Qt::green));
}

// Images are read when first shown: a broken file is logged once, then; an action's icon keeps
// the images of its lists when the lists are cleared or go before it is drawn.
TEST(ImageList, IconsAreReadWhenShownAndOutliveTheirLists)
{
    TImagesDir dir;
    QTemporaryDir logDir;
    const QString logFile = logDir.filePath(u"log.txt"_s);
    ASSERT_TRUE(OpenLog(logFile));
    TForm f;
    QAction *open = f.form.findChild<QAction *>(u"actFileOpen"_s);
    QAction *tts = f.form.findChild<QAction *>(u"actSpchTTS"_s);
    {
        TImageList small(16, 16);
        TImageList large(32, 32);
        // Reading is deferred: after SetActionIcons the log has no error yet. Two reads of index 1
        // then give one log line for the broken file.
        LoadActionIcons(small, ImagesDir, { open, tts });
        SetActionIcons({ open, tts }, small, large);
        EXPECT_FALSE(readLogText(logFile).contains(u"ImageListAddIcon"_s));
        EXPECT_EQ(Centre(small, 1), QColor(Qt::blue));
        EXPECT_EQ(Centre(small, 1), QColor(Qt::blue));
        // The lists are cleared and then destroyed before the icons are drawn below.
        small.Clear();
        EXPECT_EQ(small.Count(), 0);
    }
    CloseLog();
    EXPECT_EQ(readLogText(logFile).count(u"ImageListAddIcon: "_s + ImagesDir + u"16_SpchTTS.ico"_s),
              1);
    for (const auto &[action, colour] :
         { std::pair { open, QColor(Qt::red) }, std::pair { tts, QColor(Qt::blue) } }) {
        const QIcon icon = action->icon();
        EXPECT_FALSE(icon.isNull());
        // Only 16x16 is available because nothing was loaded into the large list.
        EXPECT_EQ(icon.availableSizes(), QList<QSize> { QSize(16, 16) });
        EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), colour);
        EXPECT_LT(icon.pixmap(16, 16, QIcon::Disabled).toImage().pixelColor(8, 8).alpha(), 255);
    }
}

TEST(ImageList, ActionsGetBothSizesAndABlendedDisabledForm)
{
    TImageList small(16, 16);
    TImageList large(32, 32);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    small.Add(red);
    large.Add(red);
    QAction action;
    // Both lists hold an image, so the icon gets both sizes. Its disabled form keeps the colour
    // channels but lowers alpha.
    SetActionIcons({ &action }, small, large);
    const QIcon icon = action.icon();
    EXPECT_EQ(icon.availableSizes(), (QList<QSize> { QSize(16, 16), QSize(32, 32) }));
    const QColor disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage().pixelColor(8, 8);
    EXPECT_EQ(disabled.red(), 255);
    EXPECT_EQ(disabled.green(), 0);
    EXPECT_LT(disabled.alpha(), 255);
}

TEST(ImageList, ListFileLoadsRelativeToImagesDir)
{
    TImagesDir dir;
    QFile txt(ImagesDir + u"misc.txt"_s);
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    // Three bytes come before the first name, and the second name is in lower case; both files
    // must still load.
    txt.write("\xEF\xBB\xBF"
              "16_FileOpen.ico // red\r\n\r\n// comment\r\n16_spchstop.ico\r\n");
    txt.close();
    TImageList list(16, 16);
    list.Add(QPixmap(16, 16));
    // A missing list file leaves the list as it was, with one entry.
    VxLoadIcons(list, ImagesDir + u"nothere.txt"_s);
    EXPECT_EQ(list.Count(), 1);
    VxLoadIcons(list, ImagesDir + u"misc.txt"_s);
    // Loading an existing list file replaced the earlier entry: there are two entries with red
    // first, not three.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Centre(list, 0), QColor(Qt::red));
    EXPECT_EQ(Centre(list, 1), QColor(Qt::green));
}

TEST(ImageList, ShippedIconsLoad)
{
    // ORV_TEST_DATA_DIR comes from the build; the counts fix how many entries misc.txt and
    // band.txt list.
    const QString images = QStringLiteral(ORV_TEST_DATA_DIR "../../data/Images/");
    const QString old = ImagesDir;
    ImagesDir = images;
    TImageList misc(16, 16);
    VxLoadIcons(misc, images + u"misc.txt"_s);
    EXPECT_EQ(misc.Count(), 6);
    TImageList band(16, 16);
    VxLoadIcons(band, images + u"band.txt"_s);
    EXPECT_EQ(band.Count(), 8);
    ImagesDir = old;
    // Every shipped icon is a real picture (a broken one would show dummy.ico).
    const QStringList files = QDir(images).entryList({ u"*.ico"_s }, QDir::Files);
    EXPECT_GT(files.size(), 150);
    for (const QString &name : files) {
        const QImage img(images + name);
        EXPECT_FALSE(img.isNull()) << name.toStdString();
        // Files starting "32_" and app.ico must be 32 pixels wide; every other .ico must be 16.
        const int size = name.startsWith(u"32_"_s) ? 32 : (name == u"app.ico"_s ? 32 : 16);
        EXPECT_EQ(img.width(), size) << name.toStdString();
    }
}
