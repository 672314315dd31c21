#pragma once

#include "OptionsPage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TCaptionCheckBox;
class TComboBox;
class TNotebook;
class TVxDirEdit;
class TVxSpinEdit;

// The talking alarm clock page: option controls only, which the dialog stores by name. The
// style's own control is on the page of nbAlarmStyle that the style chooses. chkAlarm sits in
// the caption line, beside the page in its parent.
class TAlarmPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAlarmPage)

public:
    explicit TAlarmPage(QWidget *parent = nullptr);
    ~TAlarmPage() override;

    // Everything on the page follows chkAlarm; an interval typed outside 1 to 999 is pointed
    // out.
    void UpdatePage() override;
    // An alarm that is on needs an interval of 1 to 999 minutes typed: 0 would never sound.
    [[nodiscard]] bool AllowsSave() const override;

    void cboAlarmStyleChange();
    void edtAlarmTxtFileSubButtonClick();
    void edtAlarmWavFileSubButtonClick();

    TCaptionCheckBox *chkAlarm = nullptr;
    TVxSpinEdit *spnAlarmInterval = nullptr;
    QLabel *lblAlarmIntervalRange = nullptr;
    QCheckBox *chkAlarmIdle = nullptr;
    QCheckBox *chkAlarmMsgBox = nullptr;
    QGroupBox *grpAlarmContents = nullptr;
    TComboBox *cboAlarmStyle = nullptr;
    QLineEdit *edtAlarmBefore = nullptr;
    QLineEdit *edtAlarmAfter = nullptr;
    TNotebook *nbAlarmStyle = nullptr;
    QCheckBox *chkAlarmDate = nullptr;
    TVxDirEdit *edtAlarmTxtFile = nullptr;
    TVxDirEdit *edtAlarmWavFile = nullptr;

    static constexpr int MinInterval = 1;
    static constexpr int MaxInterval = 999;

private:
    // The open dialog for the file edit Edit: a chosen file's full name becomes its text.
    void ChooseFile(TVxDirEdit *Edit, const QString &Filter, const QString &DefaultExt);
    [[nodiscard]] bool IntervalAllowed() const;
};

[[nodiscard]] TOptionsPage *MakeAlarmPage(TOptionsHost &Host, QWidget *Parent);
