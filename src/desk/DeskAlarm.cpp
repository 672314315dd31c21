/*
 * Connects the alarm clock to the main window. Each tmrAR tick advances the clock, and the clock's
 * host calls come back here for the reading state, speech through the window, sounds on the owned
 * player, information boxes and the window's reminder list.
 */
#include "DeskAlarm.h"

#include "FormMain.h"
#include "VxLog.h"
#include "VxMsgBox.h"

TDeskAlarm::TDeskAlarm(TfrmMain &Main, TAlarmClock::TClock Clock,
                       std::unique_ptr<orv::audio::SoundFilePlayer> Player)
    : m_main(Main)
    , m_player(Player ? std::move(Player) : orv::audio::createSoundFilePlayer())
    , m_clock(*this, std::move(Clock))
{ }

TDeskAlarm::~TDeskAlarm() = default;

int TDeskAlarm::tmrARTimer()
{
    try {
        m_clock.Tick();
    } catch (...) {
        LogCurrentException(&m_main);
    }
    // The delay is still asked for after a failed tick, so the caller always gets a wait before
    // the next one.
    return m_clock.MsToNextTick();
}

bool TDeskAlarm::IsReading() const
{
    return m_main.Session().ReadType() != rtNone;
}

void TDeskAlarm::Speak(const QString &Text)
{
    m_main.TextToX(Text, rtMisc, 0, false);
}

void TDeskAlarm::PlaySound(const QString &FileName)
{
    if (!m_player->play(FileName))
        WriteLog(m_player->errorString());
}

void TDeskAlarm::ShowInfo(const QString &Text)
{
    MsgInfo(Text, MB_OK | MB_ICONINFORMATION);
}

const QStringList &TDeskAlarm::Reminders() const
{
    return m_main.mssRmds;
}
