/*
 * Runs the interval alarm and the reminders once per second of wall time. The owner calls Tick on
 * a timer and sets the next wait from MsToNextTick. Tick replays seconds it missed, up to
 * MaxCatchUpSecs of them, and runs both checks for each second. The host supplies the speech, the
 * sound, the reading state, the reminder list and the message box. ShowBox keeps a single box open
 * per feature.
 */
#include "AlarmClock.h"

#include "Pronunciation.h"
#include "ReminderRecord.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxTextFile.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

TAlarmClock::TAlarmClock(TAlarmHost &Host, TClock Clock, const QLocale &Locale)
    : m_host(Host)
    , m_clock(std::move(Clock))
    , m_locale(Locale)
{ }

void TAlarmClock::Tick()
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const qint64 second = now.toSecsSinceEpoch();
    if (m_lastSecond == second)
        return;
    // For example, if the last tick was at second 100 and this one is at 103, seconds 101, 102 and
    // 103 are each checked. On the first tick, after the clock goes back, or after a gap longer
    // than MaxCatchUpSecs, only the current second is checked.
    const bool catchUp
        = m_lastSecond && second > *m_lastSecond && second - *m_lastSecond <= MaxCatchUpSecs;
    const qint64 first = catchUp ? *m_lastSecond + 1 : second;
    // Taken before anything fires: a message box lets later ticks run, and they go on from here.
    m_lastSecond = second;
    for (qint64 s = first; s <= second; ++s) {
        // Each replayed moment is taken from now by an offset, so it keeps now's time zone.
        const QDateTime at = now.addSecs(s - second);
        AlarmCheck(at);
        ReminderCheck(at);
    }
}

int TAlarmClock::MsToNextTick() const
{
    // Past the second by a little, so a timer firing a few milliseconds early still lands in it.
    constexpr int Margin = 20;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // For example, at .980 into the second the wait is 1000 − 980 + 20 = 40 ms. At .000 it is 1020
    // ms.
    return 1000 - now.time().msec() + Margin;
}

QString TAlarmClock::SpokenTime(const QDateTime &At, bool WithDate, const QLocale &Locale)
{
    const QTime time = At.time();
    // Neither the hour nor the minute is zero-padded. With ":" as the separator, 14:05 becomes
    // "14:5" and then "14 o'clock 5". A separator other than ":" is left in the text as it is.
    QString text = QString::number(time.hour()) + LocaleTimeSeparator(Locale)
        + QString::number(time.minute());
    if (WithDate) {
        const QDate date = At.date();
        text = Locale.monthName(date.month(), QLocale::LongFormat) + u' '
            + QString::number(date.day()) + u", "_s + QString::number(date.year()) + u' ' + text;
    }
    return text.replace(u':', u" o'clock "_s);
}

bool TAlarmClock::IsAlarmTime(QTime Time, int Interval)
{
    // An interval of 0 or less would divide by zero: it never sounds.
    return Interval > 0 && Time.second() == 0 && (Time.hour() * 60 + Time.minute()) % Interval == 0;
}

bool TAlarmClock::IsReminderTime(int Recurrence, QDate Date, QTime Time, const QDateTime &Now)
{
    const QDate today = Now.date();
    const QTime now = Now.time();
    // The minute and second must match for every recurrence. The cases below only add which hour
    // and date must match as well.
    if (Time.second() != now.second() || Time.minute() != now.minute())
        return false;
    switch (Recurrence) {
    case 1: // Hourly
        return true;
    case 2: // Daily
        return Time.hour() == now.hour();
    case 3: // Weekly
        // Only the weekday of the stored date counts, not the date itself.
        return Time.hour() == now.hour() && Date.dayOfWeek() == today.dayOfWeek();
    case 4: // Monthly
        return Time.hour() == now.hour() && Date.day() == today.day();
    case 5: // Yearly
        return Time.hour() == now.hour() && Date.day() == today.day()
            && Date.month() == today.month();
    // Any recurrence number not listed above is handled as a single reminder on the stored date.
    default: // Once
        return Time.hour() == now.hour() && Date == today;
    }
}

void TAlarmClock::AlarmCheck(const QDateTime &At)
{
    try {
        // Sounds only on a full minute: the options need no reading at other seconds.
        if (At.time().second() != 0 || !GetOptChk(u"chkAlarm"_s, false))
            return;
        if (GetOptChk(u"chkAlarmIdle"_s, false) && m_host.IsReading())
            return;
        if (!IsAlarmTime(At.time(),
                         AppConfig->GetInt(u"spnAlarmInterval.Value"_s, 60, u"frmOptions"_s)))
            return;
        const bool box = GetOptChk(u"chkAlarmMsgBox"_s, false);
        QString text;
        switch (GetOptIdx(u"cboAlarmStyle"_s, 0)) {
        case 0:
            text = SpokenTime(At, GetOptChk(u"chkAlarmDate"_s, false), m_locale);
            break;
        case 1:
            text = LoadTextFromFile(GetOptStr(u"edtAlarmTxtFile"_s, QString()));
            break;
        case 2:
            m_host.PlaySound(GetOptStr(u"edtAlarmWavFile"_s, QString()));
            // The sound style plays the file and may show a box, but speaks nothing.
            if (box)
                ShowBox(fAlarm, u"Sound Alarm!"_s);
            return;
        default:
            return;
        }
        // The before and after texts are joined with spaces even when they are empty.
        text = GetOptStr(u"edtAlarmBefore"_s, QString()) + u' ' + text + u' '
            + GetOptStr(u"edtAlarmAfter"_s, QString());
        m_host.Speak(text);
        if (box)
            ShowBox(fAlarm, text);
    } catch (...) {
        LogCurrentException(nullptr);
    }
}

void TAlarmClock::ReminderCheck(const QDateTime &At)
{
    try {
        if (!GetOptChk(u"chkRmd"_s, false))
            return;
        if (GetOptChk(u"chkRmdIdle"_s, false) && m_host.IsReading())
            return;
        const bool box = GetOptChk(u"chkRmdMsgBox"_s, false);
        // A copy: a box lets the options dialog replace the list while this runs through it.
        const QStringList records = m_host.Reminders();
        for (const QString &record : records) {
            TReminder reminder;
            QDate date;
            QTime time;
            // Records that cannot be parsed, are disabled or are not due are skipped. Every record
            // due in the same second is spoken, one after another.
            if (!ParseReminder(record, &reminder) || !reminder.enabled
                || !ParseReminderDateTime(reminder.dateTime, &date, &time)
                || !IsReminderTime(RecurrenceFromName(reminder.recurrence), date, time, At))
                continue;
            m_host.Speak(reminder.message);
            if (box)
                ShowBox(fReminder, reminder.title + u"\r\n\r\n"_s + reminder.message);
        }
    } catch (...) {
        LogCurrentException(nullptr);
    }
}

void TAlarmClock::ShowBox(TFeature Feature, const QString &Text)
{
    // While a box for this feature is open, a later request for one is dropped and its text is not
    // shown.
    if (m_boxOpen[Feature])
        return;
    m_boxOpen[Feature] = true;
    // The flag is cleared however ShowInfo returns, including when it throws.
    const auto closed = qScopeGuard([this, Feature] { m_boxOpen[Feature] = false; });
    m_host.ShowInfo(Text);
}
