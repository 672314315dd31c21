#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class TComboBox;
class TTrackBar;
class TVoiceSettings;

// The voice band of the main window: the voice box, the speed, pitch and volume bars with
// their labels, and the voice menus, all showing one TVoiceSettings and changing it.
class TVoicePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVoicePanel)

public:
    static constexpr int MaxVocCaptionLen = 16;

    explicit TVoicePanel(QWidget *parent = nullptr);
    ~TVoicePanel() override;

    // The speed commands and the speed menu, whose captions name the speed each gives.
    struct TSpeedCommands
    {
        QAction *Up = nullptr;
        QAction *Down = nullptr;
        QAction *Max = nullptr;
        QAction *Min = nullptr;
        QMenu *Menu = nullptr;
    };

    // Shows Voices from now on; the menus list the voices too, each with its radio group, and
    // the speed commands change the speed. Voices must outlive the panel's use of it.
    void Bind(TVoiceSettings &Voices, QList<QMenu *> Menus, const TSpeedCommands &Speed);
    // Lists the voices again (after the options changed them) and shows the selected one.
    void InitVocCtrls();
    void cbVocChange();
    void VocMenuItemClick(QAction *Sender);
    void trkSpdChange();
    void trkPitChange();
    // Sets the program's sound-card volume to the bar's and stores it.
    void trkVolChange();
    // Shows the stored volume on the bar and sets the sound card's to it.
    void LoadVolume();
    void UpdPitStatus();
    // Names the speed, and the speed each command gives, in percent of the voice's default.
    void UpdSpdStatus();
    [[nodiscard]] int SpeedPercent() const { return m_nSpeedPercent; }
    void actToolSpdUpExecute();
    void actToolSpdDownExecute();
    void actToolSpdMaxExecute();
    void actToolSpdMinExecute();

    QLabel *lblVoc = nullptr;
    TComboBox *cbVoc = nullptr;
    QLabel *lblSpd = nullptr;
    TTrackBar *trkSpd = nullptr;
    QLabel *lblPit = nullptr;
    TTrackBar *trkPit = nullptr;
    QLabel *lblVol = nullptr;
    TTrackBar *trkVol = nullptr;

Q_SIGNALS:
    // The speed shown changed its percentage.
    void speedShown();
    // A text for the status bar about a change the user made.
    void status(const QString &Text);

private:
    void ShowVoice();
    void ApplyVolume();

    TVoiceSettings *m_voices = nullptr;
    QList<QMenu *> m_menus;
    QList<QActionGroup *> m_groups;
    TSpeedCommands m_speed;
    int m_nSpeedPercent = 100;
};
