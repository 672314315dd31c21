#pragma once

#include "OptionsPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TCaptionCheckBox;
class TColorBox;
class TComboBox;
class TGroupBox;
class TSamplePanel;
class TVxDirEdit;
class TVxSpinEdit;

// The preferences pages that hold plain option controls only: every control is named after
// its option and starts at the option's form value.

// The 65 audio-format names of written WAVE files, in format-number order from 4, so that an
// item index plus 4 is the format number.
[[nodiscard]] const QStringList &WavFormatNames();

// Whether an MP3 bit rate (index into Mp3BitRates) can be used at a sample rate (index into
// Mp3SampleRates): up to 24 kHz 8 to 160 kbit/s, from 32 kHz 32 to 320 kbit/s without 144.
[[nodiscard]] bool Mp3BitRateFits(int SampleRateIndex, int BitRateIndex);

class TGeneralPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGeneralPage)

public:
    explicit TGeneralPage(QWidget *parent);
    ~TGeneralPage() override;

    void UpdatePage() override;
    void btnFontClick();
    void cboEdtBgClChange();

    QCheckBox *chkAutoNext = nullptr;
    QCheckBox *chkIsRepeat = nullptr;
    TGroupBox *grpTray = nullptr;
    TCaptionCheckBox *chkTray = nullptr;
    QCheckBox *chkMinToTray = nullptr;
    QCheckBox *chkCloseToTray = nullptr;
    QCheckBox *chkAutoHide = nullptr;
    TSamplePanel *pnlEdtSmpl = nullptr;
    QPushButton *btnFont = nullptr;
    TColorBox *cboEdtBgCl = nullptr;
};

class TAudioPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAudioPage)

public:
    explicit TAudioPage(QWidget *parent);
    ~TAudioPage() override;

    void UpdatePage() override;
    // The user's choices of a sample rate and of a bit rate.
    void cboKHZChange();
    void cboKBPSChange();

    TComboBox *cboOutFmt = nullptr;
    TVxDirEdit *edtOutDir = nullptr;
    QCheckBox *chkAutoOpenOut = nullptr;
    QCheckBox *chkAutoName = nullptr;
    TGroupBox *grpMP3 = nullptr;
    TComboBox *cboKHZ = nullptr;
    TComboBox *cboKBPS = nullptr;
    TComboBox *cboRealTime = nullptr;
    TComboBox *cboWavFmt5 = nullptr;
};

class TClipboardPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClipboardPage)

public:
    explicit TClipboardPage(QWidget *parent);
    ~TClipboardPage() override;

    void UpdatePage() override;
    void chkPromptClick();

    TCaptionCheckBox *chkWatchClipboard = nullptr;
    QCheckBox *chkIgnoreSameClipboard = nullptr;
    QCheckBox *chkIgnoreSelfClipboard = nullptr;
    QCheckBox *chkIgnoreLen = nullptr;
    TVxSpinEdit *spnIgnoreLen = nullptr;
    QCheckBox *chkIgnoreStart = nullptr;
    QLineEdit *edtIgnoreStart = nullptr;
    QCheckBox *chkIgnoreContain = nullptr;
    QLineEdit *edtIgnoreContain = nullptr;
    QCheckBox *chkPrompt = nullptr;
    TVxSpinEdit *spnPromptDelay = nullptr;
    TComboBox *cboDefAction = nullptr;
};

class TSpchCtrlPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSpchCtrlPage)

public:
    explicit TSpchCtrlPage(QWidget *parent);
    ~TSpchCtrlPage() override;

    void UpdatePage() override;
    void chkIgnoreCharsClick();

    TVxSpinEdit *spnJump = nullptr;
    TComboBox *cboSpdStp = nullptr;
    TGroupBox *grpIgnoreChars = nullptr;
    TCaptionCheckBox *chkIgnoreChars = nullptr;
    QLineEdit *edtIgnoreChars = nullptr;
    QCheckBox *chkKeyToSpeech = nullptr;
    QCheckBox *chkWordToSpeech = nullptr;
    QCheckBox *chkSentenceToSpeech = nullptr;
};

class TCtrlTagsPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCtrlTagsPage)

public:
    explicit TCtrlTagsPage(QWidget *parent);
    ~TCtrlTagsPage() override;

    QCheckBox *chkTag5 = nullptr;
    QCheckBox *chkTag4 = nullptr;
    TVxSpinEdit *spnShortPau = nullptr;
    TVxSpinEdit *spnLongPau = nullptr;
    TVxSpinEdit *spnSpd = nullptr;
    TVxSpinEdit *spnPit = nullptr;
    TVxSpinEdit *spnVol = nullptr;
};

class TMiscPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMiscPage)

public:
    explicit TMiscPage(QWidget *parent);
    ~TMiscPage() override;

    void UpdatePage() override;

    QCheckBox *chkHint = nullptr;
    QCheckBox *chkReadHint = nullptr;
    QCheckBox *chkGreeting = nullptr;
    QLineEdit *edtGreeting = nullptr;
    QCheckBox *chkTodayTip = nullptr;
    QCheckBox *chkAutoRun = nullptr;
    QCheckBox *chkContext = nullptr;
    TVxDirEdit *edtDocDir = nullptr;
    // Register and unregister the browser band at once, whatever OK or Cancel follows.
    QPushButton *btnInstIETb = nullptr;
    QPushButton *btnUninstIETb = nullptr;

    void btnInstIETbClick();
    void btnUninstIETbClick();

private:
    // Runs the registration and tells the user how it went.
    void InstallIEToolbar(bool Install);
};

// The page makers of the dialog's table.
TOptionsPage *MakeGeneralPage(TOptionsHost &Host, QWidget *Parent);
TOptionsPage *MakeAudioPage(TOptionsHost &Host, QWidget *Parent);
TOptionsPage *MakeClipboardPage(TOptionsHost &Host, QWidget *Parent);
TOptionsPage *MakeSpchCtrlPage(TOptionsHost &Host, QWidget *Parent);
TOptionsPage *MakeCtrlTagsPage(TOptionsHost &Host, QWidget *Parent);
TOptionsPage *MakeMiscPage(TOptionsHost &Host, QWidget *Parent);
