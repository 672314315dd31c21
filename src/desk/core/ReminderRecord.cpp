/*
 * Turns reminder records into text and back. A record is five fields joined by
 * ReminderFieldSeparator, so a field's text must not contain that separator, which
 * IsReminderFieldText checks. The date-time field is written as a short day name, month/day/year
 * and a 12-hour time with AM or PM, using separators taken from the locale's short formats. It is
 * parsed back by reading six runs of digits and then the trailing marker.
 */
#include "ReminderRecord.h"

#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The first character of Format that parts two fields: neither a field letter, a blank nor a
// quote; Fallback where the format has none.
QChar FieldSeparator(const QString &Format, QChar Fallback)
{
    for (const QChar c : Format) {
        // In "M/d/yy" this is '/': letters are field codes and quotes open literal text, so
        // neither of them can part two fields.
        if (!c.isLetter() && !c.isSpace() && c != u'\'')
            return c;
    }
    return Fallback;
}

} // namespace

bool ParseReminder(const QString &Record, TReminder *Reminder)
{
    const QStringList fields = Record.split(ReminderFieldSeparator);
    // A field that holds the separator adds a field, so such a record is refused.
    if (fields.size() != 5)
        return false;
    Reminder->enabled = fields[0] != "0"_L1;
    Reminder->title = fields[1];
    Reminder->recurrence = fields[2];
    Reminder->dateTime = fields[3];
    Reminder->message = fields[4];
    return true;
}

QString FormatReminder(const TReminder &Reminder)
{
    return QStringList { Reminder.enabled ? u"1"_s : u"0"_s, Reminder.title, Reminder.recurrence,
                         Reminder.dateTime, Reminder.message }
        .join(ReminderFieldSeparator);
}

bool IsReminderFieldText(const QString &Text)
{
    return !Text.contains(ReminderFieldSeparator);
}

QChar LocaleDateSeparator(const QLocale &Locale)
{
    return FieldSeparator(Locale.dateFormat(QLocale::ShortFormat), u'/');
}

QChar LocaleTimeSeparator(const QLocale &Locale)
{
    return FieldSeparator(Locale.timeFormat(QLocale::ShortFormat), u':');
}

QString ReminderDateTimeText(QDate Date, QTime Time, const QLocale &Locale)
{
    const QChar ds = LocaleDateSeparator(Locale);
    const QChar ts = LocaleTimeSeparator(Locale);
    // Hours 0 and 12 both show as 12, so 0:30 gives "12:30:00 AM" and 13:05 gives "1:05:00 PM".
    const int hour12 = Time.hour() % 12 == 0 ? 12 : Time.hour() % 12;
    return Locale.dayName(Date.dayOfWeek(), QLocale::ShortFormat) + u", "_s
        + QString::number(Date.month()) + ds + QString::number(Date.day()) + ds
        + u"%1"_s.arg(Date.year(), 4, 10, QChar(u'0')) + u' ' + QString::number(hour12) + ts
        + u"%1"_s.arg(Time.minute(), 2, 10, QChar(u'0')) + ts
        + u"%1"_s.arg(Time.second(), 2, 10, QChar(u'0')) + (Time.hour() < 12 ? u" AM"_s : u" PM"_s);
}

bool ParseReminderDateTime(const QString &Text, QDate *Date, QTime *Time)
{
    // Month, day, year, hour, minutes, seconds.
    std::array<int, 6> parts {};
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n && !Text[i].isDigit())
        ++i;
    for (size_t part = 0; part < parts.size(); ++part) {
        if (part > 0) {
            const qsizetype separator = i;
            while (i < n && !Text[i].isDigit())
                ++i;
            // Two digit runs with nothing between them, or text that ends before all six fields
            // are read, cannot be a date-time.
            if (i == separator || i >= n)
                return false;
        }
        const qsizetype start = i;
        // Five digits hold any field; more can only be garbage.
        while (i < n && Text[i].isDigit() && i - start < 5)
            ++i;
        if (i < n && Text[i].isDigit())
            return false;
        parts[part] = Text.mid(start, i - start).toInt();
    }
    const QString marker = Text.mid(i).trimmed();
    const bool pm = marker.compare("PM"_L1, Qt::CaseInsensitive) == 0;
    if (!pm && marker.compare("AM"_L1, Qt::CaseInsensitive) != 0)
        return false;
    // Hour 0 is not refused here, and it maps the same way as 12.
    int hour = parts[3];
    if (hour > 12)
        return false;
    // 12 AM is midnight, 12 PM noon.
    hour = hour % 12 + (pm ? 12 : 0);
    // QDate takes the year, month and day in that order. An impossible date such as 2/30 is
    // invalid, so the text is refused.
    const QDate date(parts[2], parts[0], parts[1]);
    const QTime time(hour, parts[4], parts[5]);
    if (!date.isValid() || !time.isValid())
        return false;
    *Date = date;
    *Time = time;
    return true;
}
