#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <functional>

class TMapWatch;

// One setting of config.ini, as the options dialog or the program itself stores it.
struct TIniSetting
{
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

// Puts Setting into Ini, the text of a config.ini: in place of the key where its section holds
// it, else as the section's first key, else in a new section at the end.
void SetIniValue(QByteArray &Ini, const TIniSetting &Setting);

// The real orvdesk as a user starts it: a program folder of its own made from what the program
// ships (the data folder and the program), config.ini made from the shipped config.def with the
// settings a user would have made, its own runtime folder (so its single-instance guard meets no
// other), the registry folder and the sound server of the benchmark. Ended (as the session's end
// ends it) when destroyed.
class TDeskProcess final
{
public:
    TDeskProcess() = default;
    ~TDeskProcess();
    TDeskProcess(const TDeskProcess &) = delete;
    TDeskProcess &operator=(const TDeskProcess &) = delete;

    // Makes Folder from Data and Program, starts the program there and waits until its window
    // is mapped; with Core >= 0 the program and all its threads and children run on that core
    // only. False when any step failed or the window did not come within TimeoutMs.
    bool Start(TMapWatch &Watch, const QString &Program, const QString &Data, const QString &Folder,
               const QString &Registry, const QList<TIniSetting> &Settings, int Core,
               int TimeoutMs);
    // The same with config.ini made by Configure from the text of the shipped config.def, for
    // what settings alone can not say; false from it fails the start.
    bool Start(TMapWatch &Watch, const QString &Program, const QString &Data, const QString &Folder,
               const QString &Registry, const std::function<bool(QByteArray &Ini)> &Configure,
               int Core, int TimeoutMs);
    // Waits until the started program has used no processor time for a second and its
    // resident size holds still: its document is in and its greeting said.
    bool WaitSettled(int TimeoutMs);

    [[nodiscard]] qint64 Pid() const { return m_process.processId(); }
    [[nodiscard]] uint32_t Window() const { return m_window; }
    [[nodiscard]] const QString &Folder() const { return m_folder; }
    // Processor time (user and system, every thread) the program used so far, from the
    // system's accounting; with Children, also that of the children it has waited for.
    [[nodiscard]] double CpuSeconds(bool Children = false) const;
    [[nodiscard]] long RssKb() const;
    // The peak resident size since the start or the last ResetPeak.
    [[nodiscard]] long PeakKb() const;
    bool ResetPeak();

    // Asks the program to end as the session's end does, and returns at once.
    void Terminate() { m_process.terminate(); }
    [[nodiscard]] bool Finished() const { return m_process.state() == QProcess::NotRunning; }
    // Ends the program at once and waits for its end.
    void Kill();

private:
    QProcess m_process;
    QString m_folder;
    uint32_t m_window = 0;
};

// Presses Keys ("ctrl+alt+c") on the X display as a user would, through xdotool; whether it ran.
bool PressKeys(const QString &Keys);
