#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// What the alarm clock and the reminders do through the window that runs them.
class TAlarmHost
{
public:
    virtual ~TAlarmHost() = default;

    // Whether something is being read.
    [[nodiscard]] virtual bool IsReading() const = 0;
    // Speaks Text to the speakers as a reading of its own, corrected.
    virtual void Speak(const QString &Text) = 0;
    // Starts playing a sound file and returns at once.
    virtual void PlaySound(const QString &FileName) = 0;
    // An information box; later ticks may run while it is open.
    virtual void ShowInfo(const QString &Text) = 0;
    // The reminder records in list order.
    [[nodiscard]] virtual const QStringList &Reminders() const = 0;

protected:
    TAlarmHost() = default;
    TAlarmHost(const TAlarmHost &) = default;
    TAlarmHost &operator=(const TAlarmHost &) = default;
};

// The talking alarm clock and the talking reminders, run by the window's one-second timer. The
// options are read from section "frmOptions" at every tick. Each second from the one after the
// last handled up to now is handled exactly once, so a late tick neither misses the second an
// alarm or reminder is due nor fires it twice; a gap longer than a few seconds (a suspended
// machine, a clock set forward) is not caught up, only its last second is handled.
class TAlarmClock final
{
public:
    // The local date and time now.
    using TClock = std::function<QDateTime()>;

    // Seconds a late tick still catches up.
    static constexpr qint64 MaxCatchUpSecs = 5;

    // Clock empty: the system clock.
    explicit TAlarmClock(TAlarmHost &Host, TClock Clock = {}, const QLocale &Locale = QLocale());
    Q_DISABLE_COPY_MOVE(TAlarmClock)

    // tmrARTimer: the alarm check and then the reminder check, for each second due.
    void Tick();
    // Milliseconds from now to just past the next full second, where the next tick handles
    // that second as soon as it began.
    [[nodiscard]] int MsToNextTick() const;

    // The words of the alarm style "Say the Time" at At: hour (24-hour clock) and minutes
    // without leading zeros, parted by the locale's time separator, with the locale's month
    // name, the day and the year before them when WithDate; a ":" then becomes " o'clock ".
    [[nodiscard]] static QString SpokenTime(const QDateTime &At, bool WithDate,
                                            const QLocale &Locale);
    // Whether an alarm every Interval minutes, counted from midnight, sounds at Time.
    [[nodiscard]] static bool IsAlarmTime(QTime Time, int Interval);
    // Whether a reminder of the recurrence code, stored for Date and Time, fires at Now.
    [[nodiscard]] static bool IsReminderTime(int Recurrence, QDate Date, QTime Time,
                                             const QDateTime &Now);

private:
    enum TFeature { fAlarm, fReminder, fCount };

    void AlarmCheck(const QDateTime &At);
    void ReminderCheck(const QDateTime &At);
    // At most one box of a feature at a time: while one is open, a feature firing again
    // speaks without another box on top.
    void ShowBox(TFeature Feature, const QString &Text);

    TAlarmHost &m_host;
    TClock m_clock;
    QLocale m_locale;
    std::optional<qint64> m_lastSecond;
    std::array<bool, fCount> m_boxOpen {};
};
