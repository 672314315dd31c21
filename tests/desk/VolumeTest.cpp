/*
 * Tests that the volume bar, its label and the process's wave-out volume agree. It also checks
 * that the user's volume survives a restart of the common library, and how a stored Numbers/Volume
 * value is clamped or ignored at start. Each test sets the stream to full (0xFFFF) before and
 * after it runs.
 */
#include "CaseName.h"
#include "DeskFixture.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxTrackBar.h"
#include "WaveOutVolume.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The program's stream volume lives as long as the process; each test starts and leaves it as a
// new process has it.
class Volume : public ::testing::Test
{
protected:
    Volume() { SetWaveOutVolume(0xFFFF); }
    ~Volume() override { SetWaveOutVolume(0xFFFF); }

    // The device volume is the percentage scaled to 0..65535 with integer division; for example 40
    // gives 40 * 65535 / 100 = 26214.
    static void expectShown(TfrmMain &Window, int Percent)
    {
        EXPECT_EQ(Window.trkVol->value(), Percent);
        EXPECT_EQ(Window.lblVol->text(), u"Volume (%1%):"_s.arg(Percent));
        EXPECT_EQ(GetWaveOutVolume(), Percent * 65535 / 100);
    }
};

TEST_F(Volume, TheUsersVolumeHoldsAfterARestart)
{
    DeskFixture fx;
    expectShown(fx.open({}), 100);
    fx.window->trkVol->setValue(40);
    expectShown(*fx.window, 40);

    fx.destroyWindow();
    // Keeps the program folder so that the same config is loaded after the restart.
    const QString programDir = AppDir;
    FinalizeCommonLibrary();
    // Setting the stream back to full means only the stored setting can bring back 40.
    SetWaveOutVolume(0xFFFF);
    QString error;
    ASSERT_TRUE(InitCommonLibrary(programDir, &error)) << error.toStdString();
    expectShown(fx.open({}), 40);
}

struct StoredCase
{
    const char *name;
    QString stored; // empty: no key
    int shown;
};

class StoredVolume : public Volume, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(StoredVolume, StartsTheStreamAtTheStoredVolumeWithinTheBar)
{
    DeskFixture fx;
    // An empty value means no key is written, so the window falls back to its default.
    if (!GetParam().stored.isEmpty())
        AppConfig->WriteString(u"Numbers"_s, u"Volume"_s, GetParam().stored);
    expectShown(fx.open({}), GetParam().shown);
}

// Stored values outside 0..100 are clamped to the bar, and text that is not a number gives the
// same 100 as a missing key.
INSTANTIATE_TEST_SUITE_P(Values, StoredVolume,
                         ::testing::Values(StoredCase { "Absent", QString(), 100 },
                                           StoredCase { "Silent", u"0"_s, 0 },
                                           StoredCase { "Half", u"50"_s, 50 },
                                           StoredCase { "AboveTheBar", u"250"_s, 100 },
                                           StoredCase { "BelowTheBar", u"-5"_s, 0 },
                                           StoredCase { "NoNumber", u"loud"_s, 100 }),
                         CaseName());

} // namespace
