#include "BandOptionsHost.h"
#include "CaseName.h"
#include "Pronunciation.h"
#include "TempRegistry.h"
#include "TestLog.h"
#include "VxApp.h"
#include "VxAssert.h"
#include "VxColor.h"
#include "VxConfig.h"
#include "VxFormLayout.h"
#include "WhenModal.h"

#include <QDialog>
#include <QFont>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The checks only the band makes, over a program folder with its log.
class BandChecks : public testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(InitCommonLibrary(m_dir.path(), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        SetBandChecks(false);
        FinalizeCommonLibrary();
    }
    [[nodiscard]] QString logText() const { return readLogText(m_dir.filePath(u"log.txt"_s)); }

private:
    TempRegistry m_registry;
    QTemporaryDir m_dir;
};

struct FontCase
{
    const char *name;
    QString stored;
    bool bandChecks;
    // The font's family afterwards; the original "Serif" when it is left unchanged.
    QString family;
    bool logged;
};

class BandFontCheck : public BandChecks, public testing::WithParamInterface<FontCase>
{
};

// The desktop applies a stored font field by field; the band takes only a whole one (seven
// fields) and logs any other, naming our source file and line.
TEST_P(BandFontCheck, TakesOnlyAWholeFontInTheBand)
{
    const FontCase &c = GetParam();
    SetBandChecks(c.bandChecks);
    AppConfig->WriteString(u"frmTest"_s, u"pnl.Font"_s, c.stored);
    QFont font(u"Serif"_s, 9);
    TColor color = 0;
    LoadFont(*AppConfig, u"pnl.Font"_s, font, color, u"frmTest"_s);
    EXPECT_EQ(font.family(), c.family);
    const QString log = logText();
    EXPECT_EQ(log.contains(u"Assertion failed"_s), c.logged) << log.toStdString();
    if (c.logged) {
        EXPECT_TRUE(log.contains(u"(common/gui/VxFormLayout.cpp, line "_s)) << log.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, BandFontCheck,
    testing::Values(FontCase { "DesktopThreeFields", u"Mono;0;12"_s, false, u"Mono"_s, false },
                    FontCase { "BandThreeFields", u"Mono;0;12"_s, true, u"Serif"_s, true },
                    FontCase { "BandSevenFields", u"Mono;0;12;1;0;0;0"_s, true, u"Mono"_s, false },
                    FontCase { "BandEightFields", u"Mono;0;12;1;0;0;0;x"_s, true, u"Serif"_s,
                               true }),
    CaseName());

// A recurrence index outside 0 to 5 still names "Once"; the band logs the failed check.
TEST_F(BandChecks, RecurrenceOutsideTheTableIsLoggedInTheBand)
{
    EXPECT_EQ(RecurrenceName(-1), u"Once"_s);
    EXPECT_FALSE(logText().contains(u"Assertion failed"_s));
    SetBandChecks(true);
    EXPECT_EQ(RecurrenceName(5), u"Yearly"_s);
    EXPECT_FALSE(logText().contains(u"Assertion failed"_s));
    EXPECT_EQ(RecurrenceName(6), u"Once"_s);
    EXPECT_TRUE(logText().contains(u"(speech/services/Pronunciation.cpp, line "_s));
}

// Without a band window there is no msMain: the Options button opens nothing and says why.
TEST_F(BandChecks, OptionsWithoutSpeechOpenNothing)
{
    SetBandChecks(true);
    QWidget parent;
    bool opened = false;
    whenModal<QDialog>(
        [&opened](QDialog *dialog) {
            opened = true;
            dialog->reject();
        },
        &parent);
    ShowBandOptions(&parent, QIcon());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(logText().contains(u"msMain exists"_s)) << logText().toStdString();
}

} // namespace
