/*
 * Checks the options dialog when the real main window hosts it. In the first test, voices that are
 * reordered, renamed and unchecked on the voices page must reach the window's voice combo box and
 * its three voice menus once OK is pressed. In the second, the entry dialog opened from the
 * corrections page must speak through the window's session, both with corrections and without
 * them.
 */
#include "FormOptions.h"
#include "FormPron.h"
#include "PronPage.h"
#include "Pronunciation.h"
#include "SpeakSupport.h"
#include "VoicesPage.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxListView.h"
#include "WhenModal.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The preferences pages in the dialog, with the real main window as their host.

TEST(PreferencesHost, VoiceComboAndMenusFollowTheVoicesPageAtOk)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openWindow({});
    TfrmOptions form(w, &w);
    // Page 3 is expected to be the voices page; a dynamic_cast on a reference throws std::bad_cast
    // if that index holds another page.
    auto &page = dynamic_cast<TVoicesPage &>(*form.Page(3));
    ASSERT_GE(page.lvVoc->topLevelItemCount(), 3);
    // An unchecked voice is left out of the window's lists, which is why the expected list below
    // starts at row 1.
    page.lvVoc->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    page.lvVoc->setCurrentItem(page.lvVoc->topLevelItem(2));
    page.btnVocUpClick();
    page.lvVoc->topLevelItem(1)->setText(0, u"Chosen"_s);

    // The idle handler updates the OK button's state, so it runs before the button is asserted
    // enabled and clicked.
    form.AppEvntsIdle();
    ASSERT_TRUE(form.btnOK->isEnabled());
    form.btnOK->click();
    QStringList expected;
    QList<int> engines;
    for (int i = 1; i < page.lvVoc->topLevelItemCount(); ++i) {
        expected.append(page.lvVoc->topLevelItem(i)->text(0));
        engines.append(page.lvVoc->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    }
    ASSERT_EQ(expected.first(), u"Chosen"_s);
    ASSERT_EQ(engines.first(), 2);
    QStringList combo;
    for (int i = 0; i < w.cbVoc->count(); ++i)
        combo.append(w.cbVoc->itemText(i));
    EXPECT_EQ(combo, expected);
    // Each of the three menus must hold the same voices as the combo box, in the same order.
    for (QMenu *menu : { w.miVoc, w.miVoc2, w.miVoc3 }) {
        QStringList items;
        for (const QAction *a : menu->actions())
            items.append(a->text());
        EXPECT_EQ(items, expected) << menu->objectName().toStdString();
    }
}

TEST(PreferencesHost, EntryDialogSpeaksThroughTheWindowWithAndWithoutCorrections)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openWindow({});
    *mssPron = QStringList { u"1;hello;goodbye;0;0"_s };
    SetOptChk(u"chkPronEditor"_s, true);
    TfrmOptions form(w, &w);
    auto &page = dynamic_cast<TPronPage &>(*form.Page(6));
    ASSERT_TRUE(page.chkPronEditor->isChecked());

    QStringList heardWord, heardPron;
    bool sameIcon = false;
    TReadType readType = rtNone;
    // whenModal arms the callback for the next modal TfrmPron over the page; the btnPronNewClick
    // call below is what opens that dialog.
    whenModal<TfrmPron>(
        [&](TfrmPron *form) {
            // Icons are compared by cache key: the dialog's speak button must show the same icon
            // as the window's TTS action.
            sameIcon = form->btnWord->icon().cacheKey() == w.actSpchTTS->icon().cacheKey();
            form->edtWord->setText(u"hello"_s);
            form->edtPron->setText(u"hello"_s);
            // The word button speaks without corrections, so "hello" is heard. The pronunciation
            // field also says "hello", but it is spoken with corrections, so the loaded record
            // turns it into "goodbye".
            form->btnWord->click();
            readType = w.Session().ReadType();
            heardWord = w.Session().Speech().Text();
            form->btnPron->click();
            heardPron = w.Session().Speech().Text();
            form->reject();
        },
        &page);
    page.btnPronNewClick();
    // Ends the speech request that the button clicks left running in the window's session.
    w.Session().EndRunningRequest();

    EXPECT_TRUE(sameIcon);
    EXPECT_EQ(readType, rtMisc);
    EXPECT_TRUE(heardWord.join(QString()).contains(u"hello"_s))
        << heardWord.join(u'|').toStdString();
    EXPECT_TRUE(heardPron.join(QString()).contains(u"goodbye"_s))
        << heardPron.join(u'|').toStdString();
    // The dialog was cancelled: the page holds the one correction it loaded.
    EXPECT_EQ(page.lvPron->topLevelItemCount(), 1);
}

} // namespace
