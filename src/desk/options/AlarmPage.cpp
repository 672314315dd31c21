/*
 * Builds the alarm options page and keeps its controls consistent. The style combo and
 * nbAlarmStyle hold their entries in the same order, so cboAlarmStyleChange shows the matching
 * sheet by index. Both file edits open a file dialog in place of their folder browse. UpdatePage
 * and AllowsSave judge the typed interval through IntervalAllowed. An interval out of range is
 * therefore flagged on the page and blocks saving while the alarm is on.
 */
#include "AlarmPage.h"

#include "CaptionCheckBox.h"
#include "GuardedConnect.h"
#include "Notebook.h"
#include "VxComboBox.h"
#include "VxDialogs.h"
#include "VxDirEdit.h"
#include "VxMsgBox.h"
#include "VxShell.h"
#include "VxSpinEdit.h"
#include "VxTextFile.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAlarmPage::TAlarmPage(QWidget *parent)
    : TOptionsPage(u"grp09Alarm"_s, u"                              "_s, parent)
{
    // Makes a plain named check box; the dialog stores options by object name, so every control
    // needs one.
    const auto check = [this](const QString &Name, const QString &Text, QWidget *Parent) {
        auto *box = new QCheckBox(Text, Parent);
        box->setObjectName(Name);
        return box;
    };
    chkAlarm = new TCaptionCheckBox(u"chkAlarm"_s, u"Talking Alarm Clock"_s, *this);

    auto *lblEvery = new QLabel(u"Alarm every"_s, this);
    spnAlarmInterval = new TVxSpinEdit(this);
    spnAlarmInterval->setObjectName(u"spnAlarmInterval"_s);
    spnAlarmInterval->SetMin(MinInterval);
    spnAlarmInterval->SetMax(MaxInterval);
    spnAlarmInterval->SetValue(60);
    spnAlarmInterval->setFixedWidth(70);
    auto *lblMinutes = new QLabel(u"minutes"_s, this);
    lblAlarmIntervalRange = new QLabel(u"Enter 1 to 999 minutes."_s, this);
    lblAlarmIntervalRange->setObjectName(u"lblAlarmIntervalRange"_s);
    lblAlarmIntervalRange->setStyleSheet(u"color: red"_s);
    // Hidden until UpdatePage finds the typed interval out of range.
    lblAlarmIntervalRange->setVisible(false);

    chkAlarmIdle = check(u"chkAlarmIdle"_s, u"Only when application is idle"_s, this);
    // Starts disabled; UpdatePage enables the page's controls together with chkAlarm.
    chkAlarmIdle->setEnabled(false);
    chkAlarmMsgBox = check(u"chkAlarmMsgBox"_s, u"With message box"_s, this);
    chkAlarmMsgBox->setEnabled(false);

    grpAlarmContents = new QGroupBox(u" Alarm Contents "_s, this);
    grpAlarmContents->setObjectName(u"grpAlarmContents"_s);
    cboAlarmStyle = new TComboBox(grpAlarmContents);
    cboAlarmStyle->setObjectName(u"cboAlarmStyle"_s);
    cboAlarmStyle->setEditable(false);
    cboAlarmStyle->addItems({ u"Say the Time"_s, u"Read Text File"_s, u"Play Sound"_s });
    edtAlarmBefore = new QLineEdit(u"The time now is"_s, grpAlarmContents);
    edtAlarmBefore->setObjectName(u"edtAlarmBefore"_s);
    edtAlarmAfter = new QLineEdit(grpAlarmContents);
    edtAlarmAfter->setObjectName(u"edtAlarmAfter"_s);

    nbAlarmStyle = new TNotebook(grpAlarmContents);
    nbAlarmStyle->setObjectName(u"nbAlarmStyle"_s);
    // Each sheet holds one control at its top. Sheets are added in the combo's item order, Date,
    // Text and Sound, so indexes match.
    const auto page = [this](const QString &Caption, QWidget *Control) {
        auto *sheet = new QWidget(nbAlarmStyle);
        sheet->setAccessibleName(Caption);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Control);
        layout->addStretch(1);
        nbAlarmStyle->addWidget(sheet);
    };
    chkAlarmDate = check(u"chkAlarmDate"_s, u"And the Date"_s, nbAlarmStyle);
    page(u"Date"_s, chkAlarmDate);
    const auto fileEdit
        = [this](TVxDirEdit *&Edit, const QString &Name, void (TAlarmPage::*Click)()) {
              Edit = new TVxDirEdit(nbAlarmStyle);
              Edit->setObjectName(Name);
              Edit->setMinimumWidth(240);
              // The button chooses a file here, not a folder.
              disconnect(Edit->Button(), &QToolButton::clicked, Edit, &TVxDirEdit::Browse);
              GuardedConnect(Edit->Button(), &QToolButton::clicked, this, Click);
          };
    fileEdit(edtAlarmTxtFile, u"edtAlarmTxtFile"_s, &TAlarmPage::edtAlarmTxtFileSubButtonClick);
    page(u"Text"_s, edtAlarmTxtFile);
    fileEdit(edtAlarmWavFile, u"edtAlarmWavFile"_s, &TAlarmPage::edtAlarmWavFileSubButtonClick);
    page(u"Sound"_s, edtAlarmWavFile);
    // Starts on the Sound sheet, index 2.
    nbAlarmStyle->SetPageIndex(2);

    auto *contents = new QFormLayout(grpAlarmContents);
    contents->addRow(u"Alarm style:"_s, cboAlarmStyle);
    contents->addRow(QString(), nbAlarmStyle);
    contents->addRow(u"Say before the alarm:"_s, edtAlarmBefore);
    contents->addRow(u"Say after the alarm:"_s, edtAlarmAfter);

    auto *every = new QHBoxLayout;
    every->addWidget(lblEvery);
    every->addWidget(spnAlarmInterval);
    every->addWidget(lblMinutes);
    every->addWidget(lblAlarmIntervalRange);
    every->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(every);
    layout->addWidget(chkAlarmIdle);
    layout->addWidget(chkAlarmMsgBox);
    layout->addWidget(grpAlarmContents);
    layout->addStretch(1);

    // activated comes only from a user's choice, so setting the combo from code does not switch
    // the sheet or report a change.
    GuardedConnect(cboAlarmStyle, &QComboBox::activated, this, &TAlarmPage::cboAlarmStyleChange);
}

TAlarmPage::~TAlarmPage() = default;

void TAlarmPage::UpdatePage()
{
    EnableChildControls(this, chkAlarm->isChecked(), {});
    // Re-checked on every update, so the hint tracks the typed text.
    lblAlarmIntervalRange->setVisible(!IntervalAllowed());
}

bool TAlarmPage::AllowsSave() const
{
    // With the alarm off, any interval text may be saved.
    return !chkAlarm->isChecked() || IntervalAllowed();
}

bool TAlarmPage::IntervalAllowed() const
{
    // The number box holds its value within range whatever is typed; what is typed is what
    // the user means, so an interval typed out of range is refused rather than changed.
    bool ok = false;
    // Examples: " 60 " gives 60 and passes; "0" and "1000" read but fall outside the range; "abc"
    // does not read and is refused.
    const int minutes = spnAlarmInterval->Edit()->text().trimmed().toInt(&ok);
    return ok && minutes >= MinInterval && minutes <= MaxInterval;
}

void TAlarmPage::cboAlarmStyleChange()
{
    // Page index equals item index: Read Text File, item 1, shows the Text sheet.
    nbAlarmStyle->SetPageIndex(cboAlarmStyle->currentIndex());
    Q_EMIT Changed();
}

void TAlarmPage::edtAlarmTxtFileSubButtonClick()
{
    ChooseFile(edtAlarmTxtFile, u"Text Files(*.txt)|*.txt"_s, u"txt"_s);
}

void TAlarmPage::edtAlarmWavFileSubButtonClick()
{
    ChooseFile(edtAlarmWavFile, u"Wav Files(*.wav)|*.wav"_s, u"wav"_s);
}

void TAlarmPage::ChooseFile(TVxDirEdit *Edit, const QString &Filter, const QString &DefaultExt)
{
    QString file;
    QString error;
    // When no file comes back and error stays empty, the edit is left as it is and nothing is
    // shown.
    if (OpenFileDialog(file, GetMyDocumentsDir(), Filter, DefaultExt, QString(), 1, &error))
        Edit->SetText(file);
    else if (!error.isEmpty())
        MsgError(error);
}

TOptionsPage *MakeAlarmPage(TOptionsHost &, QWidget *Parent)
{
    // This page does not use the host.
    return new TAlarmPage(Parent);
}
