/*
 * Checks the link label, spin edit and folder edit through their static helpers, simulated clicks,
 * keys and hover events, and the placement of their parts.
 */
#include "VxDirEdit.h"
#include "VxLinkLabel.h"
#include "VxSpinEdit.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// LinkTarget turns text into a single URL. Blank or whitespace text gives an empty one, full
// addresses and mailto stay as given, and a bare www name becomes the host. Shell-like text after
// the host stays inside the URL, with scheme http and host x.
TEST(LinkLabel, TargetIsOneAddressNeverACommand)
{
    EXPECT_TRUE(TVxLinkLabel::LinkTarget(QString()).isEmpty());
    EXPECT_TRUE(TVxLinkLabel::LinkTarget(u"  \t "_s).isEmpty());
    EXPECT_EQ(TVxLinkLabel::LinkTarget(u"https://example.org/a?b=1"_s),
              QUrl(u"https://example.org/a?b=1"_s));
    EXPECT_EQ(TVxLinkLabel::LinkTarget(u"mailto:someone@example.org"_s).scheme(), u"mailto"_s);
    EXPECT_EQ(TVxLinkLabel::LinkTarget(u"www.example.org"_s).host(), u"www.example.org"_s);
    const QUrl evil = TVxLinkLabel::LinkTarget(u"http://x/;rm -rf ~ &"_s);
    EXPECT_EQ(evil.scheme(), u"http"_s);
    EXPECT_EQ(evil.host(), u"x"_s);
}

// A blank URL still emits OnClick. Hovering turns the text red, and leaving restores the colour
// last set rather than the default blue.
TEST(LinkLabel, BlankUrlOnlyClicksAndHoverColourReturns)
{
    TVxLinkLabel lbl(u"Home page"_s);
    lbl.resize(100, 20);
    lbl.show();
    EXPECT_TRUE(lbl.font().underline());
    EXPECT_EQ(lbl.FontColor(), QColor(Qt::blue));
    lbl.SetFontColor(Qt::darkGreen);
    QSignalSpy clicks(&lbl, &TVxLinkLabel::OnClick);
    lbl.SetURL(u"   "_s);
    QTest::mouseClick(&lbl, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&lbl, &enter);
    EXPECT_EQ(lbl.FontColor(), QColor(Qt::red));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&lbl, &leave);
    EXPECT_EQ(lbl.FontColor(), QColor(Qt::darkGreen));
}

TEST(SpinEdit, KeysValueAndChange)
{
    TVxSpinEdit spn;
    spn.SetMin(-50);
    spn.SetValue(7);
    QSignalSpy changed(&spn, &TVxSpinEdit::OnChange);
    spn.SetValue(8); // before the first show no change event exists yet
    EXPECT_EQ(changed.count(), 0);
    spn.show();
    spn.Edit()->setFocus();
    spn.Edit()->selectAll();
    // Characters other than a sign and digits are dropped as typed, so "a-1x2" becomes "-12". An
    // empty edit reads as 0.
    QTest::keyClicks(spn.Edit(), u"a-1x2"_s);
    EXPECT_EQ(spn.Edit()->text(), u"-12"_s);
    EXPECT_EQ(spn.Value(), -12);
    spn.Edit()->clear();
    EXPECT_EQ(spn.Value(), 0);
    EXPECT_GE(changed.count(), 4);
    // Values above 100 are clamped to 100. There the up button does nothing and the down button
    // gives 99.
    spn.SetValue(1000);
    EXPECT_EQ(spn.Value(), 100);
    spn.UpButton()->click();
    EXPECT_EQ(spn.Value(), 100);
    spn.DownButton()->click();
    EXPECT_EQ(spn.Edit()->text(), u"99"_s);
}

TEST(SpinEdit, PartsFollowSizeAndEnabled)
{
    TVxSpinEdit spn;
    EXPECT_EQ(spn.size(), QSize(50, 21));
    spn.resize(55, 21);
    spn.show();
    // At a width of 55, the edit takes 38 pixels and the buttons start right after it, at x 38.
    EXPECT_EQ(spn.Edit()->width(), 38);
    EXPECT_EQ(spn.UpButton()->x(), 38);
    spn.setEnabled(false);
    EXPECT_FALSE(spn.Edit()->isEnabled());
    EXPECT_FALSE(spn.UpButton()->isEnabled());
}

TEST(DirEdit, FolderTextAndParts)
{
    // FolderText adds one trailing slash, leaves the root as it is and keeps empty text empty.
    EXPECT_EQ(TVxDirEdit::FolderText(u"/home/me/Data"_s), u"/home/me/Data/"_s);
    EXPECT_EQ(TVxDirEdit::FolderText(u"/"_s), u"/"_s);
    EXPECT_EQ(TVxDirEdit::FolderText(QString()), QString());
    TVxDirEdit dir;
    EXPECT_EQ(dir.size(), QSize(200, 21));
    EXPECT_EQ(dir.Edit()->objectName(), u"SubEdit"_s);
    EXPECT_EQ(dir.Button()->objectName(), u"SubButton"_s);
    EXPECT_EQ(dir.Button()->text(), u"..."_s);
    QSignalSpy changed(&dir, &TVxDirEdit::OnChange);
    dir.SetText(u"/tmp/"_s);
    EXPECT_EQ(changed.count(), 1);
    dir.show();
    // Shown at the default 200 pixels, the edit and the button share the whole width.
    EXPECT_EQ(dir.Edit()->width() + dir.Button()->width(), 200);
    dir.setEnabled(false);
    EXPECT_FALSE(dir.Edit()->isEnabled());
    EXPECT_FALSE(dir.Button()->isEnabled());
}
