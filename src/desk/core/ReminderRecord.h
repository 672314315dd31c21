#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

// The section of config.ini that holds the reminder records as a list section.
inline constexpr QStringView ReminderSection = u"Reminders";
// Separates the fields of a record. Existing files rely on it, so a field cannot hold it.
inline constexpr QChar ReminderFieldSeparator = u';';

// One reminder record: "enabled;title;recurrence;date-time text;message".
struct TReminder
{
    bool enabled = true; // any field 0 but "0"
    QString title;
    QString recurrence; // a recurrence name; any other text counts as "Once"
    QString dateTime; // the date-time text below
    QString message;
};

// The record's five fields; false when it has any other number of fields, as a ";" inside a
// title or message gives, so that such a record never fires.
[[nodiscard]] bool ParseReminder(const QString &Record, TReminder *Reminder);
// The record text as the reminders page writes it.
[[nodiscard]] QString FormatReminder(const TReminder &Reminder);
// Whether Text can be one field of a record.
[[nodiscard]] bool IsReminderFieldText(const QString &Text);

// The date-time text of a reminder, "ddd, m/d/yyyy h:nn:ss AM/PM": the locale's short day
// name and its date and time separators, but always month, day, year in that order, the
// 12-hour clock and the markers "AM" and "PM", whatever the locale's own order and markers.
[[nodiscard]] QString ReminderDateTimeText(QDate Date, QTime Time,
                                           const QLocale &Locale = QLocale());
// Reads a date-time text in that layout into a date and a time of day: everything before the
// first digit is skipped, then month, day, year, hour, minutes and seconds follow, each pair
// parted by anything but digits (so texts written under another locale's separators read too),
// then "AM" or "PM". False for anything else or for a date or time that does not exist.
[[nodiscard]] bool ParseReminderDateTime(const QString &Text, QDate *Date, QTime *Time);

// The locale's date and time separators, as its short formats part their fields.
[[nodiscard]] QChar LocaleDateSeparator(const QLocale &Locale);
[[nodiscard]] QChar LocaleTimeSeparator(const QLocale &Locale);
