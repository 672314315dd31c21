#include "BandFixture.h"
#include "EventPump.h"
#include "FormOptions.h"
#include "FormPron.h"
#include "PronPage.h"
#include "Pronunciation.h"
#include "RealVoices.h"
#include "VoicesPage.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxListView.h"
#include "WaveHeader.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The band window with the program folder as a fresh install has it: config.ini from the
// shipped defaults, so every option the dialog shows has its key.
class BandOptionsFlow : public BandFixture
{
protected:
    void SetUp() override
    {
        const QString def = dir.filePath(u"config.def"_s);
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(ORV_TEST_DATA_DIR) + u"../../data/config.def"_s, def));
        AppConfig->Rename(def, true);
        AppConfig->Rename(dir.filePath(u"config.ini"_s), false);
        *mssPron = LoadPronunciations(*AppConfig);
    }

    static QStringList items(const QComboBox *Combo)
    {
        QStringList texts;
        for (int i = 0; i < Combo->count(); ++i)
            texts.append(Combo->itemText(i));
        return texts;
    }
};

// OK in the band's Options stores the voice order, the WAVE format and a new correction in
// config.ini; the band's next reading uses the format and the correction, and its voice list
// keeps its items until the band window is created again.
TEST_F(BandOptionsFlow, OkReachesTheNextReadingAndTheNextWindow)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    useOutputFolder();
    browser->page.body = u"Tom reads."_s;
    TBandForm &f = open();
    const QStringList before = items(f.cbVoc);
    ASSERT_GE(before.size(), 2);

    whenModal<TfrmOptions>(
        [](TfrmOptions *dlg) {
            auto *voices = dlg->findChild<TVoicesPage *>();
            voices->lvVoc->setCurrentItem(voices->lvVoc->topLevelItem(1));
            voices->btnVocUpClick();
            // "SAFT8kHz16BitMono"
            dlg->findChild<TComboBox *>(u"cboWavFmt5"_s)->setCurrentIndex(2);
            auto *pron = dlg->findChild<TPronPage *>();
            pron->chkPronEditor->setChecked(true);
            whenModal<TfrmPron>([](TfrmPron *entry) {
                entry->edtWord->setText(u"Tom"_s);
                entry->edtPron->setText(u"Thomas"_s);
                entry->chkCase->setChecked(false);
                entry->chkWhole->setChecked(true);
                entry->btnOk->click();
            });
            pron->btnPronNewClick();
            dlg->AppEvntsIdle();
            if (!dlg->btnOK->isEnabled())
                ADD_FAILURE() << "OK stays disabled";
            dlg->btnOK->click();
        },
        waits.get());
    f.tbOptions->click();
    EXPECT_EQ(items(f.cbVoc), before);

    const TVxConfig ini(dir.filePath(u"config.ini"_s));
    EXPECT_EQ(ini.ReadString(u"frmOptions"_s, u"cboWavFmt5.ItemIndex"_s, QString()), u"2"_s);
    QStringList list;
    ini.ReadStrings(u"PronunciationCorrections"_s, &list);
    EXPECT_TRUE(list.contains(u"1;Tom;Thomas;0;1"_s)) << list.join(u'|').toStdString();
    // No voice was configured: the second installed voice now comes first.
    ini.ReadSection(u"Voices"_s, &list);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first(), (**hold).Engines().at(1).ID);

    ASSERT_TRUE(runToIdle(f.actTTW));
    EXPECT_EQ(spokenText(), u"Thomas reads."_s);
    const WaveHeader wave = readWaveHeader(dir.filePath(u"Output/Page.wav"_s));
    EXPECT_EQ(wave.sampleRate, 8000);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);

    TBandForm &again = open();
    QStringList swapped = before;
    swapped.swapItemsAt(0, 1);
    EXPECT_EQ(items(again.cbVoc), swapped);
}

// The entry dialog of the band's pronunciation page speaks its word to the speakers as it
// stands; after a reading into a file the speech object still writes files, and the buttons
// then say nothing.
TEST_F(BandOptionsFlow, EntryDialogSpeaksOnlyWhileTheBandSpeaksAloud)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    useOutputFolder();
    SetOptChk(u"chkPronEditor"_s, true);
    browser->page.body = u"A page."_s;
    TBandForm &f = open();
    // Opens the band's Options and presses the entry dialog's word button on "Tom"; the
    // speeches the speech object started for it, waited for while one is expected.
    const auto speakFromEntry = [&](bool Expected) {
        int starts = 0;
        QObject counter;
        QObject::connect(msMain(), &TVxSpeech::OnStart, &counter, [&starts] { ++starts; });
        whenModal<TfrmOptions>(
            [](TfrmOptions *dlg) {
                whenModal<TfrmPron>([](TfrmPron *entry) {
                    entry->edtWord->setText(u"Tom"_s);
                    entry->btnWord->click();
                    entry->reject();
                });
                dlg->findChild<TPronPage *>()->btnPronNewClick();
                dlg->reject();
            },
            waits.get());
        f.tbOptions->click();
        if (Expected)
            (void)pumpUntil([&starts] { return starts > 0; }, 10000);
        else
            pumpFor(500);
        msMain()->Stop();
        (void)pumpUntil([] { return msMain()->Stopped(); }, 10000);
        return starts;
    };

    EXPECT_EQ(speakFromEntry(true), 1);
    ASSERT_TRUE(runToIdle(f.actTTW));
    EXPECT_EQ(msMain()->Output(), soFile);
    EXPECT_EQ(speakFromEntry(false), 0);
}

} // namespace
