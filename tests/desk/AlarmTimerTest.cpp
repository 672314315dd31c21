#include "DeskFixture.h"
#include "VxApp.h"
#include "VxConfig.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The one-second timer runs exactly while the alarm clock or the reminders are on, as the
// options are applied; the window keeps the reminders it was opened with and stores them.
TEST(AlarmTimer, RunsWhileTheAlarmOrTheRemindersAreOn)
{
    DeskFixture fx;
    const QStringList reminders { u"1;Tea;Daily;Tue, 12/1/2026 3:00:00 PM;Tea\r\ntime"_s };
    AppConfig->WriteStrings(u"Reminders"_s, reminders);
    TfrmMain &w = fx.open({});
    EXPECT_FALSE(w.tmrAR->isActive());
    EXPECT_EQ(w.mssRmds, reminders);
    for (const auto &[alarm, reminder] :
         { std::pair { true, false }, { false, true }, { true, true }, { false, false } }) {
        SetOptChk(u"chkAlarm"_s, alarm);
        SetOptChk(u"chkRmd"_s, reminder);
        w.UpdOptCtrls();
        EXPECT_EQ(w.tmrAR->isActive(), alarm || reminder) << alarm << reminder;
    }
    w.mssRmds.append(u"0;Off;Once;Tue, 12/1/2026 3:00:00 PM;x"_s);
    fx.destroyWindow();
    QStringList stored;
    AppConfig->ReadStrings(u"Reminders"_s, &stored);
    EXPECT_EQ(stored, reminders + QStringList { u"0;Off;Once;Tue, 12/1/2026 3:00:00 PM;x"_s });
}
