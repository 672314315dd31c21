#pragma once

#include "AlarmClock.h"
#include "SoundFilePlayer.h"

#include <memory>

class TfrmMain;

// The main window's talking alarm clock and reminders: the clock speaks through the window's
// reading session, plays sounds on a player of its own and shows its information boxes.
class TDeskAlarm final : public TAlarmHost
{
public:
    // Player empty: sounds go to the sound card.
    explicit TDeskAlarm(TfrmMain &Main, TAlarmClock::TClock Clock = {},
                        std::unique_ptr<orv::audio::SoundFilePlayer> Player = {});
    ~TDeskAlarm() override;
    Q_DISABLE_COPY_MOVE(TDeskAlarm)

    // The tick of tmrAR; returns the milliseconds to the next tick.
    [[nodiscard]] int tmrARTimer();

    [[nodiscard]] bool IsReading() const override;
    void Speak(const QString &Text) override;
    void PlaySound(const QString &FileName) override;
    void ShowInfo(const QString &Text) override;
    [[nodiscard]] const QStringList &Reminders() const override;

private:
    TfrmMain &m_main;
    std::unique_ptr<orv::audio::SoundFilePlayer> m_player;
    TAlarmClock m_clock;
};
