#pragma once

#include "BrowserInterfaces.h"
#include "ComPtr.h"
#include "Mp3Step.h"
#include "SharedSpeech.h"

#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QFileDialog;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;
class TCorrectionPass;
class TImageList;
class TVoiceSettings;

// The band's toolbar in the browser: reads the page's selection, or the whole page, aloud or
// into a WAVE or MP3 file with the desktop program's voices and settings, and starts the
// desktop program. The band object creates it in the site's window and gives it the browser.
class TBandForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBandForm)

public:
    explicit TBandForm(QWidget *parent);
    ~TBandForm() override;

    void InitVocCtrls();

    // The browser whose page is read and which Home navigates; set by the band object.
    orv::com::TComPtr<orv::com::IWebBrowser2> IE;

    // The WAVE file of the current conversion (the temporary file in MP3 mode) and the MP3 file.
    QString WavFileName;
    QString Mp3FileName;

    QFrame *CoolBar1 = nullptr;
    QToolBar *tbMain = nullptr;
    QToolButton *tbORVDESK = nullptr;
    QToolButton *tbTTX = nullptr;
    QToolButton *ToolButton4 = nullptr;
    QToolButton *ToolButton5 = nullptr;
    QComboBox *cbVoc = nullptr;
    QToolButton *tbOptions = nullptr;
    QToolButton *tbHome = nullptr;

    QAction *actTTS = nullptr;
    QAction *actTTW = nullptr;
    QAction *actTTM = nullptr;
    QAction *actPause = nullptr;
    QAction *actStop = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QMenu *pmOptions = nullptr;
    QAction *miMini = nullptr;
    QMenu *miSpd = nullptr;
    QAction *miIncSpd = nullptr;
    QAction *miDecSpd = nullptr;
    QAction *miMaxSpd = nullptr;
    QAction *miDefSpd = nullptr;
    QAction *miMinSpd = nullptr;
    QMenu *miPit = nullptr;
    QAction *miIncPit = nullptr;
    QAction *miDecPit = nullptr;
    QAction *miMaxPit = nullptr;
    QAction *miDefPit = nullptr;
    QAction *miMinPit = nullptr;
    QMenu *miVol = nullptr;
    QAction *miIncVol = nullptr;
    QAction *miDecVol = nullptr;
    QAction *miMaxVol = nullptr;
    QAction *miDefVol = nullptr;
    QAction *miMinVol = nullptr;
    QAction *miIgnoreChars = nullptr;
    QAction *miPronCorrs = nullptr;
    QAction *miOpenOutDir = nullptr;

    QFileDialog *sdMain = nullptr;
    TImageList *ImageList1 = nullptr;

    void cbVocChange();
    void actTTSExecute();
    void actTTWExecute();
    void actTTMExecute();
    void actPauseExecute();
    void actStopExecute();
    void tbORVDESKClick();
    // The preferences dialog, modal above the browser.
    void tbOptionsClick();
    void tbHomeClick();
    void miOpenOutDirClick();
    void miIgnoreCharsClick();
    void miPronCorrsClick();
    void pmOptionsPopup();
    void miIncSpdClick();
    void miDecSpdClick();
    void miMaxSpdClick();
    void miDefSpdClick();
    void miMinSpdClick();
    void miIncPitClick();
    void miDecPitClick();
    void miMaxPitClick();
    void miDefPitClick();
    void miMinPitClick();
    void miIncVolClick();
    void miDecVolClick();
    void miMaxVolClick();
    void miDefVolClick();
    void miMinVolClick();
    void miMiniClick();

    // 0 speakers, 1 WAVE file, 2 MP3 file: the mode tbTTX carries.
    [[nodiscard]] int ReadMode() const;
    // Whether the MP3 encoder is running for the last reading.
    [[nodiscard]] bool isConverting() const { return m_mp3.isRunning(); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormCreate();
    void FormDestroy();
    void DoEnumVoice(bool bEnabled, const QString &sName, const QString &sGender,
                     const QString &sVendor, int nIdx);
    void SetVocIdx(int nIdx);
    // Shows the selected voice in the voice box and the pitch menu's state.
    void ShowVoice();
    [[nodiscard]] int VocIdx() const;
    [[nodiscard]] QString VocID() const;
    void msMainStart(QObject *Sender);
    void msMainStop(QObject *Sender);
    void ReadPage();
    void SetReadMode(int Mode);
    [[nodiscard]] bool PrepareOutFiles(const QString &Title);
    void ApplyMiniMode();

    // The page's document and the text to read; false after telling the user why there is
    // none.
    [[nodiscard]] bool PageText(orv::com::TComPtr<orv::com::IHTMLDocument2> &Doc, QString &Text);
    [[nodiscard]] bool PageTitle(const orv::com::TComPtr<orv::com::IHTMLDocument2> &Doc,
                                 QString &Title);
    void SetBusy(bool Busy);
    void StoreSpeed(int Value);
    void StorePitch(int Value);
    // Increase (Direction 1) or Decrease (-1).
    void StepSpeed(int Direction);
    void StepPitch(int Direction);
    void Mp3StepDone(const TMp3Result &Result);
    // Runs a handler so that no exception leaves it into the browser's event loop.
    template<typename F> void guarded(F &&Handler);

    TSharedSpeech m_speech;
    // The voice list and the selected voice's speed and pitch, as the desktop program has them.
    std::unique_ptr<TVoiceSettings> m_voices;
    // The encoder's run over the last reading's WAVE file; Stop cancels it.
    TMp3Step m_mp3;
    // The save dialog starts in the output folder once, then stays where the user went.
    bool m_sdDirSet = false;
    // The corrections being made for a reading about to start; Stop ends them.
    TCorrectionPass *m_correction = nullptr;
};
