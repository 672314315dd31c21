#include "AlarmClock.h"

#include "CaseName.h"
#include "DeskCoreSupport.h"
#include "ReminderRecord.h"
#include "VxApp.h"
#include "VxConfig.h"

#include <QMap>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What the clock did, at the clock's time.
struct TEvent
{
    QString kind; // "speak", "play" or "box"
    QString text;
    QDateTime at;
};

// A window stand-in on a clock the test moves by hand. Times are UTC, so no day of a test
// has a daylight-saving change in it.
class ClockHost final : public TAlarmHost
{
public:
    bool IsReading() const override { return reading; }
    void Speak(const QString &Text) override { events.append({ u"speak"_s, Text, now }); }
    void PlaySound(const QString &FileName) override
    {
        events.append({ u"play"_s, FileName, now });
    }
    void ShowInfo(const QString &Text) override
    {
        events.append({ u"box"_s, Text, now });
        if (whileBoxOpen)
            whileBoxOpen();
    }
    const QStringList &Reminders() const override { return reminders; }

    QStringList texts(const QString &Kind) const
    {
        QStringList result;
        for (const TEvent &event : events) {
            if (event.kind == Kind)
                result.append(event.text);
        }
        return result;
    }

    QDateTime now;
    bool reading = false;
    QStringList reminders;
    QList<TEvent> events;
    // Runs inside a box, as later ticks of the timer do while a modal box is open.
    std::function<void()> whileBoxOpen;
};

QDateTime At(int Y, int M, int D, int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(Y, M, D), QTime(h, m, s, ms), Qt::UTC);
}

class AlarmClockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetOptChk(u"chkAlarm"_s, true);
        SetOptStr(u"edtAlarmBefore"_s, u"The time now is"_s);
    }

    // Moves the clock to Now and ticks once.
    void tickAt(const QDateTime &Now)
    {
        host.now = Now;
        clock.Tick();
    }

    DeskCoreFixture fixture;
    ClockHost host;
    TAlarmClock clock { host, [this] { return host.now; }, QLocale::c() };
};

// A reminder record due at Date and Time.
QString Record(const QString &Enabled, const QString &Title, const QString &Recurrence, QDate Date,
               QTime Time, const QString &Message)
{
    return QStringList { Enabled, Title, Recurrence, ReminderDateTimeText(Date, Time, QLocale::c()),
                         Message }
        .join(u';');
}

struct TIntervalCase
{
    const char *name;
    int interval;
    int count;
    // Times of day, as "h:m", that sound among others, and the last one before midnight.
    QStringList some;
    QString last;
};

class AlarmIntervalTest : public AlarmClockTest, public testing::WithParamInterface<TIntervalCase>
{
};

// Through a whole day, with ticks that come anywhere from 0.4 to 1.6 s apart as a busy timer's
// do, the alarm sounds on every full minute counted from midnight that the interval divides,
// each exactly once, and says that minute.
TEST_P(AlarmIntervalTest, SoundsOnTheIntervalsMinutesOnceEach)
{
    const TIntervalCase &c = GetParam();
    AppConfig->SetInt(u"spnAlarmInterval.Value"_s, c.interval, u"frmOptions"_s);
    const QDateTime start = At(2026, 12, 1, 0, 0, 0);
    const QDateTime end = At(2026, 12, 2, 0, 0, 0);
    tickAt(start.addMSecs(-700));
    quint32 seed = 12345;
    for (QDateTime now = start.addMSecs(-700);;) {
        seed = seed * 1103515245u + 12345u;
        now = now.addMSecs(400 + (seed >> 16) % 1201);
        if (now >= end)
            break;
        tickAt(now);
    }

    QStringList heard;
    for (const TEvent &event : host.events) {
        ASSERT_EQ(event.kind, u"speak"_s);
        // A tick may come late, never early: the time said is the minute due, not the tick's.
        const QString said = event.text.mid(16).chopped(1).replace(u" o'clock "_s, u":"_s);
        EXPECT_LT(
            event.at.secsTo(QDateTime(event.at.date(), QTime::fromString(said, u"H:m"_s), Qt::UTC)),
            1);
        heard.append(said);
    }
    EXPECT_EQ(heard.size(), c.count);
    EXPECT_EQ(heard.removeDuplicates(), 0);
    for (const QString &time : c.some)
        EXPECT_TRUE(heard.contains(time)) << time.toStdString();
    EXPECT_EQ(heard.value(heard.size() - 1), c.last);
    EXPECT_EQ(host.events.value(0).text, u"The time now is 0 o'clock 0 "_s);
    for (const QString &time : heard) {
        const QTime t = QTime::fromString(time, u"H:m"_s);
        EXPECT_EQ((t.hour() * 60 + t.minute()) % c.interval, 0) << time.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, AlarmIntervalTest,
    testing::Values(TIntervalCase { "Every1", 1, 1440, { u"0:1"_s, u"13:37"_s }, u"23:59"_s },
                    // 1440 is no multiple of 7: the last gap before midnight is shorter.
                    TIntervalCase {
                        "Every7", 7, 206, { u"0:7"_s, u"1:3"_s, u"23:48"_s }, u"23:55"_s },
                    TIntervalCase { "Every15", 15, 96, { u"0:15"_s, u"9:45"_s }, u"23:45"_s },
                    TIntervalCase { "Every60", 60, 24, { u"1:0"_s, u"14:0"_s }, u"23:0"_s },
                    TIntervalCase { "Every999", 999, 2, { u"0:0"_s }, u"16:39"_s }),
    CaseName());

// An interval of 0 or below, as a hand-edited config.ini may hold, never sounds (and never
// divides by zero).
TEST_F(AlarmClockTest, AnIntervalOfZeroOrBelowNeverSounds)
{
    for (const int interval : { 0, -15 }) {
        AppConfig->SetInt(u"spnAlarmInterval.Value"_s, interval, u"frmOptions"_s);
        for (const QDateTime &now : { At(2026, 12, 1, 0, 0, 0), At(2026, 12, 1, 12, 0, 0) })
            tickAt(now);
    }
    EXPECT_TRUE(host.events.isEmpty());
}

// A tick 3 s late still sounds the full hour it passed, once; ticks in the same second, or
// again after it, do not sound it again. After a longer gap (a suspend) nothing is caught up
// but the second the tick is in.
TEST_F(AlarmClockTest, ALateTickCatchesUpSecondsNotHours)
{
    tickAt(At(2026, 12, 1, 13, 59, 57, 900));
    tickAt(At(2026, 12, 1, 14, 0, 1, 200));
    tickAt(At(2026, 12, 1, 14, 0, 1, 800));
    tickAt(At(2026, 12, 1, 14, 0, 2, 100));
    EXPECT_EQ(host.texts(u"speak"_s), QStringList { u"The time now is 14 o'clock 0 "_s });

    host.events.clear();
    tickAt(At(2026, 12, 1, 14, 59, 0));
    tickAt(At(2026, 12, 1, 16, 0, 30));
    tickAt(At(2026, 12, 1, 16, 0, 31));
    EXPECT_TRUE(host.events.isEmpty());
    tickAt(At(2026, 12, 1, 17, 0, 0, 300));
    EXPECT_EQ(host.texts(u"speak"_s), QStringList { u"The time now is 17 o'clock 0 "_s });

    // A clock set back is followed from where it now stands.
    host.events.clear();
    tickAt(At(2026, 12, 1, 16, 0, 0));
    EXPECT_EQ(host.texts(u"speak"_s), QStringList { u"The time now is 16 o'clock 0 "_s });
}

struct TSpokenCase
{
    const char *name;
    QLocale locale;
    QDateTime at;
    bool withDate;
    QString text;
};

class SpokenTimeTest : public testing::TestWithParam<TSpokenCase>
{
};

TEST_P(SpokenTimeTest, SaysHourAndMinutes)
{
    const TSpokenCase &c = GetParam();
    EXPECT_EQ(TAlarmClock::SpokenTime(c.at, c.withDate, c.locale), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SpokenTimeTest,
    testing::Values(
        // The hour is on the 24-hour clock; neither part has a leading zero.
        TSpokenCase { "Afternoon", QLocale::c(), At(2026, 12, 1, 14, 0, 0), false,
                      u"14 o'clock 0"_s },
        TSpokenCase { "Morning", QLocale(QLocale::English, QLocale::UnitedStates),
                      At(2026, 12, 1, 9, 5, 0), false, u"9 o'clock 5"_s },
        TSpokenCase { "Midnight", QLocale::c(), At(2026, 12, 1, 0, 0, 0), false, u"0 o'clock 0"_s },
        TSpokenCase { "WithDate", QLocale(QLocale::English, QLocale::UnitedStates),
                      At(2026, 12, 1, 9, 5, 0), true, u"December 1, 2026 9 o'clock 5"_s },
        // A locale whose time separator is not ":" keeps it: nothing is replaced.
        TSpokenCase { "FinnishSeparator", QLocale(QLocale::Finnish, QLocale::Finland),
                      At(2026, 12, 1, 14, 0, 0), false, u"14.0"_s }),
    CaseName());

// The other styles: a text file's content between the words before and after (only those
// words when the file is missing), and a sound file played, with "Sound Alarm!" as its box.
TEST_F(AlarmClockTest, ReadsATextFileOrPlaysASound)
{
    SetOptStr(u"edtAlarmAfter"_s, u"Time for tea."_s);
    SetOptStr(u"edtAlarmTxtFile"_s, fixture.writeFile(u"alarm.txt"_s, "Stand up\nand stretch."));
    AppConfig->SetInt(u"cboAlarmStyle.ItemIndex"_s, 1, u"frmOptions"_s);
    tickAt(At(2026, 12, 1, 10, 0, 0));
    SetOptStr(u"edtAlarmTxtFile"_s, fixture.path(u"missing.txt"_s));
    tickAt(At(2026, 12, 1, 11, 0, 0));
    EXPECT_EQ(host.texts(u"speak"_s),
              (QStringList { u"The time now is Stand up\r\nand stretch. Time for tea."_s,
                             u"The time now is  Time for tea."_s }));

    host.events.clear();
    SetOptChk(u"chkAlarmMsgBox"_s, true);
    AppConfig->SetInt(u"cboAlarmStyle.ItemIndex"_s, 2, u"frmOptions"_s);
    SetOptStr(u"edtAlarmWavFile"_s, u"/sounds/bell.wav"_s);
    tickAt(At(2026, 12, 1, 12, 0, 0));
    ASSERT_EQ(host.events.size(), 2);
    EXPECT_EQ(host.events[0].kind, u"play"_s);
    EXPECT_EQ(host.events[0].text, u"/sounds/bell.wav"_s);
    EXPECT_EQ(host.events[1].kind, u"box"_s);
    EXPECT_EQ(host.events[1].text, u"Sound Alarm!"_s);

    // A style the program does not know sounds nothing.
    host.events.clear();
    AppConfig->SetInt(u"cboAlarmStyle.ItemIndex"_s, 3, u"frmOptions"_s);
    tickAt(At(2026, 12, 1, 13, 0, 0));
    EXPECT_TRUE(host.events.isEmpty());
}

// "Only when application is idle" holds each feature back on its own while something is read.
TEST_F(AlarmClockTest, IdleOptionsHoldBackEachFeatureAlone)
{
    SetOptChk(u"chkAlarmIdle"_s, true);
    SetOptChk(u"chkRmd"_s, true);
    host.reminders = { Record(u"1"_s, u"Tea"_s, u"Daily"_s, QDate(2026, 1, 1), QTime(15, 0, 0),
                              u"Tea time"_s) };
    host.reading = true;
    tickAt(At(2026, 12, 1, 15, 0, 0));
    EXPECT_EQ(host.texts(u"speak"_s), QStringList { u"Tea time"_s });

    host.events.clear();
    SetOptChk(u"chkRmdIdle"_s, true);
    tickAt(At(2026, 12, 2, 15, 0, 0));
    EXPECT_TRUE(host.events.isEmpty());

    host.reading = false;
    tickAt(At(2026, 12, 3, 15, 0, 0));
    EXPECT_EQ(host.texts(u"speak"_s),
              (QStringList { u"The time now is 15 o'clock 0 "_s, u"Tea time"_s }));
}

struct TRecurrenceCase
{
    const char *name;
    QString recurrence;
    QDate date;
    QTime time;
    int count;
    // Holds for every moment the reminder fires.
    std::function<bool(const QDateTime &)> when;
};

class ReminderRecurrenceTest : public AlarmClockTest,
                               public testing::WithParamInterface<TRecurrenceCase>
{
};

// Through 2027 and 2028, probing each hour at the stored second, a second before and after,
// and a minute before and after, a reminder fires exactly at the moments its recurrence gives.
TEST_P(ReminderRecurrenceTest, FiresOnItsSecondsThroughTwoYears)
{
    const TRecurrenceCase &c = GetParam();
    SetOptChk(u"chkAlarm"_s, false);
    SetOptChk(u"chkRmd"_s, true);
    host.reminders = { Record(u"1"_s, u"R"_s, c.recurrence, c.date, c.time, u"due"_s) };
    const QTime stored = c.time;
    for (QDateTime hour = At(2027, 1, 1, 0, 0, 0); hour < At(2029, 1, 1, 0, 0, 0);
         hour = hour.addSecs(3600)) {
        const QDateTime due = hour.addSecs(stored.minute() * 60 + stored.second());
        for (const int offset : { -60, -1, 0, 1, 60 })
            tickAt(due.addSecs(offset));
    }
    EXPECT_EQ(host.events.size(), c.count);
    for (const TEvent &event : host.events) {
        EXPECT_EQ(event.text, u"due"_s);
        EXPECT_EQ(event.at.time().minute(), stored.minute());
        EXPECT_EQ(event.at.time().second(), stored.second());
        EXPECT_TRUE(c.when(event.at)) << event.at.toString(Qt::ISODate).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recurrences, ReminderRecurrenceTest,
    testing::Values(
        TRecurrenceCase { "Once", u"Once"_s, QDate(2027, 6, 15), QTime(21, 30, 15), 1,
                          [](const QDateTime &t) {
                              return t.date() == QDate(2027, 6, 15) && t.time().hour() == 21;
                          } },
        // A name outside the six counts as "Once".
        TRecurrenceCase { "UnknownName", u"Fortnightly"_s, QDate(2028, 3, 1), QTime(0, 0, 0), 1,
                          [](const QDateTime &t) {
                              return t.date() == QDate(2028, 3, 1) && t.time().hour() == 0;
                          } },
        TRecurrenceCase { "Hourly", u"Hourly"_s, QDate(2026, 12, 1), QTime(9, 30, 15), 731 * 24,
                          [](const QDateTime &) { return true; } },
        TRecurrenceCase { "Daily", u"Daily"_s, QDate(2026, 12, 1), QTime(9, 30, 15), 731,
                          [](const QDateTime &t) { return t.time().hour() == 9; } },
        // 31 December 2026 is a Thursday; 2027 and 2028 have 52 Thursdays each.
        TRecurrenceCase { "Weekly", u"Weekly"_s, QDate(2026, 12, 31), QTime(21, 30, 15), 104,
                          [](const QDateTime &t) {
                              return t.date().dayOfWeek() == Qt::Thursday && t.time().hour() == 21;
                          } },
        // Seven months a year have a 31st.
        TRecurrenceCase {
            "MonthlyOn31st", u"Monthly"_s, QDate(2026, 12, 31), QTime(9, 30, 15), 14,
            [](const QDateTime &t) { return t.date().day() == 31 && t.time().hour() == 9; } },
        TRecurrenceCase { "YearlyOn29February", u"Yearly"_s, QDate(2024, 2, 29), QTime(12, 30, 15),
                          1,
                          [](const QDateTime &t) {
                              return t.date() == QDate(2028, 2, 29) && t.time().hour() == 12;
                          } }),
    CaseName());

// Every matching record fires in list order within the tick, with its title and message in the
// box; a disabled record, one with a ";" too many and one whose date-time text does not read
// are skipped. An empty enabled field counts as enabled.
TEST_F(AlarmClockTest, FiresEveryMatchingRecordInListOrder)
{
    SetOptChk(u"chkAlarm"_s, false);
    SetOptChk(u"chkRmd"_s, true);
    SetOptChk(u"chkRmdMsgBox"_s, true);
    const QDate d(2026, 12, 1);
    const QTime t(9, 5, 0);
    host.reminders = {
        Record(u"1"_s, u"Zebra"_s, u"Once"_s, d, t, u"First\nline"_s),
        Record(u"0"_s, u"Off"_s, u"Once"_s, d, t, u"disabled"_s),
        Record(u"1"_s, u"Semi"_s, u"Once"_s, d, t, u"one;two"_s),
        u"1;Broken;Once;Tue, 12/1/2026 9:05:00;no marker"_s,
        Record(QString(), u"Apple"_s, u"Daily"_s, QDate(2020, 5, 5), t, u"Second"_s),
        // The text of the example, read whatever the machine's locale.
        u"1;Example;Once;Tue, 12/1/2026 9:05:00 AM;Third"_s,
    };
    tickAt(At(2026, 12, 1, 9, 5, 0, 400));
    EXPECT_EQ(host.texts(u"speak"_s), (QStringList { u"First\nline"_s, u"Second"_s, u"Third"_s }));
    EXPECT_EQ(host.texts(u"box"_s),
              (QStringList { u"Zebra\r\n\r\nFirst\nline"_s, u"Apple\r\n\r\nSecond"_s,
                             u"Example\r\n\r\nThird"_s }));
}

// While a feature's box is open, later ticks go on: the feature speaks again but opens no
// second box on top of the first; the other feature's box may open. Once the box is closed the
// next alarm has its box again.
TEST_F(AlarmClockTest, AtMostOneBoxPerFeature)
{
    AppConfig->SetInt(u"spnAlarmInterval.Value"_s, 1, u"frmOptions"_s);
    SetOptChk(u"chkAlarmMsgBox"_s, true);
    SetOptChk(u"chkRmd"_s, true);
    SetOptChk(u"chkRmdMsgBox"_s, true);
    host.reminders = { Record(u"1"_s, u"Call"_s, u"Daily"_s, QDate(2026, 12, 1), QTime(8, 1, 0),
                              u"Call home"_s) };
    int depth = 0;
    host.whileBoxOpen = [&] {
        if (++depth == 1) {
            tickAt(At(2026, 12, 1, 8, 1, 0));
            tickAt(At(2026, 12, 1, 8, 2, 0));
        }
    };
    tickAt(At(2026, 12, 1, 8, 0, 0));
    tickAt(At(2026, 12, 1, 8, 3, 0));
    QStringList order;
    for (const TEvent &event : host.events)
        order.append(event.kind + u' ' + event.at.time().toString(u"H:mm"_s));
    EXPECT_EQ(order,
              (QStringList { u"speak 8:00"_s, u"box 8:00"_s, u"speak 8:01"_s, u"speak 8:01"_s,
                             u"box 8:01"_s, u"speak 8:02"_s, u"speak 8:03"_s, u"box 8:03"_s }));
}

struct TDateTimeTextCase
{
    const char *name;
    QDate date;
    QTime time;
    QString text; // in the C locale
};

class ReminderDateTimeTest : public testing::TestWithParam<TDateTimeTextCase>
{
};

// The text has month, day and year in that order, the 12-hour clock with "AM" and "PM", and
// reads back to the same moment: also in a locale whose own order is day, month, year and
// whose time separator is not ":".
TEST_P(ReminderDateTimeTest, RoundTripsInAnyLocale)
{
    const TDateTimeTextCase &c = GetParam();
    EXPECT_EQ(ReminderDateTimeText(c.date, c.time, QLocale::c()), c.text);
    const QLocale finnish(QLocale::Finnish, QLocale::Finland);
    ASSERT_TRUE(finnish.dateFormat(QLocale::ShortFormat).startsWith(u'd'));
    ASSERT_NE(LocaleTimeSeparator(finnish), u':');
    for (const QLocale &locale : { QLocale::c(), finnish }) {
        const QString text = ReminderDateTimeText(c.date, c.time, locale);
        QDate date;
        QTime time;
        ASSERT_TRUE(ParseReminderDateTime(text, &date, &time)) << text.toStdString();
        EXPECT_EQ(date, c.date) << text.toStdString();
        EXPECT_EQ(time, c.time) << text.toStdString();
    }
    const QString finnishText = ReminderDateTimeText(c.date, c.time, finnish);
    const QString expected = finnish.dayName(c.date.dayOfWeek(), QLocale::ShortFormat)
        + c.text.mid(c.text.indexOf(u','));
    EXPECT_EQ(finnishText, QString(expected).replace(u'/', u'.').replace(u':', u'.'));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReminderDateTimeTest,
    testing::Values(TDateTimeTextCase { "Morning", QDate(2026, 12, 1), QTime(9, 5, 0),
                                        u"Tue, 12/1/2026 9:05:00 AM"_s },
                    TDateTimeTextCase { "Midnight", QDate(2027, 1, 1), QTime(0, 0, 0),
                                        u"Fri, 1/1/2027 12:00:00 AM"_s },
                    TDateTimeTextCase { "Noon", QDate(2027, 7, 4), QTime(12, 0, 59),
                                        u"Sun, 7/4/2027 12:00:59 PM"_s },
                    TDateTimeTextCase { "LastSecond", QDate(2028, 2, 29), QTime(23, 59, 59),
                                        u"Tue, 2/29/2028 11:59:59 PM"_s }),
    CaseName());

// Texts that are no reminder's date and time do not read.
TEST(ReminderDateTimeText, RefusesWhatIsNoDateAndTime)
{
    for (const QString &text :
         { QString(), u"Tue"_s, u"Tue, 12/1/2026"_s, u"Tue, 12/1/2026 9:05 AM"_s,
           u"Tue, 12/1/2026 9:05:00"_s, u"Tue, 12/1/2026 9:05:00 XM"_s,
           u"Tue, 13/1/2026 9:05:00 AM"_s, u"Mon, 2/29/2027 9:05:00 AM"_s,
           u"Tue, 12/1/2026 13:05:00 PM"_s, u"Tue, 12/1/2026 9:60:00 AM"_s,
           u"Tue, 12/1/2026 9:05:00:00 AM"_s, u"Tue, 12/1/2026 9:05:00 AM later"_s,
           u"Tue, 12/1/2026 9:05:0000000000 AM"_s }) {
        QDate date;
        QTime time;
        EXPECT_FALSE(ParseReminderDateTime(text, &date, &time)) << text.toStdString();
    }
}

} // namespace
