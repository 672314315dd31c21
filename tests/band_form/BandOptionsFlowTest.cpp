#include "BandFixture.h"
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

} // namespace
